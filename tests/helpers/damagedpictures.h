#ifndef DAMAGEDPICTURES_H
#define DAMAGEDPICTURES_H

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QSize>

// Small pictures as Qt writes them, and the same with a few bytes patched
// as damaged files come: a header that declares a huge picture, a segment or
// chunk whose length runs past the end of the file.
namespace damaged {

inline QByteArray bigEndian(quint32 value, int bytes)
{
    QByteArray encoded;
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        encoded.append(char((value >> shift) & 0xFF));
    return encoded;
}

inline QByteArray littleEndian(quint32 value)
{
    QByteArray encoded;
    for (int shift = 0; shift < 32; shift += 8)
        encoded.append(char((value >> shift) & 0xFF));
    return encoded;
}

// Colour steps, so that the encoder has something to encode.
inline QImage picture(QSize size = QSize(64, 48))
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb(x * 255 / size.width(), y * 255 / size.height(), 128);
    }
    return image;
}

inline QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

inline QByteArray jpeg()
{
    return encoded(picture(), "JPG");
}

// Height and width in the baseline frame header (SOF0).
inline QByteArray jpegDeclaring(QSize size)
{
    QByteArray bytes = jpeg();
    const int frame = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    bytes.replace(frame + 5, 2, bigEndian(quint32(size.height()), 2));
    bytes.replace(frame + 7, 2, bigEndian(quint32(size.width()), 2));
    return bytes;
}

// The length of the segment right after the start of image, the JFIF one.
inline QByteArray jpegWithFirstSegmentLength(quint16 length)
{
    return jpeg().replace(4, 2, bigEndian(length, 2));
}

// The JFIF segment twice, the decoder taking its density from the second.
inline QByteArray jpegWithJfifTwice()
{
    const QByteArray bytes = jpeg();
    const int jfifEnd = 2 + 2 + (quint8(bytes.at(4)) << 8 | quint8(bytes.at(5)));
    return bytes.left(jfifEnd) + bytes.mid(2, jfifEnd - 2) + bytes.mid(jfifEnd);
}

// A frame header with a sample precision no decoder takes: it reads as a
// JPEG and decodes as nothing.
inline QByteArray jpegThatDoesNotDecode()
{
    QByteArray bytes = jpeg();
    bytes[bytes.indexOf(QByteArray("\xFF\xC0", 2)) + 4] = char(7);
    return bytes;
}

inline QByteArray png()
{
    QImage image = picture();
    image.setText(QStringLiteral("Comment"), QStringLiteral("a microscope photo"));
    return encoded(image, "PNG");
}

inline QByteArray pngWithTextClaiming(quint32 length)
{
    QByteArray bytes = png();
    return bytes.replace(bytes.indexOf("tEXt") - 4, 4, bigEndian(length, 4));
}

inline QByteArray bmpDeclaring(QSize size)
{
    QByteArray bytes = encoded(picture(), "BMP");
    bytes.replace(18, 4, littleEndian(quint32(size.width())));
    return bytes.replace(22, 4, littleEndian(quint32(size.height())));
}

} // namespace damaged

#endif
