#ifndef PICTUREREADER_H
#define PICTUREREADER_H

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSize>
#include <QString>

// Reads a picture that comes from outside the program (a listed photo, the
// picture beside a video, one the user imported) so that no file can stall
// the program or exhaust its memory: only a regular file is opened (a named
// pipe would block for ever), a JPEG's segments and a PNG's chunks must fit
// in the file, and the size the header declares must stay within a bound far
// above any microscope camera. A refused picture reads as an unreadable one.
class PictureReader
{
public:
    static constexpr int largestSide = 20000;
    // At four bytes a pixel: 10 000 x 10 000 is refused already.
    static constexpr qint64 largestDecodedBytes = 400'000'000;

    explicit PictureReader(const QString &path);
    PictureReader(const PictureReader &) = delete;
    PictureReader &operator=(const PictureReader &) = delete;

    // False for a refused picture and for one in no format Qt reads.
    bool canRead() const { return readable; }
    // The format found from the content; empty when it cannot be read.
    QByteArray format() const { return readable ? detectedFormat : QByteArray(); }
    // The size the header declares; invalid when it cannot be read or the
    // header gives none.
    QSize size() const { return readable ? declaredSize : QSize(); }
    // Null when it cannot be read. Orientation metadata is not applied, as
    // QImage::load does not apply it. A JPEG or PNG file that stores no
    // resolution reads at the standard dots per metre, whatever the screen.
    QImage read();
    // As read, scaled to the width with the height in proportion as
    // QImage::scaledToWidth makes it; decoded at about that size where the
    // format can (a JPEG at a fraction of its size), else decoded whole and
    // scaled quickly.
    QImage readScaledToWidth(int width);

    static bool isWithinBounds(QSize size);

private:
    QFile file;
    QImageReader reader;
    // Kept: the reader no longer names it once it has read.
    QByteArray detectedFormat;
    QSize declaredSize;
    bool readable = false;
    bool storesResolution = false;
};

#endif
