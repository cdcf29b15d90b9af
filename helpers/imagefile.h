#ifndef IMAGEFILE_H
#define IMAGEFILE_H

#include <QByteArray>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QString>

// Writes the image in the format (as QImageWriter names it) whole or not at
// all: aside first, then moved into place, so that a failed write (a full
// disk) leaves no partial file behind, nor spoils one that was there. Quality
// as QImage::save takes it. On failure, error (when given) says why.
inline bool saveImageFileAs(const QImage &image, const QString &path, const QByteArray &format,
                            int quality = -1, QString *error = nullptr)
{
    QSaveFile file(path);
    if (!format.isEmpty() && file.open(QIODevice::WriteOnly)) {
        QImageWriter writer(&file, format);
        writer.setQuality(quality);
        // Flushed first: a commit does not see a failure of its own last flush.
        if (writer.write(image) && file.flush() && file.commit())
            return true;
        if (error)
            *error = writer.error() != QImageWriter::UnknownError ? writer.errorString()
                                                                   : file.errorString();
        return false;
    }
    if (error)
        *error = format.isEmpty() ? QImageWriter().errorString() : file.errorString();
    return false;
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
