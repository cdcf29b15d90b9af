/*
 * Answers whether a device index is busy: a query set by setCameraInUseQuery decides when present,
 * otherwise the index is looked up in the device list and its node probed.
 */
#include "camerainuse.h"

#include "devicenode.h"
#include "videodevices.h"
#include "videodevicesfactory.h"

#include <QMutex>
#include <QMutexLocker>
#include <cerrno>
#include <fcntl.h>
#include <linux/videodev2.h>

namespace {

QMutex queryMutex;
CameraInUseQuery replacement;

bool isNodeBusy(const QString &nodePath)
{
    const DeviceNode node(nodePath, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    // Some drivers take one user only.
    if (!node.isOpen())
        return errno == EBUSY;
    v4l2_requestbuffers request = {};
    request.count = 0;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    // Only EBUSY counts as busy; any other refusal reads as free, as does an index absent from the
    // list.
    return !node.query(VIDIOC_REQBUFS, &request) && errno == EBUSY;
}

} // namespace

bool isCameraInUse(int deviceIndex)
{
    CameraInUseQuery query;
    {
        QMutexLocker locker(&queryMutex);
        // Copied under the lock and called outside it, so a slow query never holds the mutex while
        // a replacement is set.
        query = replacement;
    }
    if (query)
        return query(deviceIndex);
    const QVector<VideoDevice> devices = createVideoDevices()->captureDevices();
    for (const VideoDevice &device : devices) {
        if (device.index == deviceIndex)
            return isNodeBusy(device.nodePath);
    }
    return false;
}

void setCameraInUseQuery(CameraInUseQuery query)
{
    QMutexLocker locker(&queryMutex);
    replacement = std::move(query);
}
