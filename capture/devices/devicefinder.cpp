/*
 * Looks cameras up in the device list by the USB IDs in their path or by name, and lists a found
 * node's frame sizes. Each free function makes a short-lived DeviceFinder, which takes a fresh
 * device list when built; find walks it in index order, upper-casing each device's texts before
 * matching. An atomic user count rises on construction and on each find and falls on the matching
 * exit. probeCameraSize instead opens the camera through the camera maker and checks one frame's
 * size.
 */
#include "devicefinder.h"

#include "camerafactory.h"
#include "devicenode.h"
#include "videodevices.h"
#include "videodevicesfactory.h"

#include <QByteArray>
#include <linux/videodev2.h>
#include <atomic>
#include <cerrno>
#include <cstdio>

namespace {

// Shared with the capture thread, which looks its camera up again on its own.
std::atomic<int> comUsers{0};

// The low byte of each UTF-16 unit, upper-cased in the C locale's way.
QByteArray upperBytes(const QString &text)
{
    // Characters beyond one byte keep only their low byte, so only ASCII text matches reliably.
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        char byte = static_cast<char>(c.unicode() & 0xff);
        if (byte >= 'a' && byte <= 'z')
            byte = static_cast<char>(byte - 'a' + 'A');
        bytes.append(byte);
    }
    return bytes;
}

QByteArray vidPidPattern(int vid, int pid)
{
    char pattern[32];
    // Both IDs are cut to 16 bits and printed as four upper-case hex digits: vid 0xC45 and pid
    // 0x6366 give "VID_0C45&PID_6366".
    std::snprintf(pattern, sizeof pattern, "VID_%04X&PID_%04X", vid & 0xffff, pid & 0xffff);
    return QByteArray(pattern);
}

bool contains(const QByteArray &text, const char *pattern)
{
    // A null or empty pattern matches nothing, so callers passing "" as the name pattern match by
    // path alone.
    return pattern && *pattern && text.contains(pattern);
}

} // namespace

DeviceFinder::DeviceFinder()
    : devices(createVideoDevices())
{
    initCom();
}

DeviceFinder::~DeviceFinder()
{
    uninitCom();
}

bool DeviceFinder::initCom()
{
    ++comUsers;
    return true;
}

bool DeviceFinder::uninitCom()
{
    // Never goes below zero: a count already at zero returns false untouched. True only when this
    // call dropped the last user, e.g. from 1 to 0.
    int users = comUsers.load();
    do {
        if (users <= 0)
            return false;
    } while (!comUsers.compare_exchange_weak(users, users - 1));
    return users == 1;
}

int DeviceFinder::find(const char *namePattern, const char *vidPidPattern, Match *how,
                       VideoDevice *found)
{
    initCom();
    int result = -1;
    *how = Match::None;
    const QVector<VideoDevice> list = devices->captureDevices();
    for (const VideoDevice &device : list) {
        // Per device, the path is tried first and the name only when it misses; the first device
        // in list order that matches either way wins.
        if (contains(upperBytes(device.devicePath), vidPidPattern)) {
            *how = Match::Path;
        } else {
            // The node's name is preferred; the USB product text serves when the name is empty.
            const QString name = device.friendlyName.isEmpty() ? device.description
                                                               : device.friendlyName;
            if (contains(upperBytes(name), namePattern))
                *how = Match::Name;
        }
        if (*how != Match::None) {
            result = device.index;
            *found = device;
            break;
        }
    }
    uninitCom();
    return result;
}

int DeviceFinder::findDevice(const char *namePattern, const char *vidPidPattern)
{
    Match how;
    VideoDevice device;
    return find(namePattern, vidPidPattern, &how, &device);
}

int DeviceFinder::findDeviceWithFormats(const char *namePattern, const char *vidPidPattern,
                                        std::vector<std::pair<int, int>> *formats)
{
    Match how;
    VideoDevice device;
    const int index = find(namePattern, vidPidPattern, &how, &device);
    // A name match returns the index but leaves formats untouched.
    if (how == Match::Path)
        listCaptureFormats(device, formats);
    return index;
}

int findCameraByVidPid(int vid, int pid, int *index, int *vidOut, int *pidOut)
{
    DeviceFinder finder;
    // A USB path such as "usb#vid_0c45&pid_6366#..." is upper-cased to contain exactly this
    // pattern.
    const int found = finder.findDevice("", vidPidPattern(vid, pid).constData());
    if (found < 0)
        return 0;
    *index = found;
    *vidOut = vid;
    *pidOut = pid;
    return 1;
}

bool probeCameraSize(int index, int width, int height)
{
    if (index == -1)
        return false;
    try {
        std::unique_ptr<cv::VideoCapture> camera = createCamera();
        // Any exception from opening or reading counts as a failed probe.
        if (!camera->open(index, cameraApi))
            return false;
        camera->set(cv::CAP_PROP_FRAME_WIDTH, width);
        camera->set(cv::CAP_PROP_FRAME_HEIGHT, height);
        cv::Mat frame;
        camera->read(frame);
        camera->release();
        return frame.cols == width && frame.rows == height;
    } catch (...) {
        return false;
    }
}

bool isCameraPresent(int vid, int pid)
{
    DeviceFinder finder;
    return finder.findDevice("", vidPidPattern(vid, pid).constData()) >= 0;
}

bool findCameraWithFormats(int vid, int pid, std::vector<std::pair<int, int>> *formats)
{
    DeviceFinder finder;
    return finder.findDeviceWithFormats("", vidPidPattern(vid, pid).constData(), formats) >= 0;
}

int findFirstKnownCamera(const char *namePattern)
{
    static const char *const knownCameras[] = {
        "VID_0C45&PID_9320", "VID_0C45&PID_6353", "VID_0C45&PID_6366", "VID_0C45&PID_62C0",
        "VID_735F&PID_2205", "VID_0C45&PID_6368", "VID_0603&PID_8612",
    };
    DeviceFinder finder;
    // Patterns are tried in table order, so an earlier entry wins even over a device with a lower
    // index; the name pattern is retried with each.
    for (const char *pattern : knownCameras) {
        const int index = finder.findDevice(namePattern, pattern);
        if (index >= 0)
            return index;
    }
    return -1;
}

bool listCaptureFormats(const VideoDevice &device, std::vector<std::pair<int, int>> *formats)
{
    const DeviceNode node(device.nodePath);
    if (!node.isOpen())
        return false;
    for (__u32 f = 0;; ++f) {
        v4l2_fmtdesc format = {};
        format.index = f;
        format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (!node.query(VIDIOC_ENUM_FMT, &format))
            return f > 0 || errno == EINVAL;
        for (__u32 s = 0;; ++s) {
            v4l2_frmsizeenum size = {};
            size.index = s;
            size.pixel_format = format.pixelformat;
            // Stepwise or continuous size ranges end the inner loop and add nothing.
            if (!node.query(VIDIOC_ENUM_FRAMESIZES, &size)
                || size.type != V4L2_FRMSIZE_TYPE_DISCRETE)
                break;
            formats->emplace_back(static_cast<int>(size.discrete.width),
                                  static_cast<int>(size.discrete.height));
        }
    }
}
