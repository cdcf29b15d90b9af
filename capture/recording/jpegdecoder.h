#ifndef JPEGDECODER_H
#define JPEGDECODER_H

#include <memory>
#include <opencv2/core.hpp>

// Decodes a Motion-JPEG picture with libjpeg-turbo as OpenCV's own decoder
// does it (the accurate transform, smooth chroma), so that the pixels are the
// ones OpenCV's back end made. It lives beside the writer's encoder so that
// one target alone links libjpeg-turbo. Used from one thread at a time.
class JpegDecoder
{
public:
    enum Order { Bgr, Rgb };

    JpegDecoder();
    ~JpegDecoder();
    JpegDecoder(const JpegDecoder &) = delete;
    JpegDecoder &operator=(const JpegDecoder &) = delete;

    // 8-bit three-channel pixels of their own; empty for bytes that are not
    // one continuous row, or that do not decode to `size`: a picture the
    // decoder fills in where its data is damaged still does.
    cv::Mat decode(const cv::Mat &bytes, const cv::Size &size, Order order);

private:
    struct Handle;
    std::unique_ptr<Handle> handle;
};

#endif
