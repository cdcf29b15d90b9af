#include "processingthread.h"

#include "capturelog.h"
#include "frameconversion.h"
#include "framequeue.h"
#include "latestframe.h"
#include "recordinglog.h"

#include <QDateTime>
#include <QDebug>
#include <QMutexLocker>
#include <ctime>
#include <exception>
#include <opencv2/imgproc.hpp>
#include <utility>

ProcessingThread::ProcessingThread(FrameQueue *queue, int width, int height)
    : frameQueue(queue), width(width), height(height)
{
    // The thread's name in top and a debugger, within Linux's 15 characters.
    setObjectName(QStringLiteral("ProcessingLoop"));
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
        FrameForm form;
        const cv::Mat next = frameQueue->pop(&timing, &form);
        framesBehind = frameQueue->size();
        if (next.empty()) {
            // Asleep until the camera has a frame for us, waking now and
            // then for a stop request.
            frameQueue->waitForFrame(stopCheckMsecs);
            continue;
        }
        QElapsedTimer turn;
        turn.start();
        try {
            processFrame(next, timing, form);
        } catch (const std::exception &error) {
            // One bad frame (or a writer that fails on it) ends nothing.
            qCWarning(captureLog) << "can not process frame:" << error.what();
        }
        // Counted from the start of the turn, so that the pause still gives
        // the processor back between frames but leaves a 30 fps camera
        // time for the turn's work.
        const qint64 rest = pauseMsecs - turn.elapsed();
        if (rest > 0)
            QThread::msleep(static_cast<unsigned long>(rest));
    }
}

void ProcessingThread::processFrame(const cv::Mat &next, const FrameTiming &timing,
                                    const FrameForm &form)
{
    QMutexLocker locker(&processingMutex);
    // What the frame is known to be without decoding it.
    JpegFrameLayout layout;
    cv::Mat bgr;
    if (form.kind == FrameForm::Jpeg) {
        layout = jpegFrameLayout(next.ptr(), next.total() * next.elemSize());
        if (!layout.isWhole() || layout.size != form.size) {
            dropDamagedFrame();
            return;
        }
    } else if (form.kind == FrameForm::Pixels) {
        bgr = bgrFrame(next);
        if (bgr.empty()) {
            dropFrame(next.type());
            return;
        }
    }
    // As the turn begins, before the work on its pixels.
    FrameTiming received = timing;
    received.receivedMsecs = frameClock.elapsed();
    const cv::Size size = form.kind == FrameForm::Jpeg ? layout.size
                          : form.kind == FrameForm::Yuyv ? form.size
                                                         : bgr.size();
    const bool stamped = processingFlags.dateTimeOn;
    const bool filePixels = (aviPending || aviWriter.isOpened())
                            && (stamped || form.kind != FrameForm::Jpeg);
    // The frame a file starts with is shown, so that the window shows a
    // picture of the file when it hears that it started.
    const bool viewPixels = viewWantsFrame() || aviPending;
    currentFrame = cv::Mat();
    if (filePixels || viewPixels) {
        const qint64 makingFrom = threadCpuMsecs();
        // Pixels for the file are BGR, as its encoder takes them; for the
        // screen alone RGB, as its image holds them.
        const FrameDecoder::Order order = filePixels ? FrameDecoder::Bgr : FrameDecoder::Rgb;
        cv::Mat pixels = bgr.empty() ? decoder.pixels(next, form, order)
                         : order == FrameDecoder::Bgr ? bgr
                                                      : decoder.pixels(bgr, form, order);
        if (pixels.empty()) {
            dropDamagedFrame();
            return;
        }
        if (stamped)
            stampDateTime(pixels, order == FrameDecoder::Rgb);
        if (filePixels)
            currentFrame = pixels;
        if (viewPixels) {
            frame = order == FrameDecoder::Rgb ? imageOverRgb(pixels) : imageFromMat(pixels);
            viewMsecs = threadCpuMsecs() - makingFrom;
            lastView.start();
        }
    }
    droppedType = -1;
    damagedRun = false;
    width = size.width;
    height = size.height;
    frameSize = size;
    frameMsecs = recordingClock.frameAt(received);
    measureFrameRate(received);
    if (viewPixels)
        emit newFrame(frame);
    recordFrame(next, layout);
}

// The screen gets a frame when it has taken the one before, and only while
// making it costs the file nothing: when the loop is not behind the camera,
// or making the last one took the processor for less than half a turn's
// pause. Behind, it still gets one a second, which also tells what one
// costs now.
bool ProcessingThread::viewWantsFrame()
{
    if (!liveView)
        return true;
    if (liveView->isWaiting())
        return false;
    return framesBehind == 0 || viewMsecs < pauseMsecs / 2 || !lastView.isValid()
           || lastView.elapsed() >= slowViewMsecs;
}

// Of this thread alone, however busy the machine: the cost of the work, not
// the wait for the processor.
qint64 ProcessingThread::threadCpuMsecs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void ProcessingThread::setLiveView(const LatestFrame *view)
{
    QMutexLocker locker(&processingMutex);
    liveView = view;
}

// Said once for a run of such frames: each one's place in a file shows the
// picture before it, as a lost frame's does.
void ProcessingThread::dropDamagedFrame()
{
    if (std::exchange(damagedRun, true))
        return;
    qCWarning(captureLog) << "can not decode frame";
}

// Said once for a run of such frames, not for every one of them.
void ProcessingThread::dropFrame(int type)
{
    if (type == droppedType)
        return;
    droppedType = type;
    qCWarning(captureLog).noquote()
        << "can not show frames of type" << QString::fromStdString(cv::typeToString(type));
}

void ProcessingThread::stampDateTime(cv::Mat &pixels, bool rgb)
{
    const QByteArray text =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toLatin1();
    const cv::Scalar red = rgb ? cv::Scalar(255, 0, 0) : cv::Scalar(0, 0, 255);
    cv::putText(pixels, text.constData(), cv::Point(0, 20), cv::FONT_HERSHEY_SIMPLEX, 0.5, red, 1,
                cv::LINE_8, false);
}

void ProcessingThread::measureFrameRate(const FrameTiming &timing)
{
    if (timing.opening != cameraOpening) {
        cameraOpening = timing.opening;
        frameRate.cameraOpened();
    }
    frameRate.frameAt(timing);
    measuredFps = frameRate.framesPerSecond();
}

// The camera's own picture where nothing is drawn on it, else the pixels.
void ProcessingThread::recordFrame(const cv::Mat &next, const JpegFrameLayout &layout)
{
    if (aviPending)
        openAvi();
    if (!aviWriter.isOpened())
        return;
    // A file has one frame size: a frame of another size (the capture size
    // changed, or the camera came back with another one) ends the file.
    if (frameSize != aviFrameSize) {
        closeAvi();
        return;
    }
    if (currentFrame.empty())
        aviWriter.writeJpeg(next, layout, frameMsecs);
    else
        aviWriter.write(currentFrame, frameMsecs);
    if (!recording || aviWriter.hasFailed())
        closeAvi();
}

void ProcessingThread::openAvi()
{
    aviPending = false;
    const QString name = std::exchange(pendingAviName, QString());
    const double fps = recordingFrameRate(pendingFps);
    if (!aviWriter.open(name, fps, frameSize)) {
        // Reported as a recording that ended at once and left no file, so
        // that nobody waits for it or lists it.
        aviWriter.release();
        recording = false;
        qCWarning(recordingLog) << "can not open video file" << name;
        emit captureStatus(name, 1);
        reportEnd(FileEnd{name, QString(), aviWriter.errorString()});
        return;
    }
    aviFileName = name;
    aviFrameSize = frameSize;
    emit captureStatus(aviFileName, 1);
}

ProcessingThread::FileEnd ProcessingThread::releaseAvi()
{
    aviWriter.release();
    if (aviWriter.framesLost() > 0)
        qCWarning(recordingLog) << "lost" << aviWriter.framesLost() << "frames of" << aviFileName;
    if (aviWriter.framesLate() > 0)
        qCWarning(recordingLog) << "dropped" << aviWriter.framesLate() << "frames of" << aviFileName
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
