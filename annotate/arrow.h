#ifndef ARROW_H
#define ARROW_H

#include <QGraphicsLineItem>

// A line with a filled head at its second point.
class Arrow : public QGraphicsLineItem
{
public:
    enum { Type = UserType + 4 };

    explicit Arrow(QGraphicsItem *parent = nullptr);

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
               QWidget *widget = nullptr) override;
    int type() const override { return Type; }

    // The tip and the two back corners of the head of an arrow along the
    // line; empty for a line of length 0.
    static QPolygonF headPolygon(const QLineF &line);
};

#endif
