/*
 * Builds a fake video4linux sysfs tree and a dev folder inside a temporary directory, and points
 * the engine's device factory at a SysfsVideoDevices that reads them. The constructor makes the
 * skeleton folders and calls readFrom on the class folder, and the destructor clears the factory.
 * Adding a USB camera writes the device's idVendor, idProduct and optional product. It then
 * creates the node folder under the interface, with name and index files and a device link back to
 * the interface, links that folder into the class folder and writes an empty file as the node.
 */
#include "sysfsfixture.h"

#include "sysfsvideodevices.h"
#include "videodevicesfactory.h"

#include <QDir>
#include <QFile>

namespace {

void writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    // Every value gets a trailing newline. A file that fails to open is skipped without any error
    // being reported.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text.toUtf8() + '\n');
}

QString nodeName(int node)
{
    return QStringLiteral("video%1").arg(node);
}

} // namespace

SysfsFixture::SysfsFixture()
{
    QDir(dir.path()).mkpath(QStringLiteral("sys/class/video4linux"));
    QDir(dir.path()).mkpath(QStringLiteral("sys/devices/pci0000:00/0000:00:14.0/usb1"));
    QDir(dir.path()).mkpath(QStringLiteral("sys/devices/platform"));
    QDir(dir.path()).mkpath(QStringLiteral("dev"));
    readFrom(root());
}

SysfsFixture::~SysfsFixture()
{
    setVideoDevicesFactory(nullptr);
}

void SysfsFixture::readFrom(const QString &classFolder)
{
    const QString nodes = nodeFolder();
    // The folders are captured by value, so every device list the factory makes reads these two
    // paths.
    setVideoDevicesFactory(
        [classFolder, nodes] { return std::make_unique<SysfsVideoDevices>(classFolder, nodes); });
}

bool SysfsFixture::isValid() const
{
    return dir.isValid();
}

QString SysfsFixture::root() const
{
    return dir.path() + QStringLiteral("/sys/class/video4linux");
}

QString SysfsFixture::nodeFolder() const
{
    return dir.path() + QStringLiteral("/dev");
}

QString SysfsFixture::usbDevice(int vid, int pid, const QString &product, const QString &port)
{
    const QString folder =
        dir.path() + QStringLiteral("/sys/devices/pci0000:00/0000:00:14.0/usb1/") + port;
    QDir().mkpath(folder);
    // The id is masked to 16 bits and printed as four lower-case hex digits, so 0x0C45 becomes
    // 0c45.
    writeFile(folder + QStringLiteral("/idVendor"), QString::asprintf("%04x", vid & 0xffff));
    writeFile(folder + QStringLiteral("/idProduct"), QString::asprintf("%04x", pid & 0xffff));
    if (!product.isEmpty())
        writeFile(folder + QStringLiteral("/product"), product);
    return folder;
}

void SysfsFixture::addUsbCamera(int node, int vid, int pid, const QString &name,
                                const QString &product, const QString &port)
{
    // The default port follows the node number: node 0 gets 1-1 and node 4 gets 1-5, which makes
    // the interface folder 1-5:1.0.
    const QString usbPort = port.isEmpty() ? QStringLiteral("1-%1").arg(node + 1) : port;
    const QString device = usbDevice(vid, pid, product, usbPort);
    addNode(node, device, usbPort + QStringLiteral(":1.0"), name, 0);
}

void SysfsFixture::addMetadataNode(int node, int vid, int pid, const QString &name,
                                   const QString &port)
{
    const QString device = usbDevice(vid, pid, QString(), port);
    addNode(node, device, port + QStringLiteral(":1.0"), name, 1);
}

void SysfsFixture::addPlatformNode(int node, const QString &name)
{
    const QString device =
        dir.path() + QStringLiteral("/sys/devices/platform/vivid.%1").arg(node);
    QDir().mkpath(device);
    addNode(node, device, QString(), name, 0);
}

void SysfsFixture::addNode(int node, const QString &deviceFolder, const QString &interfaceName,
                           const QString &name, int index)
{
    // A platform node passes an empty interface name, so its video4linux folder sits directly
    // under the device folder.
    const QString parent =
        interfaceName.isEmpty() ? deviceFolder : deviceFolder + QLatin1Char('/') + interfaceName;
    const QString folder = parent + QStringLiteral("/video4linux/") + nodeName(node);
    QDir().mkpath(folder);
    writeFile(folder + QStringLiteral("/name"), name);
    writeFile(folder + QStringLiteral("/index"), QString::number(index));
    QFile::link(parent, folder + QStringLiteral("/device"));
    QFile::link(folder, root() + QLatin1Char('/') + nodeName(node));
    writeFile(nodeFolder() + QLatin1Char('/') + nodeName(node), QString());
}

void SysfsFixture::removeNode(int node)
{
    // Only the class link and the dev file are removed, while the node folder and the USB
    // attributes stay on disk.
    QFile::remove(root() + QLatin1Char('/') + nodeName(node));
    QFile::remove(nodeFolder() + QLatin1Char('/') + nodeName(node));
}
