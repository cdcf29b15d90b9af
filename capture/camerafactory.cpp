/*
 * Each camera comes from the factory set last, or is a default VideoCapture when none is set.
 */
#include "camerafactory.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex factoryMutex;
CameraFactory &currentFactory()
{
    static CameraFactory factory;
    return factory;
}

} // namespace

std::unique_ptr<cv::VideoCapture> createCamera()
{
    CameraFactory factory;
    {
        QMutexLocker locker(&factoryMutex);
        // Copied under the lock and called outside it, so a slow factory never holds the mutex.
        factory = currentFactory();
    }
    if (factory)
        return factory();
    return std::make_unique<cv::VideoCapture>();
}

void setCameraFactory(CameraFactory factory)
{
    QMutexLocker locker(&factoryMutex);
    currentFactory() = std::move(factory);
}
