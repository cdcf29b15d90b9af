#ifndef MEASURELINE_H
#define MEASURELINE_H

#include "measurelabel.h"

#include <QGraphicsLineItem>

class DrawingStyle;

// A measured distance: the line with a tick across each end and its length,
// in the current unit, centred under it.
class MeasureLine : public QGraphicsLineItem, public MeasureLabel
{
public:
    enum { Type = UserType + 10 };

    // A measurement style without a line still gets a solid one here.
    explicit MeasureLine(const DrawingStyle &measureStyle, QGraphicsItem *parent = nullptr);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
               QWidget *widget = nullptr) override;
    int type() const override { return Type; }
    void labelChanged() override;

    // The line's length as it is now, in the current unit and calibration; 0
    // while it is in no scene.
    double measuredValue() const;
    // Empty while the line is in no scene.
    QString labelText() const;

private:
    // The line's own frame, in which it runs from its first point along x.
    QTransform frame() const;
    QRectF labelBox(const QString &text) const;
};

#endif
