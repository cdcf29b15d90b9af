#ifndef PROCESSINGTHREAD_H
#define PROCESSINGTHREAD_H

#include "aviwriter.h"
#include "enginetypes.h"
#include "framedecoder.h"
#include "frameform.h"
#include "frameratemeter.h"
#include "frametiming.h"
#include "jpegframe.h"
#include "recordingclock.h"

#include <QElapsedTimer>
#include <QImage>
#include <QMutex>
#include <QThread>
#include <atomic>
#include <opencv2/core.hpp>

class FrameQueue;
class LatestFrame;

// The consumer side of the engine: stamps the frames on request, shows them
// as images and hands them to the Motion-JPEG AVI file while recording, each
// at its place on the camera's clock.
class ProcessingThread : public QThread
{
    Q_OBJECT

public:
    ProcessingThread(FrameQueue *queue, int width, int height);
    ~ProcessingThread() override;

    void requestStop();
    // Ends a recording as stopAvi does, for callers outside the event loop.
    void endRecording();
    // Once the loop has stopped: closes a file still open, with its report
    // of status 0, as the next frame would have.
    void finishRecording();
    // Frames per second as the frame-rate meter last gave it.
    int averageFps() const;
    // The screen the frames go to through `view` (which outlives the
    // thread): a frame is made for it only once it has taken the one
    // before. Without one, every frame is made and sent.
    void setLiveView(const LatestFrame *view);

signals:
    void newFrame(const QImage &frame);
    // 1 when a recording's file was opened, 0 when it was closed: also when
    // a new recording takes its place, or when it was ended because the
    // frames changed size. With status 0 comes the file to list: its name,
    // where it was moved to, or none.
    void captureStatus(const QString &name, int status);
    // A recording that could not start, or that ended because its file
    // could not be written whole: the reason in the system's words, and
    // where what was written is kept (empty: nowhere). Before its status 0.
    void recordingFailed(const QString &name, const QString &reason, const QString &keptAs);
    // A recording's file left its path while it was written, to newName,
    // or removed (newName empty); the recording ended there. Before its
    // status 0.
    void recordingFileMoved(const QString &name, const QString &newName);

public slots:
    void updateProcessingFlags(const ProcessingFlags &flags);
    void updateProcessingSettings(const ProcessingSettings &settings);
    void updateTaskData(const TaskData &taskData);
    // The file opens with the next frame, at that frame's size.
    void startAvi(const QString &fname);
    // Nothing happens when nothing records.
    void stopAvi();

protected:
    void run() override;
    // One turn of the loop without its pause. A frame that has no 8-bit BGR
    // form, or does not decode, is dropped. A Motion-JPEG frame is decoded
    // only for the screen, or for the stamp of a file's frame.
    void processFrame(const cv::Mat &next, const FrameTiming &timing = FrameTiming(),
                      const FrameForm &form = FrameForm());

private:
    bool takeStopRequest();
    void dropFrame(int type);
    void dropDamagedFrame();
    bool viewWantsFrame();
    static qint64 threadCpuMsecs();
    void stampDateTime(cv::Mat &pixels, bool rgb);
    void measureFrameRate(const FrameTiming &timing);
    // What became of a recording's file, to be reported.
    struct FileEnd
    {
        QString name;
        QString keptAs;
        QString failure;
    };

    void recordFrame(const cv::Mat &next, const JpegFrameLayout &layout);
    void openAvi();
    FileEnd releaseAvi();
    void reportEnd(const FileEnd &end);
    void closeAvi();
    double recordingFrameRate(int measure);

    // Each turn's work and pause together take at least this long, so that
    // the loop gives the processor back between frames.
    static constexpr qint64 pauseMsecs = 30;
    // How long the loop sleeps, at most, on an empty queue.
    static constexpr unsigned long stopCheckMsecs = 20;
    // How often the screen gets a frame that costs more than the pause.
    static constexpr qint64 slowViewMsecs = 1000;

    FrameQueue *const frameQueue;
    QMutex stopMutex;
    bool stopped = false;

    QMutex processingMutex;
    int width = 0;
    int height = 0;
    cv::Size frameSize;
    // The pixels written for the current frame; empty when the camera's
    // own picture is.
    cv::Mat currentFrame;
    QImage frame;
    ProcessingFlags processingFlags;
    cv::Rect taskRect;
    bool taskFlag1 = false;
    bool taskFlag2 = false;
    QString aviFileName;
    bool recording = false;
    // A file asked for, to be opened at the next frame's size, with the
    // frame rate measured when it was asked for.
    bool aviPending = false;
    QString pendingAviName;
    int pendingFps = 0;
    // The type of the frames being dropped, -1 while frames are shown.
    int droppedType = -1;
    bool damagedRun = false;
    FrameDecoder decoder;
    const LatestFrame *liveView = nullptr;
    // Frames waiting behind the one in hand, as the loop took it.
    int framesBehind = 0;
    // The processor time making the last frame for the screen took, and
    // since when.
    qint64 viewMsecs = 0;
    QElapsedTimer lastView;
    AviWriter aviWriter;
    cv::Size aviFrameSize;
    // The current frame's place on the recording's clock.
    double frameMsecs = 0;
    RecordingClock recordingClock;

    // Stamps each frame's receipt, for frames without the camera's own time.
    // Never restarted, so that the gaps between frames add up to the time they
    // took to the millisecond.
    QElapsedTimer frameClock;
    FrameRateMeter frameRate;
    int cameraOpening = 0;
    std::atomic<int> measuredFps{0};
};

#endif
