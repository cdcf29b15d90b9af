#ifndef PICTURESTRUCTURE_H
#define PICTURESTRUCTURE_H

#include <QtGlobal>

#include <optional>

class QIODevice;

// What a walk through a picture file's own structure found, before a
// decoder is let at it. Each walk reads the device from its start, as the
// decoder of its format does, and tells what that decoder will take.
struct PictureStructure
{
    // Every part the decoder reads lies within the file, and none asks for
    // more than a real picture does; otherwise nothing else counts.
    bool sound = false;
    // The dots per metre of each axis that the decoder takes from the file,
    // as the program reads them; none where it gives the screen's.
    std::optional<int> dotsPerMetreX;
    std::optional<int> dotsPerMetreY;
    // Pages after the first, which the decoder does not read.
    bool morePictures = false;
    // What the decoder holds beside the decoded picture until it is done:
    // the coefficients of a JPEG read in several scans, what a TIFF's coding
    // unpacks a strip to.
    qint64 decoderBytes = 0;
};

namespace PictureStructures {

// The most bytes a decoded picture may take, with what its decoder holds
// beside it, and so a TIFF's tiles or strips, which the decoder holds whole;
// what a PNG's text chunks may unpack to, and a JPEG's comments hold.
constexpr qint64 largestDecodedBytes = 400'000'000;
constexpr qint64 largestTextBytes = 4 * 1024 * 1024;
// More markers than any camera or editor writes; the decoder keeps some of
// them in a list that costs more with every one.
constexpr int mostJpegMarkers = 4000;
// The decoder goes through every block of a scan's components for every
// scan, data or not, at a cost that its coding and restart interval decide;
// a real progressive picture of the largest size read here takes some
// 70 ms of it in Huffman coding, and this much is about what it takes in
// arithmetic coding.
constexpr qint64 mostJpegScanNanoseconds = 500'000'000;
// The decoder keeps every comment, EXIF or XMP and ICC segment whole: a
// camera or editor writes a few megabytes of them at most, a depth map in
// XMP or a large profile included. The comments it also makes the picture's
// text of, twice over in UTF-16 and at some 100 ns a byte: they count as a
// PNG's text does.
constexpr qint64 largestKeptJpegBytes = 16 * 1024 * 1024;

// The dots per metre of a JFIF density in dots per inch (unit 1) or per
// centimetre (unit 2), to the nearest as it is: 96 dpi are 3780, where Qt's
// truncation makes 3779 and so just under magnification 1. None for no
// density or another unit.
std::optional<int> jfifDotsPerMetre(int unit, int density);

PictureStructure jpeg(QIODevice &device);
PictureStructure png(QIODevice &device);
PictureStructure tiff(QIODevice &device);
PictureStructure bmp(QIODevice &device);

} // namespace PictureStructures

#endif
