#include "enginerig.h"

#include "capturethread.h"
#include "controller.h"
#include "processingthread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

EngineRig::EngineRig(const CameraScript &script, QSize asked, int capacity)
{
    installScriptedCameras();
    sysfs.addUsbCamera(0, vid, pid, QStringLiteral("USB Microscope"));
    device = CameraBench::instance().plug(0, script);
    if (!asked.isValid())
        asked = script.defaultSize;
    controller = std::make_unique<Controller>(0, capacity, asked.width(), asked.height(), vid, pid);
    ProcessingThread *thread = controller->processingThread;
    connect(thread, &ProcessingThread::newFrame, this,
            [this](const QImage &frame) { frames.append(frame); }, Qt::QueuedConnection);
    connect(thread, &ProcessingThread::captureStatus, this,
            [this](const QString &name, int status) { statuses.append({name, status}); },
            Qt::QueuedConnection);
}

EngineRig::~EngineRig()
{
    stop();
    removeScriptedCameras();
}

ProcessingThread *EngineRig::processing()
{
    return controller->processingThread;
}

void EngineRig::start()
{
    controller->captureThread->start(QThread::IdlePriority);
    controller->processingThread->start(QThread::InheritPriority);
}

void EngineRig::stop()
{
    if (!controller)
        return;
    device->setHeld(false);
    disconnect(controller->processingThread, nullptr, this, nullptr);
    if (controller->processingThread->isRunning())
        controller->shutDownProcessingThread();
    if (controller->captureThread->isRunning())
        controller->shutDownCaptureThread();
    controller->clearFrameQueue();
    if (controller->captureThread->isCameraOpen())
        controller->releaseCamera();
    controller->destroyProcessingThread();
    controller->destroyCaptureThread();
    controller.reset();
}

bool EngineRig::drain()
{
    device->setHeld(true);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (frames.size() == device->framesDelivered())
            return true;
        QThread::msleep(2);
    }
    return false;
}

void EngineRig::resume()
{
    device->setHeld(false);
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
        if (contents.firstFrames.size() < 3)
            contents.firstFrames.append(frame.clone());
        contents.lastFrame = frame.clone();
    }
    return contents;
}
