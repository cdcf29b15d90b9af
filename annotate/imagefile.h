#ifndef IMAGEFILE_H
#define IMAGEFILE_H

#include <QByteArray>

class QImage;
class QString;

// Writes the image in the format to the path, replacing the file whole or
// leaving it as it was; false when it could not.
bool writeImageFile(const QImage &image, const QString &path, const QByteArray &format);

#endif
