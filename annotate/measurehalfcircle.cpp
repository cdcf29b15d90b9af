/*
 * Reads the measurement line as a radius from its first point, the centre. Only the circle's
 * square and the label's first line change; MeasureCircle's drawing stays the same.
 */
#include "measurehalfcircle.h"

#include "drawingstyle.h"

MeasureHalfCircle::MeasureHalfCircle(const DrawingStyle &measureStyle, QGraphicsItem *parent)
    : MeasureCircle(measureStyle, parent)
{
}

QRectF MeasureHalfCircle::circleRect(const QLineF &line) const
{
    const double radius = line.length();
    return QRectF(line.x1() - radius, line.y1() - radius, 2 * radius, 2 * radius);
}

QString MeasureHalfCircle::sizeLine(const DrawingStyle &style, double radius) const
{
    return QStringLiteral("R=") + style.formatValue(radius);
}
