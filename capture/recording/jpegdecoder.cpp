/*
 * Owns one libjpeg-turbo decompressor for the decoder's whole life, and turns continuous JPEG
 * bytes into a new 8-bit three-channel picture, but only when the header's size matches the one
 * asked for.
 */
#include "jpegdecoder.h"

#include <turbojpeg.h>

struct JpegDecoder::Handle
{
    Handle()
        : decompressor(tjInitDecompress())
    {
    }
    ~Handle()
    {
        // tjInitDecompress may leave it null; decode then returns an empty picture.
        if (decompressor)
            tjDestroy(decompressor);
    }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;

    tjhandle decompressor;
};

JpegDecoder::JpegDecoder()
    : handle(std::make_unique<Handle>())
{
}

JpegDecoder::~JpegDecoder() = default;

cv::Mat JpegDecoder::decode(const cv::Mat &bytes, const cv::Size &size, Order order)
{
    tjhandle decompressor = handle->decompressor;
    if (!decompressor || bytes.empty() || !bytes.isContinuous() || size.empty())
        return cv::Mat();
    unsigned char *data = const_cast<unsigned char *>(bytes.ptr());
    // A byte count over every element, since the Mat may hold the bytes as any element type.
    const unsigned long count = static_cast<unsigned long>(bytes.total() * bytes.elemSize());
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colours = 0;
    // The size the header claims is checked before anything of it is made.
    if (tjDecompressHeader3(decompressor, data, count, &width, &height, &subsampling, &colours) != 0
        || width != size.width || height != size.height)
        return cv::Mat();
    // Made at the header's size, which matched the request; rows are written at decoded.step
    // apart.
    cv::Mat decoded(height, width, CV_8UC3);
    const int format = order == Bgr ? TJPF_BGR : TJPF_RGB;
    // Only a fatal error empties the result: a warning still returns the decoded picture.
    if (tjDecompress2(decompressor, data, count, decoded.data, width, static_cast<int>(decoded.step),
                      height, format, 0)
            != 0
        && tjGetErrorCode(decompressor) != TJERR_WARNING)
        return cv::Mat();
    return decoded;
}
