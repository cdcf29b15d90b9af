#ifndef PICTUREREADER_H
#define PICTUREREADER_H

#include "picturestructure.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSize>
#include <QString>

class QIODevice;

// Reads a picture that comes from outside the program (a listed photo, the
// picture beside a video, one the user imported) so that no file can stall
// the program, exhaust its memory or mislead it: only a regular file is
// opened (a named pipe would block for ever), only the formats the program
// deals in (JPEG, PNG, BMP and TIFF, told by their content) are read, their
// structure is walked first as their decoder will walk it, and the size the
// header declares must stay within a bound far above any microscope camera.
// A refused picture reads as an unreadable one.
class PictureReader
{
public:
    static constexpr int largestSide = 20000;
    // As decoded, at 4 bytes a pixel or more, since the preview's pixmap and
    // Qt's scaled read of a PNG make that of any picture: one of 10 000 x
    // 10 000 is refused already, and so is a PNG at 16 bits a sample of
    // 7100 x 7100; with what the decoder holds beside it.
    static constexpr qint64 largestDecodedBytes = PictureStructures::largestDecodedBytes;

    explicit PictureReader(const QString &path);
    // Reads the picture that fills an open device from its start; the
    // device must outlive the reader.
    explicit PictureReader(QIODevice *device);
    PictureReader(const PictureReader &) = delete;
    PictureReader &operator=(const PictureReader &) = delete;

    // False for a refused picture and for one in no format read here.
    bool canRead() const { return readable; }
    // A sound picture in a format read here, refused for the memory that
    // its size takes.
    bool isTooLarge() const { return tooLarge; }
    // "jpeg", "png", "bmp" or "tiff", found from the content; empty when it
    // cannot be read.
    QByteArray format() const { return readable ? detectedFormat : QByteArray(); }
    // The size the header declares, also when it is too large; otherwise
    // invalid when it cannot be read.
    QSize size() const { return readable || tooLarge ? declaredSize : QSize(); }
    // A TIFF with pages after the one read; a file written anew from that
    // picture would lose them.
    bool hasMorePictures() const { return readable && structure.morePictures; }
    // Null when it cannot be read. Orientation metadata is not applied, as
    // QImage::load does not apply it. The resolution is the file's as the
    // decoder takes it (a JFIF density to the nearest dot per metre); where
    // the file stores none, the standard dots per metre, whatever the screen.
    QImage read();
    // As read, with the same resolution, scaled to the width with the height
    // in proportion as QImage::scaledToWidth makes it; decoded at about that
    // size where the format can (a JPEG at a fraction of its size), else
    // decoded whole and scaled quickly.
    QImage readScaledToWidth(int width);

    // Whether a picture of the size decodes within the bounds in the format,
    // with what its decoder holds beside it.
    static bool isWithinBounds(QSize size, QImage::Format format, qint64 decoderBytes = 0);

private:
    void inspect(QIODevice *device);
    QImage withResolution(QImage image) const;
    static bool withinBounds(QSize size, int format, qint64 decoderBytes);

    QFile file;
    QImageReader reader;
    QByteArray detectedFormat;
    QSize declaredSize;
    PictureStructure structure;
    bool readable = false;
    bool tooLarge = false;
};

#endif
