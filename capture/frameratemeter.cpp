#include "frameratemeter.h"

#include <cmath>
#include <limits>

namespace {

bool isCameraTime(double msecs)
{
    return std::isfinite(msecs) && msecs > 0;
}

} // namespace

void FrameRateMeter::frameAt(qint64 receivedMsecs, double cameraMsecs)
{
    const double gap = started ? gapTo(receivedMsecs, cameraMsecs) : 0;
    started = true;
    previousReceived = receivedMsecs;
    previousCamera = cameraMsecs;
    if (gap <= 0)
        return;
    blockMsecs += gap;
    if (++frames < blockFrames)
        return;
    // The block's frames over the time they took: a mean of the rates of
    // single gaps overstates the rate whenever the gaps vary.
    const double perSecond = std::round(blockFrames * 1000.0 / blockMsecs);
    rate = perSecond < std::numeric_limits<int>::max() ? int(perSecond)
                                                       : std::numeric_limits<int>::max();
    frames = 0;
    blockMsecs = 0;
}

double FrameRateMeter::gapTo(qint64 receivedMsecs, double cameraMsecs) const
{
    if (isCameraTime(previousCamera) && isCameraTime(cameraMsecs) && cameraMsecs > previousCamera)
        return cameraMsecs - previousCamera;
    return double(receivedMsecs - previousReceived);
}

void FrameRateMeter::cameraOpened()
{
    started = false;
    frames = 0;
    blockMsecs = 0;
}
