#ifndef PICTURESTRUCTURE_H
#define PICTURESTRUCTURE_H

#include <QtGlobal>

class QIODevice;

// What a walk through a picture file's own structure found, before a
// decoder is let at it. Each walk reads the device from its start, as the
// decoder of its format does, and tells what that decoder will take.
struct PictureStructure
{
    // Every part the decoder reads lies within the file, and none asks for
    // more than a real picture does; otherwise nothing else counts.
    bool sound = false;
    // The decoder takes the dots per metre of that axis from the file;
    // without, it gives the screen's.
    bool storesResolutionX = false;
    bool storesResolutionY = false;
    // Pages after the first, which the decoder does not read.
    bool morePictures = false;
};

namespace PictureStructures {

// The most bytes a decoded picture may take, and so a TIFF's tile or strip,
// which the decoder holds whole; what a PNG's text chunks may unpack to.
constexpr qint64 largestDecodedBytes = 400'000'000;
constexpr qint64 largestTextBytes = 4 * 1024 * 1024;
// More markers than any camera or editor writes; the decoder keeps some of
// them in a list that costs more with every one.
constexpr int mostJpegMarkers = 4000;

PictureStructure jpeg(QIODevice &device);
PictureStructure png(QIODevice &device);
PictureStructure tiff(QIODevice &device);
PictureStructure bmp(QIODevice &device);

} // namespace PictureStructures

#endif
