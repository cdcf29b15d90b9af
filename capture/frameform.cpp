/*
 * Classifies a camera frame by its fourcc and shape. Motion-JPEG counts only as one row of bytes,
 * and YUYV only as two-channel pixels at the format's size; anything else is pixels at the frame's
 * own size.
 */
#include "frameform.h"

namespace {

// As cv::VideoWriter::fourcc makes them, known before any code runs.
constexpr int fourccOf(char a, char b, char c, char d)
{
    // Low byte first; masking with 255 keeps a negative char's sign bits out of the higher bytes.
    return (a & 255) | (b & 255) << 8 | (c & 255) << 16 | (d & 255) << 24;
}

constexpr int mjpg = fourccOf('M', 'J', 'P', 'G');
constexpr int jpeg = fourccOf('J', 'P', 'E', 'G');
constexpr int yuyv = fourccOf('Y', 'U', 'Y', 'V');

} // namespace

FrameForm frameForm(const cv::Mat &frame, int fourcc, const cv::Size &size)
{
    FrameForm form;
    form.size = size;
    if ((fourcc == mjpg || fourcc == jpeg) && frame.rows == 1 && frame.type() == CV_8UC1)
        form.kind = FrameForm::Jpeg;
    else if (fourcc == yuyv && frame.type() == CV_8UC2 && frame.size() == size)
        form.kind = FrameForm::Yuyv;
    else
        form.size = frame.size();
    return form;
}

bool decodedByEngine(int fourcc)
{
    return fourcc == mjpg || fourcc == jpeg || fourcc == yuyv;
}
