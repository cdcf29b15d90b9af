#ifndef FRAMEDECODER_H
#define FRAMEDECODER_H

#include "frameform.h"
#include "jpegdecoder.h"

#include <opencv2/core.hpp>

// Turns a frame as the camera gave it into 8-bit three-channel pixels, only
// when someone needs them: a Motion-JPEG frame decoded by JpegDecoder, YUYV
// converted, pixels taken as they are. Used from one thread at a time.
class FrameDecoder
{
public:
    enum Order { Bgr, Rgb };

    // Pixels of their own (they share none with the frame, but for pixel
    // frames in BGR asked for in BGR, which are the frame itself). Empty for
    // a frame that does not decode to the form's size: a picture the decoder
    // fills in where its data is damaged still does.
    cv::Mat pixels(const cv::Mat &frame, const FrameForm &form, Order order);

private:
    JpegDecoder jpeg;
};

#endif
