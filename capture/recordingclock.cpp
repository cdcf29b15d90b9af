#include "recordingclock.h"

#include <algorithm>

double RecordingClock::frameAt(qint64 receivedMsecs, const FrameTiming &timing)
{
    if (!started) {
        started = true;
        originReceived = receivedMsecs;
        origin = timing;
        return position;
    }
    const double received = std::max(0.0, static_cast<double>(receivedMsecs - originReceived));
    const double camera = timing.cameraMsecs - origin.cameraMsecs;
    // The times of one opening come from one clock; another opening's from
    // another.
    const bool sameClock =
        timing.cameraMsecs > 0 && origin.cameraMsecs > 0 && timing.opening == origin.opening;
    if (sameClock && camera > 0 && camera <= received + jumpMsecs) {
        originPosition += camera;
        position = std::max(position, originPosition);
    } else {
        position = std::max(position, originPosition + received);
        // A time that repeats or steps back says nothing of this frame, but
        // the clock it came from still holds; any other starts from here.
        if (sameClock && camera <= 0)
            return position;
        originPosition = position;
    }
    originReceived = receivedMsecs;
    origin = timing;
    return position;
}
