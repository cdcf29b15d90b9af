#include "recordingclock.h"

#include <algorithm>

double RecordingClock::frameAt(qint64 receivedMsecs, const FrameTiming &timing)
{
    if (started) {
        const double received = static_cast<double>(receivedMsecs - previousReceived);
        const double camera = timing.cameraMsecs - previous.cameraMsecs;
        // The times of one opening come from one clock; another opening's
        // from another.
        const bool cameraGap = timing.cameraMsecs > 0 && previous.cameraMsecs > 0
                               && timing.opening == previous.opening && camera > 0
                               && camera <= received + jumpMsecs;
        position += cameraGap ? camera : std::max(0.0, received);
    }
    started = true;
    previousReceived = receivedMsecs;
    previous = timing;
    return position;
}
