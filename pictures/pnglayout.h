#ifndef PNGLAYOUT_H
#define PNGLAYOUT_H

#include <QByteArray>
#include <QtEndian>
#include <QtGlobal>

// How a PNG file is laid out, for the walk that reads it and the writer that
// sets its pHYs: the signature, then chunks, each a 32-bit big-endian length
// of its data, a type of four letters, the data and a CRC of type and data.
namespace PngLayout {

inline const QByteArray signature("\x89PNG\r\n\x1A\n", 8);
// Length, type and check around a chunk's data.
constexpr int chunkFraming = 12;
constexpr int headerLength = 13;
// pHYs: the pixels per unit of each axis, 32 bits, and the unit.
constexpr int physLength = 9;
constexpr int physUnitAt = 8;
constexpr int perMetre = 1;

// A chunk's type as the number its four letters make, which is quicker to
// tell apart than text in a file of a million chunks.
constexpr quint32 chunkType(const char (&name)[5])
{
    return quint32(quint8(name[0])) << 24 | quint32(quint8(name[1])) << 16 | quint32(quint8(name[2])) << 8
           | quint8(name[3]);
}

constexpr quint32 imageHeader = chunkType("IHDR");
constexpr quint32 imageData = chunkType("IDAT");
constexpr quint32 imageEnd = chunkType("IEND");
constexpr quint32 physicalSize = chunkType("pHYs");
constexpr quint32 plainText = chunkType("tEXt");
constexpr quint32 compressedText = chunkType("zTXt");
constexpr quint32 internationalText = chunkType("iTXt");

// A chunk's length or type, or a number of its data.
inline quint32 bigEndian32(const char *at)
{
    return qFromBigEndian<quint32>(at);
}

inline quint32 bigEndian32(const QByteArray &bytes, qint64 at)
{
    return bigEndian32(bytes.constData() + at);
}

} // namespace PngLayout

#endif
