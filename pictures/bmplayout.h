#ifndef BMPLAYOUT_H
#define BMPLAYOUT_H

// How a BMP file is laid out, for the walk that reads it and the writer that
// sets its pixels per metre: "BM", the rest of the file header, then the
// information header, which begins with its own size; all numbers little
// endian.
namespace BmpLayout {

constexpr char signature[] = "BM";
constexpr int fileHeader = 14;
// The information header from Windows 3 on holds the pixels per metre, each
// axis in 32 bits.
constexpr int windowsHeader = 40;
constexpr int pixelsPerMetreAt = fileHeader + 24;

} // namespace BmpLayout

#endif
