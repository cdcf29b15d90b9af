#include "controller.h"

#include "capturethread.h"
#include "framequeue.h"
#include "processingthread.h"

#include <QDebug>

Controller::Controller(int deviceIndex, int capacity, int width, int height, int vid, int pid)
    : frameQueue(std::make_unique<FrameQueue>(capacity)),
      capture(std::make_unique<CaptureThread>(frameQueue.get(), deviceIndex, width, height, vid,
                                              pid)),
      capacity(frameQueue->capacity())
{
    const int realWidth = capture->frameWidth();
    const int realHeight = capture->frameHeight();
    qDebug().nospace() << "width=" << realWidth << ",height=" << realHeight;
    processing = std::make_unique<ProcessingThread>(frameQueue.get(), realWidth, realHeight);
}

Controller::~Controller()
{
    shutDown();
}

void Controller::start()
{
    // Below the others, but not Linux's idle class, which Qt maps the idle
    // priority to: a thread there gets almost no time on a busy machine, and
    // every frame it does not read in time is lost.
    capture->start(QThread::LowestPriority);
    processing->start(QThread::InheritPriority);
}

void Controller::shutDown()
{
    if (processing) {
        // Frames on their way are no longer wanted by anyone; the end of a
        // recording still is, so that its file gets listed.
        QObject::disconnect(processing.get(), &ProcessingThread::newFrame, nullptr, nullptr);
        if (processing->isRunning())
            shutDownProcessingThread();
        processing->finishRecording();
        processing->disconnect();
    }
    if (capture && capture->isRunning())
        shutDownCaptureThread();
    clearFrameQueue();
    // Threads that never started (their camera did not open) are as idle as
    // finished ones, so they are freed too.
    if (capture && capture->isCameraOpen())
        releaseCamera();
    destroyProcessingThread();
    destroyCaptureThread();
}

void Controller::shutDownCaptureThread()
{
    if (!capture)
        return;
    qDebug() << "About to stop capture thread...";
    capture->requestStop();
    // With nobody taking frames any more, a full queue would keep the loop
    // waiting in its push for ever.
    if (frameQueue->size() == capacity)
        frameQueue->pop();
    capture->wait();
    qDebug() << "Capture thread successfully stopped.";
}

void Controller::shutDownProcessingThread()
{
    if (!processing)
        return;
    qDebug() << "About to stop processing thread...";
    processing->requestStop();
    processing->wait();
    qDebug() << "Processing thread successfully stopped.";
}

void Controller::clearFrameQueue()
{
    frameQueue->clear();
}

void Controller::releaseCamera()
{
    if (capture)
        capture->closeCamera();
}

void Controller::destroyCaptureThread()
{
    capture.reset();
}

void Controller::destroyProcessingThread()
{
    processing.reset();
}

int Controller::captureWidth()
{
    return capture ? capture->frameWidth() : 0;
}

int Controller::captureHeight()
{
    return capture ? capture->frameHeight() : 0;
}
