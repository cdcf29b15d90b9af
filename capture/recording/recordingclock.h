#ifndef RECORDINGCLOCK_H
#define RECORDINGCLOCK_H

#include "frametiming.h"

// The times of the frames on one steady line, for their places in a file:
// each frame's time is the camera's own where frameGap trusts it, else its
// receipt's, counted from the last frame whose own time was taken. A camera
// time that repeats or steps back is read by receipt and moves nothing, so
// that no stretch is counted twice.
class RecordingClock
{
public:
    // Milliseconds since the first frame; never less than the frame's
    // before.
    double frameAt(const FrameTiming &timing);

private:
    bool started = false;
    // The frame the times are counted from, and its place on the line.
    FrameTiming origin;
    double originPosition = 0;
    double position = 0;
};

#endif
