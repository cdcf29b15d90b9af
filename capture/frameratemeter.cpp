#include "frameratemeter.h"

void FrameRateMeter::frameAt(qint64 msecs)
{
    const qint64 gap = started ? msecs - previous : 0;
    started = true;
    previous = msecs;
    if (gap <= 0)
        return;
    rateSum += int(1000 / gap);
    if (++frames < blockFrames)
        return;
    rate = rateSum / blockFrames;
    frames = 0;
    rateSum = 0;
}
