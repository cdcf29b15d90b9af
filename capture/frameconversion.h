#ifndef FRAMECONVERSION_H
#define FRAMECONVERSION_H

#include <QImage>
#include <QPixmap>
#include <opencv2/core.hpp>

// An RGB888 image over one colour-converted copy of a BGR frame; the copy is
// freed by the image's last copy, in whatever thread drops it.
QImage imageFromMat(const cv::Mat &frame);
// An RGB888 image over the pixels of an 8-bit RGB frame, which it holds
// until its last copy is gone: no copy is made.
QImage imageOverRgb(const cv::Mat &rgb);
// Cleanup function of the images made by imageFromMat: info is the heap
// cv::Mat holding the pixels.
void releaseMatBuffer(void *info);
// Grey frames as grey, everything bgrFrame takes in colour; a null pixmap
// for what it does not take.
QPixmap pixmapFromMat(const cv::Mat &frame);
// The frame in the engine's own form, 8-bit BGR (itself when it has it):
// grey and BGRA frames converted, 16-bit samples scaled down. Empty for a
// frame that has no such form: two channels, other sample types.
cv::Mat bgrFrame(const cv::Mat &frame);

#endif
