#include "capturethread.h"

#include "camerafactory.h"
#include "devicefinder.h"
#include "enginetypes.h"
#include "framedecoder.h"
#include "framequeue.h"
#include "waitcursor.h"

#include <QDebug>
#include <QMutexLocker>
#include <QString>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

int mjpgFourcc = cv::VideoWriter::fourcc('M', 'J', 'P', 'G');

CaptureThread::CaptureThread(FrameQueue *queue, int deviceIndex, int width, int height, int vid,
                             int pid)
    : frameQueue(queue), camera(createCamera()), width(width), height(height),
      deviceIndex(deviceIndex), vid(vid), pid(pid)
{
    // The thread's name in top and a debugger, within Linux's 15 characters.
    setObjectName(QStringLiteral("CaptureThread"));
    {
        // For the time the camera takes to open.
        const WaitCursor cursor;
        if (openAtSize(width, height))
            ++opening;
        publishCamera();
    }
    qDebug().nospace() << "device #" << deviceIndex;
}

CaptureThread::~CaptureThread() = default;

void CaptureThread::run()
{
    try {
        for (;;) {
            if (takeStopRequest()) {
                qDebug() << "Stopping capture thread...";
                return;
            }
            cv::Mat frame;
            FrameTiming timing;
            FrameForm form;
            {
                QMutexLocker locker(&cameraMutex);
                camera->read(frame);
                if (!frame.empty()) {
                    timing = readTiming();
                    form = readForm(frame);
                }
            }
            if (!frame.empty()) {
                deliveredSize = form.size;
                frameQueue->push(frame, timing, form);
            } else {
                readFailed();
            }
        }
    } catch (...) {
        return;
    }
}

void CaptureThread::readFailed()
{
    qDebug() << "can not update frames";
    {
        QMutexLocker locker(&cameraMutex);
        camera->release();
        publishCamera();
    }
    QThread::msleep(200);
    qDebug().nospace() << "reopen device #" << deviceIndex;
    if (findCameraByVidPid(vid, pid, &deviceIndex, &vid, &pid)) {
        // Back at the size it delivered, so that a recording goes on in its
        // file; a camera that refuses it now gives its own.
        const cv::Size size = deliveredSize.empty() ? cv::Size(width, height) : deliveredSize;
        QMutexLocker locker(&cameraMutex);
        if (openAtSize(size.width, size.height))
            ++opening;
        publishCamera();
    }
}

bool CaptureThread::openAtSize(int width, int height)
{
    if (!camera->open(deviceIndex, cameraApi))
        return false;
    askForSize(width, height);
    camera->set(cv::CAP_PROP_FOURCC, mjpgFourcc);
    settleConversion();
    return true;
}

// The camera's own bytes where the engine decodes them: OpenCV's back end
// would decode every Motion-JPEG frame otherwise, which costs this thread
// more than all the rest of a recording does. Any other format would come
// as its raw buffer, which the engine cannot tell from pixels. The format is
// the one read back: a camera without Motion-JPEG, at the size or at all,
// gives another.
void CaptureThread::settleConversion()
{
    const bool cameraBytes = decodedByEngine(cameraProperty(cv::CAP_PROP_FOURCC));
    camera->set(cv::CAP_PROP_CONVERT_RGB, cameraBytes ? 0 : 1);
}

bool CaptureThread::takeStopRequest()
{
    QMutexLocker locker(&stopMutex);
    if (!stopped)
        return false;
    stopped = false;
    return true;
}

bool CaptureThread::stopPending()
{
    QMutexLocker locker(&stopMutex);
    return stopped;
}

void CaptureThread::requestStop()
{
    QMutexLocker locker(&stopMutex);
    stopped = true;
}

void CaptureThread::changeResolution(int width, int height)
{
    try {
        const bool wasRunning = isRunning();
        if (wasRunning) {
            requestStop();
            while (stopPending() && !isFinished())
                QThread::msleep(100);
            wait();
            frameQueue->clear();
        }
        // Until a frame of the new size is read, a reopen asks for that size.
        deliveredSize = cv::Size();
        QMutexLocker locker(&cameraMutex);
        if (camera->isOpened()) {
            frameQueue->clear();
            askForSize(width, height);
            settleConversion();
            QThread::msleep(100);
            cv::Mat test;
            camera->read(test);
            const cv::Size tested = test.empty() ? cv::Size() : readForm(test).size;
            if (tested != cv::Size(width, height)) {
                qDebug() << "reopen camera!";
                camera->release();
                openAtSize(width, height);
            }
        } else {
            openAtSize(width, height);
            QThread::msleep(100);
        }
        this->width = width;
        this->height = height;
        ++opening;
        publishCamera();
        locker.unlock();
        if (wasRunning)
            start(QThread::InheritPriority);
    } catch (...) {
        // The camera may have been left at another size, or closed.
        QMutexLocker locker(&cameraMutex);
        publishCamera();
        return;
    }
}

void CaptureThread::askForSize(int width, int height)
{
    camera->set(cv::CAP_PROP_FRAME_WIDTH, width);
    camera->set(cv::CAP_PROP_FRAME_HEIGHT, height);
}

// V4L2 gives each buffer's driver time; a back end that gives none, or
// cannot tell, leaves the frame to be timed as it arrives.
FrameTiming CaptureThread::readTiming()
{
    FrameTiming timing;
    timing.opening = opening;
    try {
        timing.cameraMsecs = camera->get(cv::CAP_PROP_POS_MSEC);
    } catch (const cv::Exception &) {
        timing.cameraMsecs = 0;
    }
    return timing;
}

// The form is told by the camera's format, which the back end keeps for the
// frames it hands out, and by the frame's own shape.
FrameForm CaptureThread::readForm(const cv::Mat &frame)
{
    const cv::Size size(cameraProperty(cv::CAP_PROP_FRAME_WIDTH),
                        cameraProperty(cv::CAP_PROP_FRAME_HEIGHT));
    return frameForm(frame, cameraProperty(cv::CAP_PROP_FOURCC), size);
}

void CaptureThread::closeCamera()
{
    QMutexLocker locker(&cameraMutex);
    if (!camera->isOpened())
        return;
    camera->release();
    publishCamera();
    if (!camera->isOpened())
        qDebug() << "Camera successfully disconnected.";
    else
        qDebug() << "ERROR: Camera could not be disconnected.";
}

bool CaptureThread::grabStill(const QString &path)
{
    try {
        cv::Mat frame;
        FrameForm form;
        {
            QMutexLocker locker(&cameraMutex);
            if (camera->isOpened() && camera->read(frame) && !frame.empty())
                form = readForm(frame);
        }
        if (frame.empty())
            return false;
        const cv::Mat bgr = FrameDecoder().pixels(frame, form, FrameDecoder::Bgr);
        return !bgr.empty() && cv::imwrite(path.toLocal8Bit().toStdString(), bgr);
    } catch (const cv::Exception &) {
        return false;
    }
}

bool CaptureThread::isCameraOpen() const
{
    QMutexLocker locker(&stateMutex);
    return publishedOpen;
}

int CaptureThread::frameWidth() const
{
    QMutexLocker locker(&stateMutex);
    return publishedSize.width();
}

int CaptureThread::frameHeight() const
{
    QMutexLocker locker(&stateMutex);
    return publishedSize.height();
}

void CaptureThread::publishCamera()
{
    const bool open = camera->isOpened();
    const QSize size(cameraProperty(cv::CAP_PROP_FRAME_WIDTH),
                     cameraProperty(cv::CAP_PROP_FRAME_HEIGHT));
    QMutexLocker locker(&stateMutex);
    publishedOpen = open;
    publishedSize = size;
}

int CaptureThread::cameraProperty(int property)
{
    try {
        if (!camera->isOpened())
            return 0;
        return static_cast<int>(camera->get(property));
    } catch (const cv::Exception &) {
        // A driver that cannot tell is a camera that delivers nothing known.
        return 0;
    }
}
