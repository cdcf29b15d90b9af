#include "frameform.h"

#include <opencv2/videoio.hpp>

FrameForm frameForm(const cv::Mat &frame, int fourcc, const cv::Size &size)
{
    static const int mjpg = cv::VideoWriter::fourcc('M', 'J', 'P', 'G');
    static const int jpeg = cv::VideoWriter::fourcc('J', 'P', 'E', 'G');
    static const int yuyv = cv::VideoWriter::fourcc('Y', 'U', 'Y', 'V');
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
