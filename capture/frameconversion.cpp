#include "frameconversion.h"

#include <cstring>
#include <memory>
#include <opencv2/imgproc.hpp>

QImage imageFromMat(const cv::Mat &frame)
{
    auto rgb = std::make_unique<cv::Mat>();
    cv::cvtColor(frame, *rgb, cv::COLOR_BGR2RGB);
    QImage image(rgb->data, rgb->cols, rgb->rows, static_cast<int>(rgb->step),
                 QImage::Format_RGB888, releaseMatBuffer, rgb.get());
    rgb.release();
    return image;
}

void releaseMatBuffer(void *info)
{
    delete static_cast<cv::Mat *>(info);
}

QPixmap pixmapFromMat(const cv::Mat &frame)
{
    const bool colour = frame.channels() == 3;
    QImage image(frame.cols, frame.rows,
                 colour ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
    const size_t rowBytes = static_cast<size_t>(frame.cols) * frame.elemSize();
    for (int y = 0; y < frame.rows; ++y)
        memcpy(image.scanLine(y), frame.ptr(y), rowBytes);
    if (colour)
        image = image.rgbSwapped();
    return QPixmap::fromImage(image);
}
