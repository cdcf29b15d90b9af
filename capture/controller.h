#ifndef CONTROLLER_H
#define CONTROLLER_H

#include <QObject>
#include <memory>

class CaptureThread;
class FrameQueue;
class ProcessingThread;

// Assembles the capture engine for one camera and takes it down again. It
// starts nothing: its owner checks the camera, connects and starts the
// threads, and deletes them after they have finished.
class Controller : public QObject
{
    Q_OBJECT

public:
    Controller(int deviceIndex, int capacity, int width, int height, int vid, int pid);
    ~Controller() override;

    void shutDownCaptureThread();
    void shutDownProcessingThread();
    void clearFrameQueue();
    void releaseCamera();
    // The threads must have finished.
    void destroyCaptureThread();
    void destroyProcessingThread();
    // What the camera really delivers; 0 while it is closed.
    int captureWidth();
    int captureHeight();

    CaptureThread *captureThread = nullptr;
    ProcessingThread *processingThread = nullptr;

private:
    std::unique_ptr<FrameQueue> frameQueue;
    const int capacity;
};

#endif
