#ifndef FRAMERATEMETER_H
#define FRAMERATEMETER_H

#include <QtGlobal>

// Frames per second over blocks of 16 frames, each block's frames over the
// time they took. Blocks, not a sliding window: the rate changes once per
// block.
class FrameRateMeter
{
public:
    // A frame processed at this time of a steady clock, in milliseconds.
    // The first frame starts the clock; a frame within the same millisecond
    // as the one before is not counted.
    void frameAt(qint64 msecs);
    // Of the last complete block, to the nearest whole frame; 0 before the
    // first one.
    int framesPerSecond() const { return rate; }

private:
    static constexpr int blockFrames = 16;

    bool started = false;
    qint64 previous = 0;
    int frames = 0;
    qint64 blockMsecs = 0;
    int rate = 0;
};

#endif
