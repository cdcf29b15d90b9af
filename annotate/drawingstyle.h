#ifndef DRAWINGSTYLE_H
#define DRAWINGSTYLE_H

#include "measureunit.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPen>
#include <QString>

class QDataStream;

// Pen, text colour, text font and measurement unit of one kind of
// annotation. Items copy the pen, colour and font when they are made; the
// unit is read at every repaint.
class DrawingStyle
{
public:
    // The value with three decimals, a blank and the unit's name.
    QString formatValue(double value) const;

    QPen pen{QBrush(Qt::red, Qt::SolidPattern), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin};
    QColor color = Qt::blue;
    QFont font;
    qint32 unit = UnitMillimetre;
    // Carried through the style file; nothing uses it.
    float reserved = 0.0f;
};

QDataStream &operator<<(QDataStream &out, const DrawingStyle &style);
QDataStream &operator>>(QDataStream &in, DrawingStyle &style);

#endif
