/*
 * Converts between a picture's magnification and the dots per metre in its file: writing
 * multiplies by the whole 3780 and rounds, reading divides by the exact float base, so 2 is
 * written as 7560 and read back as about 2.0003.
 */
#include "dotspermetre.h"

#include <cmath>
#include <limits>

float baseResolution(int dpi)
{
    if (dpi <= 0)
        return 0.0f;
    // 1000 / 25.4 turns dots per inch into dots per metre: 96 gives 3779.5276.
    return static_cast<float>(dpi * 1000.0 / 25.4);
}

double magnificationFromDotsPerMetre(double dotsPerMetre, int dpi)
{
    const float base = baseResolution(dpi);
    if (base <= 0 || !std::isfinite(dotsPerMetre))
        return 0.0;
    const double magnification = dotsPerMetre / base;
    return isCalibrated(magnification) ? magnification : 0.0;
}

bool isCalibrated(double magnification)
{
    return magnification >= 1;
}

bool isAcceptedMagnification(double magnification)
{
    return isCalibrated(magnification) && magnification <= maximumMagnification;
}

bool isCarriedByPhotos(double magnification)
{
    if (!std::isfinite(magnification))
        return false;
    return !isCalibrated(magnification) || magnification <= maximumMagnification;
}

std::optional<int> dotsPerMetreFromMagnification(double magnification, double base)
{
    // Adding 0.5 before truncating rounds half up: 2 times 3780 gives 7560.5, cast to 7560.
    const double dots = magnification * base + 0.5;
    // The upper bound keeps the cast to int defined.
    if (!std::isfinite(dots) || dots < 1 || dots >= std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(dots);
}

int photoDotsPerMetre(double magnification)
{
    const std::optional<int> dots =
        isAcceptedMagnification(magnification) ? dotsPerMetreFromMagnification(magnification) : std::nullopt;
    // 0.5 gives 1890, below the base, so the photo reads back as uncalibrated; that value always
    // converts.
    return dots ? *dots : *dotsPerMetreFromMagnification(0.5);
}
