#ifndef IMAGEFILE_H
#define IMAGEFILE_H

#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QString>

// Writes the image whole or not at all: aside first, then moved into place,
// so that a failed write (a full disk) leaves no partial file behind, nor
// spoils one that was there. The format follows the path's suffix; quality
// as QImage::save takes it. On failure, error (when given) says why.
inline bool saveImageFile(const QImage &image, const QString &path, int quality = -1,
                          QString *error = nullptr)
{
    QSaveFile file(path);
    const QByteArray format = QFileInfo(path).suffix().toLatin1();
    // Flushed first: a commit does not see a failure of its own last flush.
    if (file.open(QIODevice::WriteOnly) && image.save(&file, format.constData(), quality)
        && file.flush() && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

#endif
