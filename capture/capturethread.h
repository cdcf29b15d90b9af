#ifndef CAPTURETHREAD_H
#define CAPTURETHREAD_H

#include "frameform.h"
#include "frametiming.h"

#include <QMutex>
#include <QSize>
#include <QThread>
#include <memory>
#include <opencv2/core/types.hpp>

namespace cv {
class VideoCapture;
}
class FrameQueue;
class QString;

// Owns the camera: reads frame after frame into the queue and finds the
// camera again by its USB IDs when a read fails.
class CaptureThread : public QThread
{
    Q_OBJECT

public:
    // Opens the camera and asks it for the size and Motion-JPEG.
    CaptureThread(FrameQueue *queue, int deviceIndex, int width, int height, int vid, int pid);
    ~CaptureThread() override;

    void requestStop();
    // Stops a running loop, switches the camera to the size (reopening it
    // when it delivers another one) and restarts the loop.
    void changeResolution(int width, int height);
    void closeCamera();
    // Writes the camera's next frame to path, in the format its suffix names,
    // between two reads of a running loop; false when nothing was written.
    bool grabStill(const QString &path);
    // The camera as it was when last opened, resized or closed; these answer
    // at once, never waiting for a frame to be read. The size is what the
    // camera delivers, 0 when it is closed.
    bool isCameraOpen() const;
    int frameWidth() const;
    int frameHeight() const;

protected:
    void run() override;

private:
    bool takeStopRequest();
    bool stopPending();
    void readFailed();
    // Opens the camera at deviceIndex, asks it for the size and Motion-JPEG,
    // and settles conversion by the format it then has.
    bool openAtSize(int width, int height);
    void askForSize(int width, int height);
    // Frames of the camera's current format come as its bytes or as pixels.
    void settleConversion();
    // The timing of the frame just read.
    FrameTiming readTiming();
    FrameForm readForm(const cv::Mat &frame);
    int cameraProperty(int property);
    // Tells the queries what the camera now is; with cameraMutex held, or
    // while the loop does not run.
    void publishCamera();

    FrameQueue *const frameQueue;
    std::unique_ptr<cv::VideoCapture> camera;
    QMutex stopMutex;
    bool stopped = false;
    int width = 0;
    int height = 0;
    int deviceIndex = -1;
    int vid = 0;
    int pid = 0;
    // The size of the last frame read (its format's), written by the loop
    // (and by a size change while the loop is stopped).
    cv::Size deliveredSize;
    // Counts the openings and size changes of the camera: the frames of each
    // are timed by a clock, and come at a pace, of their own.
    int opening = 0;
    QMutex cameraMutex;
    // Guards only the published state, so that no query waits for the
    // camera: the loop holds cameraMutex across each blocking read.
    mutable QMutex stateMutex;
    bool publishedOpen = false;
    QSize publishedSize;
};

#endif
