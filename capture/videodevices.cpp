/*
 * Holds, under one mutex, the video4linux sysfs folder and the device-node folder, so one thread
 * may replace them while another reads them.
 */
#include "videodevices.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex rootMutex;
QString rootPath = QStringLiteral("/sys/class/video4linux");
QString nodesPath = QStringLiteral("/dev");

} // namespace

void setVideoDeviceRoot(const QString &path)
{
    QMutexLocker locker(&rootMutex);
    rootPath = path;
}

QString videoDeviceRoot()
{
    QMutexLocker locker(&rootMutex);
    return rootPath;
}

void setVideoNodeFolder(const QString &path)
{
    QMutexLocker locker(&rootMutex);
    nodesPath = path;
}

QString videoNodeFolder()
{
    QMutexLocker locker(&rootMutex);
    return nodesPath;
}
