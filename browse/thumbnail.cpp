#include "thumbnail.h"

#include "imagefile.h"
#include "picturereader.h"
#include "videopicture.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>

namespace {

QString pictureOf(const QString &entry)
{
    return isVideoPath(entry) ? videoPicturePath(entry) : entry;
}

// Always a JPEG, which Qt writes whatever the picture's own format or
// suffix; transparency is shown over white, as the list's ground is.
bool writeJpeg(const QImage &picture, const QString &path)
{
    if (!picture.hasAlphaChannel())
        return saveImageFileAs(picture, path, "jpeg");
    QImage opaque(picture.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    QPainter(&opaque).drawImage(0, 0, picture);
    return saveImageFileAs(opaque, path, "jpeg");
}

// From the absolute path cleaned, so that "./a.jpg" and "//a.jpg" share the
// thumbnail of "a.jpg"; not resolved, so that a clean path keeps the name
// its thumbnail was made under, through a linked folder too.
QString nameOf(const QString &entry)
{
    const QString clean = QDir::cleanPath(QFileInfo(entry).absoluteFilePath());
    return QString::fromLatin1(QCryptographicHash::hash(clean.toUtf8(), QCryptographicHash::Md5).toHex())
           + QStringLiteral(".jpg");
}

} // namespace

Thumbnail::Thumbnail(const QString &entry)
    : source(pictureOf(entry))
    , file(dataFolder() + QLatin1Char('/') + nameOf(entry))
{
}

QString Thumbnail::dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

bool Thumbnail::update() const
{
    const QDateTime changed = QFileInfo(source).lastModified();
    const QFileInfo made(file);
    // A video whose picture has gone keeps the thumbnail it had.
    if (made.exists() && (!changed.isValid() || made.lastModified() == changed))
        return true;

    const QImage picture = PictureReader(source).readScaledToWidth(width);
    // Written whole or not at all: a partial thumbnail would be shown for ever.
    if (picture.isNull() || !writeJpeg(picture, file)) {
        remove();
        return false;
    }
    QFile written(file);
    if (written.open(QIODevice::ReadWrite))
        written.setFileTime(changed, QFileDevice::FileModificationTime);
    return true;
}

void Thumbnail::remove() const
{
    QFile::remove(file);
}
