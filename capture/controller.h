#ifndef CONTROLLER_H
#define CONTROLLER_H

#include <QObject>
#include <memory>

class CaptureThread;
class FrameQueue;
class ProcessingThread;

// Assembles the capture engine for one camera and owns its threads. It starts
// nothing on its own: its owner checks the camera, connects the processing
// thread and calls start(). Destroying it runs shutDown().
class Controller : public QObject
{
    Q_OBJECT

public:
    Controller(int deviceIndex, int capacity, int width, int height, int vid, int pid);
    ~Controller() override;

    // Capture first at idle priority, then processing at the caller's.
    void start();
    // The whole teardown in its order: the processing thread's frames cut
    // off, processing stopped, a file still open closed (with its report),
    // the thread's other connections cut, capture stopped, the queue cleared,
    // the camera released and both threads deleted. Does nothing the second
    // time.
    void shutDown();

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

    // Null once destroyed.
    CaptureThread *captureThread() const { return capture.get(); }
    ProcessingThread *processingThread() const { return processing.get(); }

private:
    // Declared first, so that it outlives the threads that use it.
    std::unique_ptr<FrameQueue> frameQueue;
    std::unique_ptr<CaptureThread> capture;
    std::unique_ptr<ProcessingThread> processing;
    const int capacity;
};

#endif
