#ifndef MEASUREUNIT_H
#define MEASUREUNIT_H

#include <QString>
#include <QtGlobal>

#include <array>

// The unit a measurement style shows its lengths in; stored as a qint32.
enum MeasureUnit : qint32 {
    UnitMillimetre = 0,
    UnitCentimetre = 1,
    UnitPixel = 2,
    UnitInch = 3,
};

constexpr int measureUnitCount = 4;

// The names of the units, then a degree sign and an empty entry that no unit
// choice uses.
extern const std::array<QString, 6> unitNames;

// The name of a unit, or an empty text for a value outside the table.
QString unitName(int unit);

#endif
