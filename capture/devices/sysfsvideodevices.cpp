#include "sysfsvideodevices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

namespace {

// A sysfs attribute is one page at most. Only plain files are read: a FIFO
// or a device in its place would keep the lookup waiting.
constexpr qint64 attributeBytes = 4096;

QString readAttribute(const QString &folder, const QString &name, bool *ok = nullptr)
{
    QFile file(folder + QLatin1Char('/') + name);
    const bool opened = QFileInfo(file).isFile() && file.open(QIODevice::ReadOnly);
    if (ok)
        *ok = opened;
    if (!opened)
        return QString();
    return QString::fromUtf8(file.read(attributeBytes)).trimmed();
}

// The nearest folder above the node's device link that carries USB IDs.
QString usbDeviceFolder(const QString &entry)
{
    const QFileInfo link(entry + QStringLiteral("/device"));
    if (!link.exists())
        return QString();
    QDir dir(link.canonicalFilePath());
    do {
        if (QFileInfo::exists(dir.filePath(QStringLiteral("idVendor")))
            && QFileInfo::exists(dir.filePath(QStringLiteral("idProduct"))))
            return dir.absolutePath();
    } while (dir.cdUp());
    return QString();
}

} // namespace

SysfsVideoDevices::SysfsVideoDevices(const QString &root, const QString &nodeFolder)
    : root(root), nodeFolder(nodeFolder)
{
}

QVector<VideoDevice> SysfsVideoDevices::captureDevices() const
{
    // As the kernel names them: "video00" would otherwise take video0's place.
    static const QRegularExpression nodeName(QStringLiteral("^video(0|[1-9]\\d*)$"));
    QMap<int, QString> entries;
    const QStringList names = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const QRegularExpressionMatch match = nodeName.match(name);
        if (match.hasMatch())
            entries.insert(match.captured(1).toInt(), name);
    }

    QVector<VideoDevice> devices;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        VideoDevice device;
        device.index = it.key();
        if (readDevice(it.value(), &device))
            devices.append(device);
    }
    return devices;
}

bool SysfsVideoDevices::readDevice(const QString &name, VideoDevice *device) const
{
    const QString entry = root + QLatin1Char('/') + name;
    // A UVC camera adds a metadata node beside its capture node; only the
    // node with index 0 delivers pictures.
    bool hasIndex = false;
    const QString index = readAttribute(entry, QStringLiteral("index"), &hasIndex);
    if (hasIndex && index.toInt() != 0)
        return false;

    device->friendlyName = readAttribute(entry, QStringLiteral("name"));
    device->nodePath = nodeFolder + QLatin1Char('/') + name;

    const QString usb = usbDeviceFolder(entry);
    if (usb.isEmpty()) {
        const QFileInfo parent(entry + QStringLiteral("/device"));
        const QString parentName = parent.exists() ? QFileInfo(parent.canonicalFilePath()).fileName()
                                                   : QStringLiteral("virtual");
        device->devicePath = QStringLiteral("platform#%1#%2").arg(parentName, name);
        return true;
    }
    device->description = readAttribute(usb, QStringLiteral("product"));
    device->devicePath = QStringLiteral("usb#vid_%1&pid_%2#%3#%4")
                             .arg(readAttribute(usb, QStringLiteral("idVendor")),
                                  readAttribute(usb, QStringLiteral("idProduct")),
                                  QFileInfo(usb).fileName(), name);
    return true;
}
