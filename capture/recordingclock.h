#ifndef RECORDINGCLOCK_H
#define RECORDINGCLOCK_H

#include "frametiming.h"

#include <QtGlobal>

// The times of the frames on one steady line, for their places in a file:
// each gap is the camera's own where it has one to trust, else the gap
// between the frames' receipts.
class RecordingClock
{
public:
    // Milliseconds since the first frame, of a frame received at
    // receivedMsecs of a steady clock with the camera's timing.
    double frameAt(qint64 receivedMsecs, const FrameTiming &timing);

private:
    // The camera's gap is trusted unless its clock ran ahead of the
    // receipts by more than this: a clock that jumped. A gap shorter than
    // the receipts' is what a loop that fell behind sees.
    static constexpr double jumpMsecs = 1000;

    bool started = false;
    qint64 previousReceived = 0;
    FrameTiming previous;
    double position = 0;
};

#endif
