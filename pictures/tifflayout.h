#ifndef TIFFLAYOUT_H
#define TIFFLAYOUT_H

#include <QByteArray>
#include <QtEndian>
#include <QtGlobal>

// How a TIFF structure is laid out, a file's or a JPEG's Exif data, for the
// walk that reads it and the writer that sets its resolution: a header of
// 8 bytes ("II" or "MM", 42, the first directory's offset), then
// directories, each a count of 16 bits, entries of 12 bytes and the next
// directory's offset; every number in the byte order the header names.
namespace TiffLayout {

inline const QByteArray littleEndianStart("II*\0", 4);
inline const QByteArray bigEndianStart("MM\0*", 4);
constexpr int headerLength = 8;
// An entry: tag, type, count, then the value or its offset, 4 bytes.
constexpr int entryLength = 12;

// The start of a TIFF structure, all four bytes of it.
inline bool isTiff(const QByteArray &bytes)
{
    return bytes.startsWith(littleEndianStart) || bytes.startsWith(bigEndianStart);
}

enum Tag : quint16 {
    ImageWidth = 256,
    ImageLength = 257,
    BitsPerSample = 258,
    Compression = 259,
    SamplesPerPixel = 277,
    RowsPerStrip = 278,
    XResolution = 282,
    YResolution = 283,
    ResolutionUnit = 296,
    TileWidth = 322,
    TileLength = 323,
};

enum Type : quint16 {
    Byte = 1,
    Short = 3,
    Long = 4,
    Rational = 5,
    SignedByte = 6,
    SignedShort = 8,
    SignedLong = 9,
    SignedRational = 10,
    Float = 11,
    Double = 12,
    Long8 = 16,
    SignedLong8 = 17,
};

// ResolutionUnit's values.
constexpr int noUnit = 1;
constexpr int perInch = 2;
constexpr int perCentimetre = 3;

// The numbers of a TIFF structure in the byte order its header names.
class ByteOrder
{
public:
    explicit ByteOrder(const QByteArray &header)
        : littleEndian(header.startsWith("II"))
    {
    }

    bool isLittleEndian() const { return littleEndian; }

    template <typename T>
    T get(const char *at) const
    {
        return littleEndian ? qFromLittleEndian<T>(at) : qFromBigEndian<T>(at);
    }

    // A number of 1, 2 or 4 bytes.
    quint32 number(const char *at, int size) const
    {
        return size == 1 ? quint8(*at) : size == 2 ? get<quint16>(at) : get<quint32>(at);
    }
    quint32 number(const QByteArray &bytes, qint64 at, int size) const
    {
        return number(bytes.constData() + at, size);
    }

    // The value in 2 or 4 bytes, cut to them.
    QByteArray encoded(quint32 value, int size) const
    {
        QByteArray out(size, '\0');
        if (size == 2)
            put(quint16(value), out.data());
        else
            put(value, out.data());
        return out;
    }

private:
    template <typename T>
    void put(T value, char *at) const
    {
        if (littleEndian)
            qToLittleEndian(value, at);
        else
            qToBigEndian(value, at);
    }

    bool littleEndian;
};

} // namespace TiffLayout

#endif
