#include "frameratemeter.h"

#include <cmath>
#include <limits>

namespace {

// More than a burst puts between the two clocks. Receipt may lag the camera
// by any amount (the frames wait in the queue while the loop is busy), so
// only a camera ahead of it by this much is taken for a jump of its clock.
constexpr double clockJumpMsecs = 1000;

bool isCameraTime(double msecs)
{
    return std::isfinite(msecs) && msecs > 0;
}

// The frames over the time they took: a mean of the rates of single gaps
// overstates the rate whenever the gaps vary.
int rateOf(int frames, double msecs)
{
    const double perSecond = std::round(frames * 1000.0 / msecs);
    return perSecond < std::numeric_limits<int>::max() ? int(perSecond)
                                                       : std::numeric_limits<int>::max();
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

double FrameRateMeter::gapTo(qint64 receivedMsecs, double cameraMsecs) const
{
    const double received = double(receivedMsecs - previousReceived);
    if (!isCameraTime(previousCamera) || !isCameraTime(cameraMsecs) || cameraMsecs <= previousCamera)
        return received;
    const double camera = cameraMsecs - previousCamera;
    return camera - received > clockJumpMsecs ? received : camera;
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
