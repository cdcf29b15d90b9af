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
    QPen pen;
    QColor color;
    QFont font;
    qint32 unit = 0;
    float reserved = 0.0f;
    in >> pen >> color >> font >> unit >> reserved;
    style.pen = pen;
    style.color = color;
    style.font = font;
    style.unit = unit;
    style.reserved = reserved;
    return in;
}
