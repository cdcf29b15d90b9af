#include "controller.h"

#include "capturethread.h"
#include "framequeue.h"
#include "processingthread.h"

#include <QDebug>

Controller::Controller(int deviceIndex, int capacity, int width, int height, int vid, int pid)
    : frameQueue(std::make_unique<FrameQueue>(capacity)), capacity(capacity)
{
    auto capture = std::make_unique<CaptureThread>(frameQueue.get(), deviceIndex, width, height,
                                                   vid, pid);
    const int realWidth = capture->frameWidth();
    const int realHeight = capture->frameHeight();
    qDebug().nospace() << "width=" << realWidth << ",height=" << realHeight;
    processingThread = new ProcessingThread(frameQueue.get(), realWidth, realHeight);
    captureThread = capture.release();
}

Controller::~Controller() = default;

void Controller::shutDownCaptureThread()
{
    qDebug() << "About to stop capture thread...";
    captureThread->requestStop();
    // With nobody taking frames any more, a full queue would keep the loop
    // waiting in its push for ever.
    if (frameQueue->size() == capacity)
        frameQueue->pop();
    captureThread->wait();
    qDebug() << "Capture thread successfully stopped.";
}

void Controller::shutDownProcessingThread()
{
    qDebug() << "About to stop processing thread...";
    processingThread->requestStop();
    processingThread->wait();
    qDebug() << "Processing thread successfully stopped.";
}

void Controller::clearFrameQueue()
{
    frameQueue->clear();
}

void Controller::releaseCamera()
{
    captureThread->closeCamera();
}

void Controller::destroyCaptureThread()
{
    delete captureThread;
    captureThread = nullptr;
}

void Controller::destroyProcessingThread()
{
    delete processingThread;
    processingThread = nullptr;
}

int Controller::captureWidth()
{
    return captureThread->frameWidth();
}

int Controller::captureHeight()
{
    return captureThread->frameHeight();
}
