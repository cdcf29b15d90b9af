/*
 * Writes through QSaveFile, so the target changes only when commit succeeds; an empty format or a
 * failed write leaves it untouched.
 */
#include "imagefile.h"

#include <QImage>
#include <QImageWriter>
#include <QSaveFile>
#include <QString>

bool writeImageFile(const QImage &image, const QString &path, const QByteArray &format)
{
    QSaveFile file(path);
    if (format.isEmpty() || !file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, format);
    if (!writer.write(image)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
