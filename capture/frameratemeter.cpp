#include "frameratemeter.h"

void FrameRateMeter::frameAt(qint64 msecs)
{
    const qint64 gap = started ? msecs - previous : 0;
    started = true;
    previous = msecs;
    if (gap <= 0)
        return;
    blockMsecs += gap;
    if (++frames < blockFrames)
        return;
    // The block's frames over the time they took: a mean of the rates of
    // single gaps overstates the rate whenever the gaps vary.
    rate = int((blockFrames * 1000 + blockMsecs / 2) / blockMsecs);
    frames = 0;
    blockMsecs = 0;
}
