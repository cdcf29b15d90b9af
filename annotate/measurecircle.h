#ifndef MEASURECIRCLE_H
#define MEASURECIRCLE_H

#include "measurelabel.h"

#include <QGraphicsLineItem>

class DrawingStyle;

// A measured circle given by a diameter, with its diameter, circumference
// and area in the current unit written beside the line through its centre.
class MeasureCircle : public QGraphicsLineItem, public MeasureLabel
{
public:
    enum { Type = UserType + 12 };

    explicit MeasureCircle(const DrawingStyle &measureStyle, QGraphicsItem *parent = nullptr);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
               QWidget *widget = nullptr) override;
    int type() const override { return Type; }
    void labelChanged() override;

    // The square around the circle that the line gives.
    virtual QRectF circleRect(const QLineF &line) const;
    // Empty while the circle is in no scene.
    QString labelText() const;

protected:
    // The first line of the label, for a circle of that radius in the unit.
    virtual QString sizeLine(const DrawingStyle &style, double radius) const;

private:
    QRectF labelBox(const QRectF &circle, const QString &text) const;
};

#endif
