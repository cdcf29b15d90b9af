#ifndef SCALECALIBRATION_H
#define SCALECALIBRATION_H

class DrawingStyle;

// How many picture pixels make a metre of the object, and so how a length on
// the picture reads in the measurement style's unit. One per scene.
class ScaleCalibration
{
public:
    explicit ScaleCalibration(DrawingStyle *measureStyle);

    // Takes the picture's own calibration: its dots per metre, and the dots
    // per inch and size its pixmap reports.
    void readPicture(int dotsPerMetre, int pictureDpi, int width, int height);
    // A magnification of 1 or more sets the pixels per metre from the base
    // resolution; a lower one means none, measured at the base resolution.
    void setMagnification(double value);

    // Pixels per metre behind a conversion: a picture without magnification
    // is measured as if taken at 30.
    double effectivePixelsPerMetre() const;
    // A length in picture pixels in the measurement style's current unit; 0
    // for a unit outside the table or a scale that is not positive.
    double lengthInUnit(double pixels) const;
    // The magnification at which a line that now measures `measured` in the
    // current unit would measure `actual`; 0 when there is none. In pixels,
    // where no scale enters the value, it scales the magnification (30 for
    // none) by the ratio.
    double magnificationForLength(double measured, double actual) const;

    // The photo's pixels per metre at magnification 1. The capture side
    // stores magnification x 3780 whatever the screen, so this is always the
    // standard 96 dpi's: 3779.5276.
    static float baseResolution();

    double magnification = double(1.000125f);
    int dpi = 96;
    float pixelsPerMetre = 3780.0f;
    int imageWidth = 0;
    int imageHeight = 0;
    DrawingStyle *measureStyle = nullptr;
};

#endif
