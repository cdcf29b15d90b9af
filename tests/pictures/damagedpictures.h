#ifndef DAMAGEDPICTURES_H
#define DAMAGEDPICTURES_H

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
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

inline QByteArray repeated(const QByteArray &part, int count)
{
    QByteArray whole;
    whole.reserve(part.size() * count);
    for (int n = 0; n < count; ++n)
        whole.append(part);
    return whole;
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

// Grey, as a decoder of a progressive JPEG holds the fewest coefficients
// for each pixel, read in several scans.
inline QByteArray progressiveJpeg()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.write(picture().convertToFormat(QImage::Format_Grayscale8));
    return bytes;
}

// Height and width in the progressive frame header (SOF2), and the first
// scan's header again as often as given before the end, each scan without
// data.
inline QByteArray progressiveJpegDeclaring(QSize size, int moreScans = 0)
{
    QByteArray bytes = progressiveJpeg();
    const int frame = bytes.indexOf(QByteArray("\xFF\xC2", 2));
    bytes.replace(frame + 5, 2, bigEndian(quint32(size.height()), 2));
    bytes.replace(frame + 7, 2, bigEndian(quint32(size.width()), 2));
    const int scan = bytes.indexOf(QByteArray("\xFF\xDA", 2));
    const QByteArray header = bytes.mid(scan, 2 + (quint8(bytes.at(scan + 2)) << 8 | quint8(bytes.at(scan + 3))));
    return bytes.insert(bytes.size() - 2, repeated(header, moreScans));
}

// The same picture with its frame marker of another coding (0xC9 to 0xCF
// arithmetic), its scans' data read as that coding's.
inline QByteArray jpegCodedAs(QByteArray bytes, quint8 frameCode)
{
    for (const char code : {'\xC0', '\xC2'}) {
        const int frame = bytes.indexOf(QByteArray("\xFF", 1) + code);
        if (frame >= 0)
            bytes[frame + 1] = char(frameCode);
    }
    return bytes;
}

// A restart interval, in units, set before the first scan; its data holds
// no restart markers.
inline QByteArray jpegWithRestartInterval(QByteArray bytes, quint16 interval)
{
    const QByteArray segment = QByteArray("\xFF\xDD\x00\x04", 4) + bigEndian(interval, 2);
    return bytes.insert(bytes.indexOf(QByteArray("\xFF\xDA", 2)), segment);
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

// Stored from its top row down, as the header tells by a negative height:
// the same picture.
inline QByteArray bmpTopDown()
{
    const QByteArray bottomUp = encoded(picture(), "BMP");
    const int pixelsAt = int(quint8(bottomUp.at(10)) | quint8(bottomUp.at(11)) << 8);
    const int height = picture().height();
    const int rowBytes = (bottomUp.size() - pixelsAt) / height;
    QByteArray bytes = bottomUp.left(pixelsAt).replace(22, 4, littleEndian(quint32(-height)));
    for (int row = height - 1; row >= 0; --row)
        bytes += bottomUp.mid(pixelsAt + row * rowBytes, rowBytes);
    return bytes;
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

// A TIFF entry made part by part: its value's bytes in the file's order,
// beside the tag when they fit, else after the directory.
struct TiffField
{
    quint16 tag;
    quint16 type;
    quint32 count;
    QByteArray value;
};

inline QByteArray littleEndian16(quint32 value)
{
    return littleEndian(value).left(2);
}

// How a TIFF made part by part stores its pixels: in strips, or in tiles of
// the given size; its samples side by side or in planes apart; and entries
// of its own beside those.
struct TiffLayout
{
    QSize size{16, 16};
    QSize tile;    // empty: one strip
    quint16 bitsPerSample = 8;
    quint16 samples = 1;
    quint16 compression = 1;
    int pages = 1;
    bool planesApart = false;
    QList<TiffField> fields;
};

// A little-endian TIFF of grey or RGB pixels, uncompressed or said to be
// coded otherwise, with as many data bytes as the first strip or tile of a
// plane holds, up to 64 KiB, which every plane shares.
inline QByteArray tiffMade(const TiffLayout &layout)
{
    constexpr quint16 shortType = 3;
    constexpr quint16 longType = 4;
    const bool tiled = !layout.tile.isEmpty();
    const QSize block = tiled ? layout.tile : layout.size;
    const int planes = layout.planesApart ? layout.samples : 1;
    const qint64 blockBytes =
        qint64(block.width()) * block.height() * (layout.samples / planes) * layout.bitsPerSample / 8;
    const QByteArray data(int(qMin<qint64>(blockBytes, 65536)), char(0x80));
    const quint32 dataAt = 8;
    const auto longs = [](quint32 value, int count) { return repeated(littleEndian(value), count); };
    const auto shorts = [](quint32 value, int count) { return repeated(littleEndian16(value), count); };
    QList<TiffField> fields{
        {256, longType, 1, littleEndian(quint32(layout.size.width()))},
        {257, longType, 1, littleEndian(quint32(layout.size.height()))},
        {258, shortType, layout.samples, shorts(layout.bitsPerSample, layout.samples)},
        {259, shortType, 1, littleEndian16(layout.compression)},
        {262, shortType, 1, littleEndian16(layout.samples >= 3 ? 2 : 1)},
        {277, shortType, 1, littleEndian16(layout.samples)},
        {284, shortType, 1, littleEndian16(layout.planesApart ? 2 : 1)},
    };
    if (tiled) {
        fields << TiffField{322, longType, 1, littleEndian(quint32(layout.tile.width()))}
               << TiffField{323, longType, 1, littleEndian(quint32(layout.tile.height()))}
               << TiffField{324, longType, quint32(planes), longs(dataAt, planes)}
               << TiffField{325, longType, quint32(planes), longs(quint32(data.size()), planes)};
    } else {
        fields << TiffField{273, longType, quint32(planes), longs(dataAt, planes)}
               << TiffField{278, longType, 1, littleEndian(quint32(layout.size.height()))}
               << TiffField{279, longType, quint32(planes), longs(quint32(data.size()), planes)};
    }
    fields << layout.fields;
    std::stable_sort(fields.begin(), fields.end(),
                     [](const TiffField &a, const TiffField &b) { return a.tag < b.tag; });
    const int directoryLength = 2 + fields.size() * 12 + 4;
    QByteArray bytes = QByteArray("II*\0", 4) + littleEndian(dataAt + quint32(data.size())) + data;
    for (int page = 0; page < layout.pages; ++page) {
        const quint32 here = quint32(bytes.size());
        QByteArray apart;
        QByteArray directory = littleEndian16(quint32(fields.size()));
        for (const TiffField &field : qAsConst(fields)) {
            QByteArray value = field.value;
            if (value.size() > 4) {
                const quint32 at = here + quint32(directoryLength + apart.size());
                apart += value + QByteArray(value.size() % 2, '\0');
                value = littleEndian(at);
            }
            directory += littleEndian16(field.tag) + littleEndian16(field.type) + littleEndian(field.count)
                         + value + QByteArray(4 - value.size(), '\0');
        }
        const quint32 next = page + 1 < layout.pages ? here + quint32(directoryLength + apart.size()) : 0u;
        bytes += directory + littleEndian(next) + apart;
    }
    return bytes;
}

// The TIFF structure of an Exif segment whose first directory holds an
// orientation and a resolution of dots per unit on both axes, with its unit
// (2 per inch, 3 per centimetre) or without, in the byte order given.
inline QByteArray exifTiff(bool littleEndianOrder, bool withUnit = true, quint32 dots = 72, quint32 perUnit = 1,
                           quint16 unit = 2)
{
    const auto number = [littleEndianOrder](quint32 value, int size) {
        return littleEndianOrder ? littleEndian(value).left(size) : bigEndian(value, size);
    };
    const auto entry = [&](quint16 tag, quint16 type, const QByteArray &value) {
        return number(tag, 2) + number(type, 2) + number(1, 4) + value + QByteArray(4 - value.size(), '\0');
    };
    const int count = withUnit ? 4 : 3;
    const quint32 valuesAt = 8 + 2 + 12 * count + 4;
    QByteArray directory = number(quint32(count), 2) + entry(274, 3, number(1, 2))
                           + entry(282, 5, number(valuesAt, 4)) + entry(283, 5, number(valuesAt + 8, 4));
    if (withUnit)
        directory += entry(296, 3, number(unit, 2));
    return (littleEndianOrder ? QByteArray("II*\0", 4) : QByteArray("MM\0*", 4)) + number(8, 4) + directory
           + number(0, 4) + repeated(number(dots, 4) + number(perUnit, 4), 2);
}

inline QByteArray exifSegmentHolding(const QByteArray &tiff)
{
    return jpegSegment(0xE1, QByteArray("Exif\0\0", 6) + tiff);
}

// An Exif segment as exifTiff makes its structure; at 72 dpi unless given.
inline QByteArray exifSegment(bool littleEndianOrder, bool withUnit = true, quint32 dots = 72, quint32 perUnit = 1,
                              quint16 unit = 2)
{
    return exifSegmentHolding(exifTiff(littleEndianOrder, withUnit, dots, perUnit, unit));
}

} // namespace damaged

#endif
