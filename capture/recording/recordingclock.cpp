/*
 * Turns each frame's timing into a place on a non-decreasing timeline, advanced from an origin
 * frame by frameGap's chosen gap.
 */
#include "recordingclock.h"

#include <algorithm>

double RecordingClock::frameAt(const FrameTiming &timing)
{
    if (!started) {
        started = true;
        origin = timing;
        return position;
    }
    const FrameGap gap = frameGap(origin, timing);
    if (gap.source == FrameGap::Camera) {
        originPosition += gap.msecs;
        position = std::max(position, originPosition);
    } else {
        position = std::max(position, originPosition + gap.msecs);
        // A stalled camera keeps its origin, so its next forward time is measured from there.
        if (gap.source == FrameGap::ReceiptCameraStalled)
            return position;
        // Any other clock, or one that jumped, starts from here.
        originPosition = position;
    }
    origin = timing;
    return position;
}
