/*
 * Turns lengths measured on a picture into millimetres, centimetres or inches from the pixels per
 * metre the picture carries. readPicture takes the picture's values, and setMagnification replaces
 * them with a chosen magnification. lengthInUnit and magnificationForLength both read the
 * resulting scale through effectivePixelsPerMetre and the unit of the shared measurement style.
 */
#include "scalecalibration.h"

#include "drawingstyle.h"
#include "magnification.h"

#include <cmath>

namespace {

// Uncalibrated pictures are measured as if taken at this magnification.
constexpr double uncalibratedMagnification = 30.0;

} // namespace

ScaleCalibration::ScaleCalibration(DrawingStyle *measureStyle)
    : measureStyle(measureStyle)
{
}

void ScaleCalibration::readPicture(int dotsPerMetre, int pictureDpi, int width, int height)
{
    dpi = pictureDpi;
    imageWidth = width;
    imageHeight = height;
    magnification = magnificationFromDotsPerMetre(dotsPerMetre);
    // A picture that carries no resolution at all is measured at the base.
    pixelsPerMetre = dotsPerMetre >= 1 ? float(dotsPerMetre) : baseResolution();
}

void ScaleCalibration::setMagnification(double value)
{
    magnification = value;
    // While isCalibrated rejects the value, it is still stored, and effectivePixelsPerMetre later
    // multiplies the base by 30.
    pixelsPerMetre = isCalibrated(value) ? float(value * baseResolution()) : baseResolution();
}

double ScaleCalibration::effectivePixelsPerMetre() const
{
    return isCalibrated(magnification) ? double(pixelsPerMetre)
                                       : uncalibratedMagnification * double(pixelsPerMetre);
}

double ScaleCalibration::lengthInUnit(double pixels) const
{
    if (!measureStyle)
        return 0.0;
    if (measureStyle->unit == UnitPixel)
        return pixels;
    const double perMetre = effectivePixelsPerMetre();
    // The negated comparison also catches NaN, so zero, negative and non-finite scales all give 0
    // rather than a division result.
    if (!(perMetre > 0) || !std::isfinite(perMetre))
        return 0.0;
    switch (measureStyle->unit) {
    case UnitMillimetre:
        return pixels * 1000.0 / perMetre;
    case UnitCentimetre:
        return pixels * 100.0 / perMetre;
    case UnitInch:
        // Pixels per inch, rounded to float precision before dividing.
        return pixels / double(float(perMetre * 25.4 / 1000.0));
    default:
        return 0.0;
    }
}

double ScaleCalibration::magnificationForLength(double measured, double actual) const
{
    if (!measureStyle || !(actual > 0) || !std::isfinite(actual) || !std::isfinite(measured))
        return 0.0;
    // A length is inversely proportional to the pixels per metre behind it.
    const double current = measureStyle->unit == UnitPixel
                               ? (isCalibrated(magnification) ? magnification : uncalibratedMagnification)
                               : effectivePixelsPerMetre() / double(baseResolution());
    // Example: at magnification 10 a line reading 5 mm that truly is 4 mm gives 10 * 5 / 4 = 12.5,
    // more pixels per metre.
    const double result = current * measured / actual;
    return std::isfinite(result) ? result : 0.0;
}

float ScaleCalibration::baseResolution()
{
    // The :: reaches the free function of that name; unqualified, lookup inside the class finds
    // only this argumentless member.
    return ::baseResolution(standardDpi);
}
