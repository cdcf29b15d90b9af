#include "frameconversion.h"

#include <cstring>
#include <memory>
#include <opencv2/imgproc.hpp>

namespace {

// 8-bit samples, 16-bit ones scaled down (65535 becomes 255); empty for
// other sample types.
cv::Mat eightBitFrame(const cv::Mat &frame)
{
    if (frame.empty() || frame.dims != 2)
        return cv::Mat();
    switch (frame.depth()) {
    case CV_8U:
        return frame;
    case CV_16U: {
        cv::Mat scaled;
        frame.convertTo(scaled, CV_8U, 1.0 / 257);
        return scaled;
    }
    default:
        return cv::Mat();
    }
}

// 8-bit grey or BGR, which both the live view and the writer take as they are.
cv::Mat greyOrBgrFrame(const cv::Mat &frame)
{
    const cv::Mat samples = eightBitFrame(frame);
    switch (samples.channels()) {
    case 1:
    case 3:
        return samples;
    case 4: {
        cv::Mat bgr;
        cv::cvtColor(samples, bgr, cv::COLOR_BGRA2BGR);
        return bgr;
    }
    default:
        return cv::Mat();
    }
}

} // namespace

QImage imageFromMat(const cv::Mat &frame)
{
    cv::Mat rgb;
    cv::cvtColor(frame, rgb, cv::COLOR_BGR2RGB);
    return imageOverRgb(rgb);
}

QImage imageOverRgb(const cv::Mat &rgb)
{
    auto pixels = std::make_unique<cv::Mat>(rgb);
    QImage image(pixels->data, pixels->cols, pixels->rows, static_cast<int>(pixels->step),
                 QImage::Format_RGB888, releaseMatBuffer, pixels.get());
    pixels.release();
    return image;
}

void releaseMatBuffer(void *info)
{
    delete static_cast<cv::Mat *>(info);
}

cv::Mat bgrFrame(const cv::Mat &frame)
{
    const cv::Mat pixels = greyOrBgrFrame(frame);
    if (pixels.empty() || pixels.channels() == 3)
        return pixels;
    cv::Mat bgr;
    cv::cvtColor(pixels, bgr, cv::COLOR_GRAY2BGR);
    return bgr;
}

QPixmap pixmapFromMat(const cv::Mat &frame)
{
    const cv::Mat pixels = greyOrBgrFrame(frame);
    if (pixels.empty())
        return QPixmap();
    const bool colour = pixels.channels() == 3;
    QImage image(pixels.cols, pixels.rows,
                 colour ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
    // One byte a sample now, so a row of the frame is exactly a row of the image.
    const size_t rowBytes = static_cast<size_t>(pixels.cols) * pixels.elemSize();
    for (int y = 0; y < pixels.rows; ++y)
        memcpy(image.scanLine(y), pixels.ptr(y), rowBytes);
    if (colour)
        image = image.rgbSwapped();
    return QPixmap::fromImage(image);
}
