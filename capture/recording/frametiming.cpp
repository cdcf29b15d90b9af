/*
 * Picks the gap between two frames: the camera clock's when both times are positive, finite, of
 * one opening and plausible, else the receipt gap, clamped at zero.
 */
#include "frametiming.h"

#include <algorithm>
#include <cmath>

namespace {

bool isCameraTime(double msecs)
{
    return std::isfinite(msecs) && msecs > 0;
}

} // namespace

FrameGap frameGap(const FrameTiming &earlier, const FrameTiming &later)
{
    const double received = std::max(0.0, double(later.receivedMsecs - earlier.receivedMsecs));
    const bool sameClock = isCameraTime(earlier.cameraMsecs) && isCameraTime(later.cameraMsecs)
                           && earlier.opening == later.opening;
    if (!sameClock)
        return {received, FrameGap::Receipt};
    const double camera = later.cameraMsecs - earlier.cameraMsecs;
    if (camera <= 0)
        return {received, FrameGap::ReceiptCameraStalled};
    // With received 40 and camera 1500, 1500 > 1040, so it reads as a jump.
    if (camera > received + cameraClockJumpMsecs)
        return {received, FrameGap::Receipt};
    return {camera, FrameGap::Camera};
}
