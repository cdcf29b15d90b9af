#ifndef DEVICENODE_H
#define DEVICENODE_H

#include <QByteArray>
#include <QString>
#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

// A video device node, open while its queries last. When the open or a
// query fails, errno says why until the next call: callers tell a busy
// node from a missing one by it.
class DeviceNode
{
public:
    explicit DeviceNode(const QString &path, int flags = O_RDWR | O_NONBLOCK)
        : fd(::open(path.toLocal8Bit().constData(), flags))
    {
    }
    ~DeviceNode()
    {
        if (fd >= 0)
            ::close(fd);
    }
    DeviceNode(const DeviceNode &) = delete;
    DeviceNode &operator=(const DeviceNode &) = delete;

    bool isOpen() const { return fd >= 0; }
    bool query(unsigned long request, void *argument) const
    {
        int result;
        do {
            result = ::ioctl(fd, request, argument);
        } while (result < 0 && errno == EINTR);
        return result == 0;
    }

private:
    const int fd;
};

#endif
