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
    turns.startAvi(path);
    for (int n = 0; n < frames - 1; ++n)
        turns.processFrame(scriptedFrame(size, n));
    // The turn after the stop writes the last frame and closes the file.
    turns.stopAvi();
    turns.processFrame(scriptedFrame(size, frames - 1));
    return QFileInfo(path).size() > 0;
}
