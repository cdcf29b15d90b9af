#ifndef FRAMEFORM_H
#define FRAMEFORM_H

#include <opencv2/core.hpp>

// The form a frame came from the camera in: OpenCV's V4L2 back end, told
// not to convert, hands out a Motion-JPEG frame as its bytes (one row of
// CV_8UC1 starting FF D8) and a YUYV frame packed (CV_8UC2, two bytes a
// pixel); another back end, or another pixel format, gives BGR pixels.
struct FrameForm
{
    enum Kind { Pixels, Jpeg, Yuyv };

    Kind kind = Pixels;
    // The size of the camera's format: a Motion-JPEG picture of another
    // size is not one of its frames.
    cv::Size size;
};

// What a frame read from a camera whose format is `fourcc` at `size` holds.
FrameForm frameForm(const cv::Mat &frame, int fourcc, const cv::Size &size);
// Whether frames of the camera format `fourcc` are decoded by the engine,
// and so best taken as the camera's bytes: of any other format the back end
// hands out its raw buffer, which only the back end's conversion makes pixels.
bool decodedByEngine(int fourcc);

#endif
