/*
 * Maps a unit number to its name by a bounds-checked lookup in a six-entry table. Numbers out of
 * range give an empty name.
 */
#include "measureunit.h"

const std::array<QString, 6> unitNames = {
    QStringLiteral("mm"),   QStringLiteral("cm"),     QStringLiteral("pixel"),
    QStringLiteral("inch"), QStringLiteral("\u00b0"), QString(),
};

QString unitName(int unit)
{
    if (unit < 0 || unit >= int(unitNames.size()))
        return QString();
    return unitNames[std::size_t(unit)];
}
