#include "capturethread.h"

#include "camerafactory.h"
#include "devicefinder.h"
#include "enginetypes.h"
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
    {
        // For the time the camera takes to open.
        const WaitCursor cursor;
        openAtSize(width, height);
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
            {
                QMutexLocker locker(&cameraMutex);
                camera->read(frame);
                if (!frame.empty())
                    timing = readTiming();
            }
            if (!frame.empty()) {
                deliveredSize = frame.size();
                frameQueue->push(frame, timing);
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
        openAtSize(size.width, size.height);
        publishCamera();
    }
}

bool CaptureThread::openAtSize(int width, int height)
{
    if (!camera->open(deviceIndex, cameraApi))
        return false;
    ++opening;
    camera->set(cv::CAP_PROP_FRAME_WIDTH, width);
    camera->set(cv::CAP_PROP_FRAME_HEIGHT, height);
    camera->set(cv::CAP_PROP_FOURCC, mjpgFourcc);
    return true;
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
            QThread::msleep(100);
            cv::Mat test;
            camera->read(test);
            if (test.cols != this->width || test.rows != this->height) {
                qDebug() << "reopen camera!";
                camera->release();
                camera->open(deviceIndex, cameraApi);
                askForSize(width, height);
            }
        } else {
            camera->open(deviceIndex, cameraApi);
            askForSize(width, height);
            QThread::msleep(100);
        }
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
    this->width = width;
    this->height = height;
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
        {
            QMutexLocker locker(&cameraMutex);
            if (camera->isOpened())
                camera->read(frame);
        }
        return !frame.empty() && cv::imwrite(path.toLocal8Bit().toStdString(), frame);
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
