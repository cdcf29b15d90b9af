/*
 * Draws an angle measurement as a graphics item. setArms stores two arms from a shared apex.
 * boundingRect and paint both derive the arc square, the label text and the label box from those
 * arms. The label is laid out in the first arm's rotated frame through the MeasureLabel helpers,
 * which may shift it onto the picture.
 */
#include "measureangle.h"

#include <QPainter>
#include <QPolygonF>

namespace {

// From the apex along the first arm, just under it.
constexpr int labelFlags = Qt::AlignLeft | Qt::AlignBottom | Qt::TextDontClip;

} // namespace

MeasureAngle::MeasureAngle(const DrawingStyle &measureStyle, QGraphicsItem *parent)
    : QGraphicsItem(parent)
    , MeasureLabel(measureStyle)
{
}

void MeasureAngle::setArms(const QLineF &first, const QLineF &second)
{
    // The bounds depend on both arms, so the scene must hear of the change before they move.
    prepareGeometryChange();
    arm1 = first;
    arm2 = second;
    update();
}

bool MeasureAngle::hasSecondArm() const
{
    return arm2.length() > 0;
}

QString MeasureAngle::labelText() const
{
    // angleTo gives 0 to 360 degrees, so arms pointing right and then up on the screen give
    // "90.000".
    return hasSecondArm() ? QString::number(arm1.angleTo(arm2), 'f', 3) : QString();
}

QRectF MeasureAngle::arcRect() const
{
    // An arm of length 80 gives an arc radius of 20, in a 40 by 40 square centred on the apex.
    const double distance = arm1.length() / 4;
    const QPointF apex = arm1.p1();
    return QRectF(apex.x() - distance, apex.y() - distance, 2 * distance, 2 * distance);
}

QTransform MeasureAngle::frame() const
{
    const QPointF apex = arm1.p1();
    // Rotating by minus the arm's angle about the apex makes frame x run along the arm, because
    // QLineF angles grow counter-clockwise on the screen.
    return QTransform().translate(apex.x(), apex.y()).rotate(-arm1.angle()).translate(-apex.x(), -apex.y());
}

QRectF MeasureAngle::labelBox(const QString &text) const
{
    const QPointF apex = arm1.p1();
    return QRectF(apex.x(), apex.y(), arm1.length(), textSize(text).height() + 4);
}

QRectF MeasureAngle::boundingRect() const
{
    QRectF drawn = QPolygonF({arm1.p1(), arm1.p2(), arm2.p2()}).boundingRect();
    if (hasSecondArm()) {
        const QString text = labelText();
        drawn = drawn.united(arcRect()).united(labelBounds(this, frame(), labelBox(text), labelFlags, text));
    }
    const qreal m = margin();
    return drawn.normalized().adjusted(-m, -m, m, m);
}

void MeasureAngle::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    beginPaint(painter);
    painter->drawLine(arm1);
    if (!hasSecondArm())
        return;
    painter->drawLine(arm2);
    const double span = arm1.angleTo(arm2);
    // drawArc counts in sixteenths of a degree, counter-clockwise from the first arm, the same way
    // angleTo measures.
    painter->drawArc(arcRect(), int(arm1.angle() * 16), int(span * 16));

    const QString text = labelText();
    drawLabel(painter, this, frame(), labelBox(text), labelFlags, text);
}

void MeasureAngle::labelChanged()
{
    prepareGeometryChange();
    update();
}
