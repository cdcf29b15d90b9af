#ifndef RECORDINGCLOCK_H
#define RECORDINGCLOCK_H

#include "frametiming.h"

#include <QtGlobal>

// The times of the frames on one steady line, for their places in a file:
// each frame's time is the camera's own where it has one to trust, else its
// receipt's, counted from the last frame whose own time was taken. A camera
// time that repeats or steps back is read by receipt and moves nothing, so
// that no stretch is counted twice.
class RecordingClock
{
public:
    // Milliseconds since the first frame, of a frame received at
    // receivedMsecs of a steady clock with the camera's timing; never less
    // than the frame's before.
    double frameAt(qint64 receivedMsecs, const FrameTiming &timing);

private:
    // The camera's time is trusted unless its clock ran ahead of the
    // receipts by more than this: a clock that jumped. A gap shorter than
    // the receipts' is what a loop that fell behind sees.
    static constexpr double jumpMsecs = 1000;

    bool started = false;
    // The frame the times are counted from, and its place on the line.
    qint64 originReceived = 0;
    FrameTiming origin;
    double originPosition = 0;
    double position = 0;
};

#endif
