#include "recordedvideo.h"

#include "processingthread.h"
#include "scriptedcamera.h"

#include <QFileInfo>

namespace {

// The engine's processing turn, run here without its thread.
class RecordingTurns : public ProcessingThread
{
public:
    using ProcessingThread::ProcessingThread;
    using ProcessingThread::processFrame;
};

} // namespace

bool recordVideo(const QString &path, int frames, QSize size)
{
    RecordingTurns turns(nullptr, size.width(), size.height());
    // Camera times closer together than the file's frames: each frame takes
    // the next place, however long the turns take.
    const auto taken = [](int n) {
        FrameTiming timing;
        timing.cameraMsecs = scriptedStamp(n, 1);
        return timing;
    };
    turns.startAvi(path);
    for (int n = 0; n < frames - 1; ++n)
        turns.processFrame(scriptedFrame(size, n), taken(n));
    // The turn after the stop writes the last frame and closes the file.
    turns.stopAvi();
    turns.processFrame(scriptedFrame(size, frames - 1), taken(frames - 1));
    return QFileInfo(path).size() > 0;
}
