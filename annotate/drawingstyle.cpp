/*
 * Formats measured values with the style's unit, and streams the five style fields in one fixed
 * order that reading must match exactly.
 */
#include "drawingstyle.h"

#include <QDataStream>

QString DrawingStyle::formatValue(double value) const
{
    return QString::number(value, 'f', 3) + QLatin1Char(' ') + unitName(unit);
}

QDataStream &operator<<(QDataStream &out, const DrawingStyle &style)
{
    return out << style.pen << style.color << style.font << style.unit << style.reserved;
}

QDataStream &operator>>(QDataStream &in, DrawingStyle &style)
{
    return in >> style.pen >> style.color >> style.font >> style.unit >> style.reserved;
}
