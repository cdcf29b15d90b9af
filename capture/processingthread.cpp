#include "processingthread.h"

#include "frameconversion.h"
#include "framequeue.h"

#include <QDateTime>
#include <QDebug>
#include <QMutexLocker>
#include <exception>
#include <opencv2/imgproc.hpp>
#include <utility>

ProcessingThread::ProcessingThread(FrameQueue *queue, int width, int height)
    : frameQueue(queue), width(width), height(height)
{
    frameClock.start();
}

ProcessingThread::~ProcessingThread() = default;

void ProcessingThread::run()
{
    for (;;) {
        if (takeStopRequest()) {
            qDebug() << "Stopping processing thread...";
            return;
        }
        FrameTiming timing;
        const cv::Mat next = frameQueue->pop(&timing);
        if (next.empty()) {
            // Give the core back while the camera has nothing for us.
            QThread::msleep(1);
            continue;
        }
        QElapsedTimer turn;
        turn.start();
        try {
            processFrame(next, timing);
        } catch (const std::exception &error) {
            // One bad frame (or a writer that fails on it) ends nothing.
            qDebug() << "can not process frame:" << error.what();
        }
        // Counted from the start of the turn, so that the pause still gives
        // the processor back between frames but leaves a 30 fps camera
        // time for the turn's work.
        const qint64 rest = 30 - turn.elapsed();
        if (rest > 0)
            QThread::msleep(static_cast<unsigned long>(rest));
    }
}

void ProcessingThread::processFrame(const cv::Mat &next, const FrameTiming &timing)
{
    QMutexLocker locker(&processingMutex);
    const cv::Mat bgr = bgrFrame(next);
    if (bgr.empty()) {
        dropFrame(next.type());
        return;
    }
    droppedType = -1;
    width = bgr.cols;
    height = bgr.rows;
    currentFrame = bgr;
    const qint64 received = frameClock.elapsed();
    frameMsecs = recordingClock.frameAt(received, timing);
    measureFrameRate(received, timing);
    if (processingFlags.dateTimeOn)
        stampDateTime();
    frame = imageFromMat(currentFrame);
    emit newFrame(frame);
    recordFrame();
}

// Said once for a run of such frames, not for every one of them.
void ProcessingThread::dropFrame(int type)
{
    if (type == droppedType)
        return;
    droppedType = type;
    qDebug().noquote() << "can not show frames of type" << QString::fromStdString(cv::typeToString(type));
}

void ProcessingThread::stampDateTime()
{
    const QByteArray text =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toLatin1();
    cv::putText(currentFrame, text.constData(), cv::Point(0, 20), cv::FONT_HERSHEY_SIMPLEX, 0.5,
                cv::Scalar(0, 0, 255), 1, cv::LINE_8, false);
}

void ProcessingThread::measureFrameRate(qint64 receivedMsecs, const FrameTiming &timing)
{
    if (timing.opening != cameraOpening) {
        cameraOpening = timing.opening;
        frameRate.cameraOpened();
    }
    frameRate.frameAt(receivedMsecs, timing.cameraMsecs);
    measuredFps = frameRate.framesPerSecond();
}

void ProcessingThread::recordFrame()
{
    if (aviPending)
        openAvi();
    if (!aviWriter.isOpened())
        return;
    // A file has one frame size: a frame of another size (the capture size
    // changed, or the camera came back with another one) ends the file.
    if (currentFrame.size() != aviFrameSize) {
        closeAvi();
        return;
    }
    aviWriter.write(currentFrame, frameMsecs);
    if (!recording || aviWriter.hasFailed())
        closeAvi();
}

void ProcessingThread::openAvi()
{
    aviPending = false;
    const QString name = std::exchange(pendingAviName, QString());
    const double fps = recordingFrameRate(pendingFps);
    if (!aviWriter.open(name, fps, currentFrame.size())) {
        // Reported as a recording that ended at once and left no file, so
        // that nobody waits for it or lists it.
        aviWriter.release();
        recording = false;
        qDebug() << "can not open video file" << name;
        emit captureStatus(name, 1);
        reportEnd(FileEnd{name, QString(), aviWriter.errorString()});
        return;
    }
    aviFileName = name;
    aviFrameSize = currentFrame.size();
    emit captureStatus(aviFileName, 1);
}

ProcessingThread::FileEnd ProcessingThread::releaseAvi()
{
    aviWriter.release();
    if (aviWriter.framesLost() > 0)
        qDebug() << "lost" << aviWriter.framesLost() << "frames of" << aviFileName;
    if (aviWriter.framesLate() > 0)
        qDebug() << "dropped" << aviWriter.framesLate() << "frames of" << aviFileName
                 << "more than one place after their time";
    recording = false;
    return FileEnd{aviFileName, aviWriter.filePath(), aviWriter.errorString()};
}

void ProcessingThread::reportEnd(const FileEnd &end)
{
    if (!end.failure.isEmpty())
        emit recordingFailed(end.name, end.failure, end.keptAs);
    else if (end.keptAs != end.name)
        emit recordingFileMoved(end.name, end.keptAs);
    emit captureStatus(end.keptAs, 0);
}

void ProcessingThread::closeAvi()
{
    reportEnd(releaseAvi());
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

void ProcessingThread::finishRecording()
{
    QMutexLocker locker(&processingMutex);
    aviPending = false;
    pendingAviName.clear();
    if (aviWriter.isOpened())
        closeAvi();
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

double ProcessingThread::recordingFrameRate(int measure)
{
    if (measure >= 1 && measure <= 60)
        return measure;
    if (width <= 0) {
        width = 640;
        if (measure <= 0)
            return 30.0;
    }
    if (measure > 60 && measure <= 80)
        return measure;
    return 19200.0 / width;
}

void ProcessingThread::startAvi(const QString &fname)
{
    bool replaced = false;
    FileEnd replacedEnd;
    {
        QMutexLocker locker(&processingMutex);
        // The file being written ends here, reported as any other end, so
        // that it is listed like every file recorded.
        if (aviWriter.isOpened()) {
            replacedEnd = releaseAvi();
            replaced = true;
        }
        aviPending = true;
        pendingAviName = fname;
        pendingFps = measuredFps;
        recording = true;
    }
    if (replaced)
        reportEnd(replacedEnd);
}
