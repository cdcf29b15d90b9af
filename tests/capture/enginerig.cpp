/*
 * Builds the capture engine around one scripted camera and collects what its processing thread
 * reports, so tests can check it. The constructor lists the camera in the sysfs fixture, plugs the
 * script into CameraBench, creates the Controller and connects the thread's signals to frames,
 * statuses and failures. Those connections are queued, so they fill only while this thread
 * processes events, which waitUntil does. Holding the camera lets drain match shown frames to
 * frames read, and record puts a recording between two drains. The remaining functions read AVI
 * files back through OpenCV and libavformat.
 */
#include "enginerig.h"

#include "capturethread.h"
#include "controller.h"
#include "processingthread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

extern "C" {
#include <libavformat/avformat.h>
}

EngineRig::EngineRig(const CameraScript &script, QSize asked, int capacity)
{
    installScriptedCameras();
    sysfs.addUsbCamera(0, vid, pid, QStringLiteral("USB Microscope"));
    device = CameraBench::instance().plug(0, script);
    // A default, invalid QSize means the script's own defaultSize is asked for.
    if (!asked.isValid())
        asked = script.defaultSize;
    controller = std::make_unique<Controller>(0, capacity, asked.width(), asked.height(), vid, pid);
    ProcessingThread *thread = controller->processingThread();
    connect(thread, &ProcessingThread::newFrame, this,
            [this](const QImage &frame) { frames.append(frame); }, Qt::QueuedConnection);
    connect(thread, &ProcessingThread::captureStatus, this,
            [this](const QString &name, int status) { statuses.append({name, status}); },
            Qt::QueuedConnection);
    connect(thread, &ProcessingThread::recordingFailed, this,
            [this](const QString &name, const QString &reason, const QString &keptAs) {
                failures.append({name, reason, keptAs});
            },
            Qt::QueuedConnection);
    connect(thread, &ProcessingThread::recordingFileMoved, this,
            [this](const QString &name, const QString &newName) { failures.append({name, newName}); },
            Qt::QueuedConnection);
}

EngineRig::~EngineRig()
{
    stop();
    // The engine is torn down by stop before the scripted cameras are removed.
    removeScriptedCameras();
}

ProcessingThread *EngineRig::processing()
{
    return controller->processingThread();
}

void EngineRig::start()
{
    controller->start();
}

void EngineRig::stop()
{
    if (!controller)
        return;
    // A held camera would keep the capture loop from ever seeing the stop.
    device->setHeld(false);
    // Destroying the Controller is the whole teardown, and the null check above makes a second
    // stop, such as the destructor's after an explicit one, do nothing.
    controller.reset();
}

bool EngineRig::waitUntil(const std::function<bool()> &condition)
{
    QElapsedTimer timer;
    timer.start();
    // Polls for up to 20 s. Each pass delivers queued signals for up to 10 ms, checks the
    // condition, then sleeps 2 ms. It returns false on timeout.
    while (timer.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (condition())
            return true;
        QThread::msleep(2);
    }
    return false;
}

bool EngineRig::drain()
{
    device->setHeld(true);
    // While the camera is held, no new frame is read, so the count of newFrame deliveries can
    // catch up with framesRead.
    return waitUntil([this] { return frames.size() == device->framesRead(); });
}

void EngineRig::resume()
{
    device->setHeld(false);
}

EngineRig::Span EngineRig::record(const QString &name, int count)
{
    if (!drain())
        return Span();
    // After the drain, this count is where the recording's first frame will be numbered.
    const int first = device->framesDelivered();
    processing()->startAvi(name);
    resume();
    // With first 10 and count 5, this waits for 15 shown frames, then drains again, leaving the
    // camera held.
    if (!waitUntil([this, first, count] { return frames.size() >= first + count; }) || !drain())
        return Span();
    return Span{first, device->framesDelivered()};
}

bool AviContents::unbroken() const
{
    for (int i = 1; i < numbers.size(); ++i) {
        if (numbers.at(i) != numbers.at(i - 1) + 1)
            return false;
    }
    // The loop passes an empty or one-element list, so this also requires a number and a first
    // number that is not negative.
    return !numbers.isEmpty() && numbers.first() >= 0;
}

AviContents AviContents::pictures() const
{
    AviContents collapsed = *this;
    collapsed.numbers.clear();
    for (int number : numbers) {
        // {0, 1, 2, 2, 2, 3} becomes {0, 1, 2, 3} with frameCount 4. The other fields stay as
        // copied from this object.
        if (collapsed.numbers.isEmpty() || collapsed.numbers.last() != number)
            collapsed.numbers.append(number);
    }
    collapsed.frameCount = collapsed.numbers.size();
    return collapsed;
}

AviContents readAvi(const QString &path)
{
    AviContents contents;
    cv::VideoCapture file(path.toStdString());
    contents.opened = file.isOpened();
    if (!contents.opened)
        return contents;
    contents.fourcc = static_cast<int>(file.get(cv::CAP_PROP_FOURCC));
    contents.fps = file.get(cv::CAP_PROP_FPS);
    cv::Mat frame;
    while (file.read(frame)) {
        ++contents.frameCount;
        contents.size = QSize(frame.cols, frame.rows);
        contents.numbers.append(frameNumber(frame));
        // Clones are kept because read may reuse frame's buffer for the next frame.
        if (contents.firstFrames.size() < 3)
            contents.firstFrames.append(frame.clone());
        contents.lastFrame = frame.clone();
    }
    return contents;
}

QVector<QByteArray> aviChunks(const QString &path)
{
    QVector<QByteArray> chunks;
    AVFormatContext *context = nullptr;
    if (avformat_open_input(&context, path.toLocal8Bit().constData(), nullptr, nullptr) < 0)
        return chunks;
    AVPacket *packet = av_packet_alloc();
    // A failed allocation ends the loop at once. Each packet's bytes are copied and then
    // unreferenced before the next read.
    while (packet && av_read_frame(context, packet) >= 0) {
        chunks.append(QByteArray(reinterpret_cast<const char *>(packet->data), packet->size));
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&context);
    return chunks;
}

cv::Mat jpegRow(const QByteArray &bytes)
{
    // The Mat first borrows bytes' memory, and clone gives it its own, one byte per column in a
    // single row.
    return cv::Mat(1, bytes.size(), CV_8UC1, const_cast<char *>(bytes.constData())).clone();
}
