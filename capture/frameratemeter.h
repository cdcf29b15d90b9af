#ifndef FRAMERATEMETER_H
#define FRAMERATEMETER_H

#include "frametiming.h"

// Frames per second over blocks of 16 frames, each block's frames over the
// time they took. Blocks, not a sliding window: the rate changes once per
// block.
class FrameRateMeter
{
public:
    // A frame, each gap to the one before as frameGap tells it. The first
    // frame starts the clock; a frame with no gap to the one before is not
    // counted.
    void frameAt(const FrameTiming &timing);
    // The camera was opened anew: the next frame starts a block, as the
    // first one did, so that no block spans the pause.
    void cameraOpened();
    // Of the last complete block, to the nearest whole frame; 0 before the
    // first one. After a new opening, until its first block is complete, of
    // the frames seen since it, and 0 while there are fewer than two.
    int framesPerSecond() const { return rate; }

private:
    static constexpr int blockFrames = 16;

    bool started = false;
    FrameTiming previous;
    int frames = 0;
    double blockMsecs = 0;
    int rate = 0;
    // The last block's rate belongs to the camera as it was.
    bool reopened = false;
};

#endif
