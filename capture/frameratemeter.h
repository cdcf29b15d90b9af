#ifndef FRAMERATEMETER_H
#define FRAMERATEMETER_H

#include <QtGlobal>

// Frames per second over blocks of 16 frames, each block's frames over the
// time they took. Blocks, not a sliding window: the rate changes once per
// block.
class FrameRateMeter
{
public:
    // A frame that reached the loop at receivedMsecs of a steady clock, taken
    // at cameraMsecs of the camera's own clock (0 when it gives none). Each
    // gap is the camera's where both frames have a time and it increases:
    // the frames after a camera opens arrive in a burst, however steadily
    // they were taken. Else, and where the camera's gap is more than a
    // second longer than the gap of receipt (its clock jumped), it is the
    // gap of receipt. The first frame starts the clock; a frame with no gap to the
    // one before is not counted.
    void frameAt(qint64 receivedMsecs, double cameraMsecs = 0);
    // The camera was opened anew: the next frame starts a block, as the
    // first one did, so that no block spans the pause.
    void cameraOpened();
    // Of the last complete block, to the nearest whole frame; 0 before the
    // first one. After a new opening, until its first block is complete, of
    // the frames seen since it, and 0 while there are fewer than two.
    int framesPerSecond() const { return rate; }

private:
    static constexpr int blockFrames = 16;

    double gapTo(qint64 receivedMsecs, double cameraMsecs) const;

    bool started = false;
    qint64 previousReceived = 0;
    double previousCamera = 0;
    int frames = 0;
    double blockMsecs = 0;
    int rate = 0;
    // The last block's rate belongs to the camera as it was.
    bool reopened = false;
};

#endif
