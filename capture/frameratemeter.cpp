#include "frameratemeter.h"

#include <cmath>
#include <limits>

namespace {

// The frames over the time they took: a mean of the rates of single gaps
// overstates the rate whenever the gaps vary.
int rateOf(int frames, double msecs)
{
    const double perSecond = std::round(frames * 1000.0 / msecs);
    return perSecond < std::numeric_limits<int>::max() ? int(perSecond)
                                                       : std::numeric_limits<int>::max();
}

} // namespace

void FrameRateMeter::frameAt(const FrameTiming &timing)
{
    const double gap = started ? frameGap(previous, timing).msecs : 0;
    started = true;
    previous = timing;
    if (gap <= 0)
        return;
    blockMsecs += gap;
    if (++frames < blockFrames) {
        if (reopened)
            rate = rateOf(frames, blockMsecs);
        return;
    }
    rate = rateOf(blockFrames, blockMsecs);
    reopened = false;
    frames = 0;
    blockMsecs = 0;
}

void FrameRateMeter::cameraOpened()
{
    // The camera's first opening: the start-up rule holds until a block.
    if (started) {
        reopened = true;
        rate = 0;
    }
    started = false;
    frames = 0;
    blockMsecs = 0;
}
