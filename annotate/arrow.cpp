/*
 * Draws an arrow as a line item with a filled triangular head at its end point. headPolygon works
 * out the head on each call, and boundingRect, shape and paint all use it, so the three agree on
 * where the head lies.
 */
#include "arrow.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <QtMath>

#include <cmath>

namespace {

// The head's geometry, with its rounded constants: sides 20 long at about 18
// degrees to the shaft, not quite symmetric.
constexpr double fullTurn = 6.28;
constexpr double halfTurn = 3.14;
constexpr double headAngle = 1.256;
constexpr double headSide = 20.0;

// Lines this short or shorter get no head.
constexpr double shortestWithHead = 1.0;

} // namespace

Arrow::Arrow(QGraphicsItem *parent)
    : QGraphicsLineItem(parent)
{
}

QPolygonF Arrow::headPolygon(const QLineF &line)
{
    const double length = line.length();
    if (!(length > 0))
        return QPolygonF();
    // acos gives the line's angle from the x axis, from 0 to about pi. Where dy is 0 or more the
    // angle becomes fullTurn minus it, so a line pointing down with dx 0 and dy 10 gets 6.28 -
    // 1.57. qBound stops rounding from pushing the cosine past ±1, where acos yields NaN.
    double angle = std::acos(qBound(-1.0, line.dx() / length, 1.0));
    if (line.dy() >= 0)
        angle = fullTurn - angle;
    const QPointF tip = line.p2();
    const QPointF first(std::sin(angle + headAngle) * headSide, std::cos(angle + headAngle) * headSide);
    const QPointF second(std::sin(angle + halfTurn - headAngle) * headSide,
                         std::cos(angle + halfTurn - headAngle) * headSide);
    return QPolygonF({tip, tip - first, tip - second});
}

QRectF Arrow::boundingRect() const
{
    // The margin is half the pen width plus 10; a pen of width 2 gives (2 + 20) / 2 = 11 on each
    // side of the box the two points span.
    const qreal extra = (pen().width() + 20) / 2.0;
    const QRectF shaft = QRectF(line().p1(), line().p2()).normalized().adjusted(-extra, -extra, extra, extra);
    if (line().length() <= shortestWithHead)
        return shaft;
    // A short arrow's head reaches back past the start of its line.
    QPainterPath head;
    head.addPolygon(headPolygon(line()));
    head.closeSubpath();
    const QRectF stroked = QPainterPathStroker(pen()).createStroke(head).boundingRect();
    return shaft.united(head.boundingRect().united(stroked).adjusted(-1, -1, 1, 1));
}

QPainterPath Arrow::shape() const
{
    QPainterPath path = QGraphicsLineItem::shape();
    path.addPolygon(headPolygon(line()));
    return path;
}

void Arrow::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->setPen(pen());
    painter->setBrush(QBrush(pen().color(), Qt::SolidPattern));
    painter->drawLine(line());
    // Uses the same threshold as boundingRect, so a head is only painted when the reported bounds
    // include it.
    if (line().length() > shortestWithHead)
        painter->drawPolygon(headPolygon(line()), Qt::OddEvenFill);
}
