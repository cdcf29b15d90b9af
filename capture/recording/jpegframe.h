#ifndef JPEGFRAME_H
#define JPEGFRAME_H

#include <cstddef>
#include <opencv2/core/types.hpp>

// A camera's Motion-JPEG picture as its markers lay it out, found without
// decoding it. Whole means: it starts with the start of image; every segment
// before the first scan lies within the bytes and is well formed; there is
// one frame header of a Huffman-coded 8-bit picture (baseline, extended or
// progressive) of one or three components, whose quantisation tables are
// defined, as are the Huffman tables its scans use (or none at all: then
// the standard ones stand for them); and an end of image follows the scans.
// Damage inside a scan's coded data cannot be seen without decoding it: a
// decoder shows such a picture with its flaw, as the camera sent it.
struct JpegFrameLayout
{
    // The picture's size; empty when the bytes are no whole picture.
    cv::Size size;
    // Through the end of image: bytes after it are no part of the picture.
    size_t length = 0;
    // Where the first scan's marker starts.
    size_t firstScan = 0;
    // False for a picture in the AVI1 form, which leaves them out.
    bool huffmanTables = false;

    bool isWhole() const { return !size.empty(); }
    // The picture's bytes as every decoder takes them: with the standard
    // Huffman tables when it has none of its own.
    size_t completeLength() const;
};

JpegFrameLayout jpegFrameLayout(const unsigned char *bytes, size_t count);

// Writes the picture's complete bytes (completeLength() of them) to `out`:
// those of a picture with tables of its own as they are, else with the
// standard tables of the JPEG standard's Annex K (luminance and chrominance,
// DC and AC) put in before its first scan.
void copyCompleteJpeg(const unsigned char *bytes, const JpegFrameLayout &layout, unsigned char *out);

#endif
