#ifndef SYSFSFIXTURE_H
#define SYSFSFIXTURE_H

#include <QString>
#include <QTemporaryDir>

// A fake video4linux class tree in a temporary folder, laid out as the
// kernel does: sys/class/video4linux/videoN links to the node's folder
// below its device, whose "device" link leads to the USB interface; the USB
// device above it carries idVendor, idProduct (lower-case hex) and product.
// Device nodes are plain files in dev/, which open but answer no V4L2 query.
// While it lives the engine's device list is read from this tree by the real
// parser; the destructor gives the engine the kernel's list back. One at a
// time.
class SysfsFixture
{
public:
    SysfsFixture();
    ~SysfsFixture();
    SysfsFixture(const SysfsFixture &) = delete;
    SysfsFixture &operator=(const SysfsFixture &) = delete;

    bool isValid() const;
    QString root() const;        // the class folder
    QString nodeFolder() const;  // the dev folder

    // videoN as the capture node (index 0) of a USB camera at the port
    // ("1-<N+1>" when empty); a second node on the same port joins that device.
    void addUsbCamera(int node, int vid, int pid, const QString &name,
                      const QString &product = QString(), const QString &port = QString());
    // videoN as the metadata node (index 1) of the USB device at the port.
    void addMetadataNode(int node, int vid, int pid, const QString &name, const QString &port);
    // videoN without a USB parent (a platform device).
    void addPlatformNode(int node, const QString &name);
    // Gone from the list, as when the camera is unplugged.
    void removeNode(int node);
    // The engine reads its device list from another class folder instead.
    void readFrom(const QString &classFolder);

private:
    void addNode(int node, const QString &deviceFolder, const QString &interfaceName,
                 const QString &name, int index);
    QString usbDevice(int vid, int pid, const QString &product, const QString &port);

    QTemporaryDir dir;
};

#endif
