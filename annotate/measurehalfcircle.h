#ifndef MEASUREHALFCIRCLE_H
#define MEASUREHALFCIRCLE_H

#include "measurecircle.h"

// A measured circle given by its centre, the line's first point, and a
// radius, the line; labelled with the radius first.
class MeasureHalfCircle : public MeasureCircle
{
public:
    enum { Type = UserType + 13 };

    explicit MeasureHalfCircle(const DrawingStyle &measureStyle, QGraphicsItem *parent = nullptr);

    int type() const override { return Type; }
    QRectF circleRect(const QLineF &line) const override;

protected:
    QString sizeLine(const DrawingStyle &style, double radius) const override;
};

#endif
