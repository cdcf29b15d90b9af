#include "processingthread.h"

#include "frameconversion.h"
#include "framequeue.h"

#include <QDateTime>
#include <QDebug>
#include <QMutexLocker>
#include <opencv2/imgproc.hpp>

namespace {

constexpr int fpsBlock = 16;

} // namespace

ProcessingThread::ProcessingThread(FrameQueue *queue, int width, int height)
    : frameQueue(queue), width(width), height(height)
{
}

ProcessingThread::~ProcessingThread() = default;

void ProcessingThread::run()
{
    for (;;) {
        if (takeStopRequest()) {
            qDebug() << "Stopping processing thread...";
            return;
        }
        const cv::Mat next = frameQueue->pop();
        if (next.empty()) {
            // Give the core back while the camera has nothing for us.
            QThread::msleep(1);
            continue;
        }
        processFrame(next);
        QThread::msleep(30);
    }
}

void ProcessingThread::processFrame(const cv::Mat &next)
{
    QMutexLocker locker(&processingMutex);
    width = next.cols;
    height = next.rows;
    currentFrame = next;
    const int elapsed = restartFrameTimer();
    if (processingFlags.dateTimeOn)
        stampDateTime();
    frame = imageFromMat(currentFrame);
    measureFrameRate(elapsed);
    emit newFrame(frame);
    recordFrame();
}

int ProcessingThread::restartFrameTimer()
{
    if (!frameTimer.isValid()) {
        frameTimer.start();
        return 0;
    }
    return static_cast<int>(frameTimer.restart());
}

void ProcessingThread::stampDateTime()
{
    const QByteArray text =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toLatin1();
    cv::putText(currentFrame, text.constData(), cv::Point(0, 20), cv::FONT_HERSHEY_SIMPLEX, 0.5,
                cv::Scalar(0, 0, 255), 1, cv::LINE_8, false);
}

void ProcessingThread::measureFrameRate(int elapsed)
{
    if (elapsed > 0) {
        fpsSamples.enqueue(1000 / elapsed);
        ++fpsSampleCount;
    }
    if (fpsSamples.size() > fpsBlock)
        fpsSamples.dequeue();
    if (fpsSamples.size() == fpsBlock && fpsSampleCount == fpsBlock) {
        while (!fpsSamples.isEmpty())
            fpsSum += fpsSamples.dequeue();
        measuredFps = fpsSum / fpsBlock;
        fpsSum = 0;
        fpsSampleCount = 0;
    }
}

void ProcessingThread::recordFrame()
{
    if (!aviWriter.isOpened())
        return;
    // A file has one frame size: a frame of another size (the capture size
    // changed, or the camera came back with another one) ends the file.
    if (currentFrame.size() != aviFrameSize) {
        closeAvi();
        return;
    }
    aviWriter.write(currentFrame);
    if (!recording)
        closeAvi();
}

void ProcessingThread::closeAvi()
{
    aviWriter.release();
    recording = false;
    emit captureStatus(aviFileName, 0);
}

bool ProcessingThread::takeStopRequest()
{
    QMutexLocker locker(&stopMutex);
    if (!stopped)
        return false;
    stopped = false;
    return true;
}

void ProcessingThread::requestStop()
{
    QMutexLocker locker(&stopMutex);
    stopped = true;
}

void ProcessingThread::endRecording()
{
    QMutexLocker locker(&processingMutex);
    recording = false;
}

void ProcessingThread::stopAvi()
{
    endRecording();
}

int ProcessingThread::averageFps() const
{
    return measuredFps;
}

void ProcessingThread::updateProcessingFlags(const ProcessingFlags &flags)
{
    QMutexLocker locker(&processingMutex);
    processingFlags = flags;
}

void ProcessingThread::updateProcessingSettings(const ProcessingSettings &)
{
}

void ProcessingThread::updateTaskData(const TaskData &taskData)
{
    QMutexLocker locker(&processingMutex);
    const QRect &rect = taskData.rect;
    taskRect = cv::Rect(rect.left(), rect.top(), rect.width(), rect.height());
    taskFlag1 = taskData.flag1;
    taskFlag2 = taskData.flag2;
}

double ProcessingThread::recordingFrameRate()
{
    const int fps = measuredFps;
    if (fps >= 1 && fps <= 60)
        return fps;
    if (width <= 0) {
        width = 640;
        if (fps <= 0)
            return 30.0;
    }
    if (fps > 60 && fps <= 80)
        return fps;
    return 19200.0 / width;
}

void ProcessingThread::startAvi(const QString &fname)
{
    QMutexLocker locker(&processingMutex);
    if (aviWriter.isOpened())
        aviWriter.release();
    const double fps = recordingFrameRate();
    bool opened = false;
    try {
        opened = aviWriter.open(fname.toLocal8Bit().toStdString(),
                                cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), fps,
                                cv::Size(width, height), true);
    } catch (const cv::Exception &) {
        opened = false;
    }
    if (!opened) {
        // Reported as a recording that ended at once and left no file, so
        // that nobody waits for it or lists it.
        recording = false;
        locker.unlock();
        qDebug() << "can not open video file" << fname;
        emit captureStatus(fname, 1);
        emit captureStatus(QString(), 0);
        return;
    }
    aviFileName = fname;
    aviFrameSize = cv::Size(width, height);
    recording = true;
    const QString name = aviFileName;
    locker.unlock();
    emit captureStatus(name, 1);
}
