#ifndef DAMAGEDPICTURES_H
#define DAMAGEDPICTURES_H

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>

#include <zlib.h>

#include <algorithm>

// Small pictures as Qt writes them, and the same with a few bytes patched
// as damaged or hostile files come: a header that declares a huge picture, a
// segment or chunk whose length runs past the end of the file, parts that
// cost a decoder far more than their bytes; and pictures made part by part
// where Qt writes no such file.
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

// Qt writes no GIF: one pixel, as image editors write it.
inline QByteArray gif()
{
    return QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7");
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

// A JPEG segment: marker, length, data.
inline QByteArray jpegSegment(quint8 code, const QByteArray &data)
{
    return QByteArray(1, char(0xFF)) + char(code) + bigEndian(quint32(data.size() + 2), 2) + data;
}

// A JFIF segment's data at the density in the unit (1 per inch, 2 per cm).
inline QByteArray jfifData(quint8 unit, quint16 density)
{
    return QByteArray("JFIF\0\x01\x02", 7) + char(unit) + bigEndian(density, 2) + bigEndian(density, 2)
           + QByteArray(2, '\0');
}

// The segments put right after the JFIF segment, or after the start of the
// image when it has none.
inline QByteArray jpegWithAfterJfif(QByteArray jpeg, const QByteArray &segments)
{
    const bool jfif = jpeg.mid(6, 5) == QByteArray("JFIF\0", 5);
    const int end = jfif ? 4 + (quint8(jpeg.at(4)) << 8 | quint8(jpeg.at(5))) : 2;
    return jpeg.insert(end, segments);
}

inline QByteArray repeated(const QByteArray &part, int count)
{
    QByteArray whole;
    whole.reserve(part.size() * count);
    for (int n = 0; n < count; ++n)
        whole.append(part);
    return whole;
}

// A PNG chunk with the check a decoder expects, or a damaged one.
inline QByteArray pngChunk(const char *type, const QByteArray &data, bool damagedCheck = false)
{
    const QByteArray checked = QByteArray(type) + data;
    quint32 check = quint32(crc32(0, reinterpret_cast<const Bytef *>(checked.constData()), uInt(checked.size())));
    return bigEndian(quint32(data.size()), 4) + checked + bigEndian(damagedCheck ? ~check : check, 4);
}

inline QByteArray physData(quint32 perUnit, quint8 unit)
{
    return bigEndian(perUnit, 4) + bigEndian(perUnit, 4) + char(unit);
}

// The picture as Qt writes it without its pHYs, with the chunks put before
// its image data, or after it.
inline QByteArray pngWith(const QByteArray &chunks, bool afterImageData = false)
{
    QByteArray bytes = png();
    const int phys = bytes.indexOf("pHYs") - 4;
    bytes.remove(phys, 12 + 9);
    return bytes.insert(bytes.indexOf(afterImageData ? "IEND" : "IDAT") - 4, chunks);
}

// A PNG made from its header and image data alone: 8 bits a sample, RGBA,
// or as given.
inline QByteArray pngMade(QSize size, const QByteArray &imageData, quint8 depth = 8, quint8 colourType = 6)
{
    const QByteArray header = bigEndian(quint32(size.width()), 4) + bigEndian(quint32(size.height()), 4)
                              + char(depth) + char(colourType) + QByteArray(3, '\0');
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", imageData)
           + pngChunk("IEND", QByteArray());
}

// zlib data, as a PNG's image data and compressed text hold them.
inline QByteArray compressed(const QByteArray &bytes)
{
    return qCompress(bytes, 9).mid(4);
}

// How a TIFF made part by part stores its pixels: in strips, or in tiles of
// the given size.
struct TiffLayout
{
    QSize size{16, 16};
    QSize tile;    // empty: one strip
    quint16 bitsPerSample = 8;
    quint16 samples = 1;
    int pages = 1;
};

// A little-endian TIFF of grey or RGB pixels, uncompressed, with as many
// data bytes as the first strip or tile holds, up to 64 KiB.
inline QByteArray tiffMade(const TiffLayout &layout)
{
    struct Field
    {
        quint16 tag;
        quint16 type;
        quint32 value;
    };
    const bool tiled = !layout.tile.isEmpty();
    const QSize block = tiled ? layout.tile : layout.size;
    const qint64 blockBytes = qint64(block.width()) * block.height() * layout.samples * layout.bitsPerSample / 8;
    const QByteArray data(int(qMin<qint64>(blockBytes, 65536)), char(0x80));
    constexpr quint16 shortType = 3;
    constexpr quint16 longType = 4;
    const quint32 dataAt = 8;
    QList<Field> fields{
        {256, longType, quint32(layout.size.width())},
        {257, longType, quint32(layout.size.height())},
        {258, shortType, layout.bitsPerSample},
        {259, shortType, 1},
        {262, shortType, quint32(layout.samples >= 3 ? 2 : 1)},
        {277, shortType, layout.samples},
        {284, shortType, 1},
    };
    if (tiled) {
        fields << Field{322, longType, quint32(layout.tile.width())} << Field{323, longType, quint32(layout.tile.height())}
               << Field{324, longType, dataAt} << Field{325, longType, quint32(data.size())};
    } else {
        fields << Field{273, longType, dataAt} << Field{278, longType, quint32(layout.size.height())}
               << Field{279, longType, quint32(data.size())};
    }
    std::sort(fields.begin(), fields.end(), [](const Field &a, const Field &b) { return a.tag < b.tag; });
    // Several values of bits per sample do not fit beside the tag.
    const bool bitsApart = layout.samples > 2;
    const int directoryLength = 2 + fields.size() * 12 + 4;
    QByteArray bytes = QByteArray("II*\0", 4) + littleEndian(dataAt + quint32(data.size())) + data;
    for (int page = 0; page < layout.pages; ++page) {
        const quint32 here = quint32(bytes.size());
        const quint32 bitsAt = here + quint32(directoryLength);
        const quint32 next = page + 1 < layout.pages ? bitsAt + (bitsApart ? 2u * layout.samples : 0u) : 0u;
        bytes += QByteArray(1, char(fields.size() & 0xFF)) + char(fields.size() >> 8);
        for (const Field &field : qAsConst(fields)) {
            const bool bits = field.tag == 258;
            const quint32 count = bits ? layout.samples : 1;
            const quint32 value = bits && bitsApart ? bitsAt : field.value;
            bytes += QByteArray(1, char(field.tag & 0xFF)) + char(field.tag >> 8) + char(field.type) + '\0'
                     + littleEndian(count) + littleEndian(value);
        }
        bytes += littleEndian(next);
        for (int sample = 0; bitsApart && sample < layout.samples; ++sample)
            bytes += QByteArray(1, char(layout.bitsPerSample & 0xFF)) + char(layout.bitsPerSample >> 8);
    }
    return bytes;
}

} // namespace damaged

#endif
