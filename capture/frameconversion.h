#ifndef FRAMECONVERSION_H
#define FRAMECONVERSION_H

#include <QImage>
#include <QPixmap>
#include <opencv2/core.hpp>

// An RGB888 image over one colour-converted copy of a BGR frame; the copy is
// freed by the image's last copy, in whatever thread drops it.
QImage imageFromMat(const cv::Mat &frame);
// Cleanup function of the images made by imageFromMat: info is the heap
// cv::Mat holding the pixels.
void releaseMatBuffer(void *info);
QPixmap pixmapFromMat(const cv::Mat &frame);

#endif
