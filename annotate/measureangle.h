#ifndef MEASUREANGLE_H
#define MEASUREANGLE_H

#include "measurelabel.h"

#include <QGraphicsItem>
#include <QLineF>

class DrawingStyle;

// A measured angle between two arms from one apex, with an arc a quarter of
// the first arm out and the angle in degrees along the first arm.
class MeasureAngle : public QGraphicsItem, public MeasureLabel
{
public:
    enum { Type = UserType + 14 };

    explicit MeasureAngle(const DrawingStyle &measureStyle, QGraphicsItem *parent = nullptr);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
               QWidget *widget = nullptr) override;
    int type() const override { return Type; }
    void labelChanged() override;

    // Both arms run from the apex.
    void setArms(const QLineF &first, const QLineF &second);
    QLineF firstArm() const { return arm1; }
    QLineF secondArm() const { return arm2; }

    // Counter-clockwise on the screen from the first arm to the second, with
    // three decimals; empty while the second arm has no length.
    QString labelText() const;

private:
    bool hasSecondArm() const;
    QRectF arcRect() const;
    // The first arm's own frame, in which it runs from the apex along x.
    QTransform frame() const;
    QRectF labelBox(const QString &text) const;

    QLineF arm1;
    QLineF arm2;
};

#endif
