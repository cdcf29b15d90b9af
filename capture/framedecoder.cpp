#include "framedecoder.h"

#include "frameconversion.h"

#include <opencv2/imgproc.hpp>
#include <turbojpeg.h>

struct FrameDecoder::Handle
{
    Handle()
        : decompressor(tjInitDecompress())
    {
    }
    ~Handle()
    {
        if (decompressor)
            tjDestroy(decompressor);
    }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;

    tjhandle decompressor;
};

FrameDecoder::FrameDecoder()
    : handle(std::make_unique<Handle>())
{
}

FrameDecoder::~FrameDecoder() = default;

cv::Mat FrameDecoder::pixels(const cv::Mat &frame, const FrameForm &form, Order order)
{
    switch (form.kind) {
    case FrameForm::Jpeg:
        return decodeJpeg(frame, form.size, order);
    case FrameForm::Yuyv: {
        cv::Mat converted;
        cv::cvtColor(frame, converted, order == Bgr ? cv::COLOR_YUV2BGR_YUYV : cv::COLOR_YUV2RGB_YUYV);
        return converted;
    }
    case FrameForm::Pixels:
        break;
    }
    const cv::Mat bgr = bgrFrame(frame);
    if (bgr.empty() || order == Bgr)
        return bgr;
    cv::Mat rgb;
    cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    return rgb;
}

cv::Mat FrameDecoder::decodeJpeg(const cv::Mat &bytes, const cv::Size &size, Order order)
{
    tjhandle decompressor = handle->decompressor;
    if (!decompressor || bytes.empty() || !bytes.isContinuous() || size.empty())
        return cv::Mat();
    unsigned char *data = const_cast<unsigned char *>(bytes.ptr());
    const unsigned long count = static_cast<unsigned long>(bytes.total() * bytes.elemSize());
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colours = 0;
    // The size the header claims is checked before anything of it is made.
    if (tjDecompressHeader3(decompressor, data, count, &width, &height, &subsampling, &colours) != 0
        || width != size.width || height != size.height)
        return cv::Mat();
    cv::Mat decoded(height, width, CV_8UC3);
    const int format = order == Bgr ? TJPF_BGR : TJPF_RGB;
    if (tjDecompress2(decompressor, data, count, decoded.data, width, static_cast<int>(decoded.step),
                      height, format, 0)
            != 0
        && tjGetErrorCode(decompressor) != TJERR_WARNING)
        return cv::Mat();
    return decoded;
}
