/*
 * Picks the conversion by the frame's form: JPEG bytes go to the decoder at the form's size,
 * packed YUYV goes through cvtColor, and anything else goes through bgrFrame, swapped to RGB only
 * when asked.
 */
#include "framedecoder.h"

#include "frameconversion.h"

#include <opencv2/imgproc.hpp>

cv::Mat FrameDecoder::pixels(const cv::Mat &frame, const FrameForm &form, Order order)
{
    switch (form.kind) {
    case FrameForm::Jpeg:
        return jpeg.decode(frame, form.size, order == Bgr ? JpegDecoder::Bgr : JpegDecoder::Rgb);
    case FrameForm::Yuyv: {
        cv::Mat converted;
        cv::cvtColor(frame, converted, order == Bgr ? cv::COLOR_YUV2BGR_YUYV : cv::COLOR_YUV2RGB_YUYV);
        return converted;
    }
    case FrameForm::Pixels:
        break;
    }
    // An empty result from bgrFrame is returned unchanged, as is a BGR result asked for in BGR.
    const cv::Mat bgr = bgrFrame(frame);
    if (bgr.empty() || order == Bgr)
        return bgr;
    cv::Mat rgb;
    cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    return rgb;
}
