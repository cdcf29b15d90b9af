#ifndef IMAGEFILE_H
#define IMAGEFILE_H

#include "wholefile.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QRegularExpression>
#include <QString>

#include <optional>

// The image encoded in the format, as QImageWriter names it, with quality
// as QImage::save takes it; nothing when it cannot be, error (when given)
// saying why. Encoded in memory, so that a file is only touched once there
// is a whole picture to put in it.
inline std::optional<QByteArray> encodedImage(const QImage &image, const QByteArray &format, int quality = -1,
                                              QString *error = nullptr)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (writer.write(image))
        return bytes;
    // An encoder that gives up on the picture (one too large for its format)
    // leaves the writer without a reason of its own.
    if (error)
        *error = writer.error() != QImageWriter::UnknownError
                     ? writer.errorString()
                     : QCoreApplication::translate("ImageFile", "Cannot encode the picture as %1")
                           .arg(QString::fromLatin1(format));
    return std::nullopt;
}

// Writes the image in the format whole or not at all, encoded first and then
// put in place by replaceFileWhole, so that a failed write (a full disk)
// leaves no partial file behind, nor spoils one that was there. On failure,
// error (when given) says why: the encoder's reason or the system's.
inline bool saveImageFileAs(const QImage &image, const QString &path, const QByteArray &format,
                            int quality = -1, QString *error = nullptr)
{
    const std::optional<QByteArray> bytes = encodedImage(image, format, quality, error);
    return bytes && replaceFileWhole(path, *bytes, error);
}

// As saveImageFileAs, in the format the path's suffix names.
inline bool saveImageFile(const QImage &image, const QString &path, int quality = -1,
                          QString *error = nullptr)
{
    return saveImageFileAs(image, path, QFileInfo(path).suffix().toLatin1(), quality, error);
}

// The picture formats a window offers when it saves a picture, as a file
// dialog's filter: the first is what a name typed without a suffix becomes.
constexpr char saveFilter[] = "*.jpg;;*.bmp;;*.png;;*.tif";

// A name typed into a file dialog, with the suffix of the chosen filter when
// it has none: Qt's own dialog adds none, and without one nothing would know
// what to write. ".png" of the filter "*.png", of "Pictures (*.png *.bmp)" the
// first.
inline QString withFilterSuffix(const QString &name, const QString &filter)
{
    if (!QFileInfo(name).suffix().isEmpty())
        return name;
    static const QRegularExpression pattern(QStringLiteral("\\*(\\.\\w+)"));
    return name + pattern.match(filter).captured(1);
}

#endif
