#ifndef JPEGLAYOUT_H
#define JPEGLAYOUT_H

#include <QByteArray>

// How a JPEG file is laid out, for the walk that reads it and the writers
// that set its density: markers, each 0xFF and a code, most of them followed
// by a segment whose 16-bit big-endian length counts itself.
namespace JpegLayout {

// The start of image and the next marker's 0xFF.
inline const QByteArray start("\xFF\xD8\xFF", 3);

constexpr int startOfImage = 0xD8;
constexpr int endOfImage = 0xD9;
constexpr int startOfScan = 0xDA;
constexpr int restartInterval = 0xDD;
constexpr int jfifSegment = 0xE0;
constexpr int exifSegment = 0xE1;
constexpr int iccSegment = 0xE2;
constexpr int comment = 0xFE;
constexpr int temporary = 0x01;
constexpr int firstRestart = 0xD0;
constexpr int lastRestart = 0xD7;

constexpr bool isRestart(int code)
{
    return code >= firstRestart && code <= lastRestart;
}

// The markers with no segment after them.
constexpr bool standsAlone(int code)
{
    return code == temporary || isRestart(code);
}

// The part of a JFIF segment after its length that the decoder reads as
// the header: "JFIF\0", version, unit and the two densities, each 16 bits.
inline const QByteArray jfifName("JFIF\0", 5);
constexpr int jfifUnitAt = 7;
constexpr int jfifDensityAt = 8;
constexpr int jfifHeader = 14;
// A JFIF density's units.
constexpr int jfifPerInch = 1;
constexpr int jfifPerCentimetre = 2;

// An Exif segment's data: the name, then a TIFF structure.
inline const QByteArray exifName("Exif\0\0", 6);

} // namespace JpegLayout

#endif
