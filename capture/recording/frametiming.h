#ifndef FRAMETIMING_H
#define FRAMETIMING_H

#include <QtGlobal>

// A frame's times, in milliseconds, as it goes from the capture thread to
// the file: when the camera took it by its own clock, which opening of the
// camera it came from (the times of one opening come from one clock), and
// when the processing loop received it by a steady clock.
struct FrameTiming
{
    // 0 when the camera's back end gives no time.
    double cameraMsecs = 0;
    // Counts the camera's openings, a replug or a size change among them.
    int opening = 0;
    // Stamped by the processing loop as it takes the frame.
    qint64 receivedMsecs = 0;
};

// The time between two frames, and whose it is: the camera's where both
// frames have a time of the same clock and it increases, since the frames
// after a camera opens arrive in a burst however steadily they were taken;
// else the receipts'.
struct FrameGap
{
    enum Source {
        Camera,
        // The camera gives no time, another opening's, or its clock jumped.
        Receipt,
        // The camera's time repeats or steps back: its clock still holds,
        // but says nothing of the later frame.
        ReceiptCameraStalled,
    };

    double msecs = 0;
    Source source = Receipt;
};

// Receipt may lag the camera by any amount (frames wait in the queue while
// the loop is busy), so only a camera ahead of the receipts by more than
// this is taken for a jump of its clock.
constexpr double cameraClockJumpMsecs = 1000;

// From `earlier` to `later`; a receipt gap is never negative.
FrameGap frameGap(const FrameTiming &earlier, const FrameTiming &later);

#endif
