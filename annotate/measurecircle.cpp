/*
 * Draws a circle measurement from its line. circleRect turns the line into the circle's square,
 * and labelText gives the size line, circumference and area in the calibration's unit. labelBox
 * places that text beside the line, inside the circle when it fits. boundingRect and paint use the
 * same box, so the scene repaints what is drawn. circleRect and sizeLine are virtual, so a
 * subclass can read the line as a radius instead.
 */
#include "measurecircle.h"

#include "drawingstyle.h"
#include "scalecalibration.h"

#include <QPainter>
#include <QTransform>

namespace {

// The areas are computed with this value, not the full constant.
constexpr double pi = 3.141592653;
constexpr int labelFlags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextDontClip;

} // namespace

MeasureCircle::MeasureCircle(const DrawingStyle &measureStyle, QGraphicsItem *parent)
    : QGraphicsLineItem(parent)
    , MeasureLabel(measureStyle)
{
}

QRectF MeasureCircle::circleRect(const QLineF &line) const
{
    const double diameter = line.length();
    const QPointF centre = line.center();
    return QRectF(centre.x() - diameter / 2, centre.y() - diameter / 2, diameter, diameter);
}

QString MeasureCircle::sizeLine(const DrawingStyle &style, double radius) const
{
    return QStringLiteral("D=") + style.formatValue(2 * radius);
}

QString MeasureCircle::labelText() const
{
    const ScaleCalibration *scale = calibration(this);
    if (!scale)
        return QString();
    const DrawingStyle &style = *scale->measureStyle;
    // The radius is half the square's width, so it follows circleRect. For a diameter of 10 in the
    // unit the label reads D=10, C about 31.4 and S about 78.5, in formatValue's format.
    const double radius = scale->lengthInUnit(circleRect(line()).width() / 2);
    return sizeLine(style, radius) + QStringLiteral("\nC=") + style.formatValue(2 * radius * pi)
           + QStringLiteral("\nS=") + style.formatValue(radius * (radius * pi)) + QStringLiteral("^2");
}

// Beside the line through the centre, never across it: on the side below it
// on the screen, inside the circle where the circle holds it, else outside.
QRectF MeasureCircle::labelBox(const QRectF &circle, const QString &text) const
{
    const QSizeF size = textSize(text);
    const QLineF across = line();
    QPointF normal(0, 1);
    if (across.length() > 0) {
        const QLineF unit = across.unitVector();
        // The normal is turned to point down the screen, or right for a vertical line, so the side
        // the label takes does not depend on which way the line was dragged.
        normal = QPointF(-unit.dy(), unit.dx());
        if (normal.y() < 0 || (normal.y() == 0 && normal.x() < 0))
            normal = -normal;
    }
    // How far the box reaches along the normal from its centre.
    const qreal reach = qAbs(normal.x()) * size.width() / 2 + qAbs(normal.y()) * size.height() / 2;
    const qreal clearance = linePen.widthF() / 2 + inkOverhang;
    const QPointF centre = circle.center();
    const qreal radius = circle.width() / 2;
    const auto boxAt = [&](qreal distance) {
        const QPointF middle = centre + normal * distance;
        return QRectF(middle.x() - size.width() / 2, middle.y() - size.height() / 2, size.width(),
                      size.height());
    };
    const QRectF inside = boxAt(reach + clearance);
    const qreal room = radius - clearance;
    const auto holds = [&](const QPointF &corner) { return QLineF(centre, corner).length() <= room; };
    // Example with radius 50, a 60 by 40 box under a horizontal line and pen width 2: clearance is
    // 5 and reach is 20, so the corners sit at (±30, 5) and (±30, 45). These are about 54 out,
    // beyond room 45, so the box goes to 75 below the centre.
    if (holds(inside.topLeft()) && holds(inside.topRight()) && holds(inside.bottomLeft())
        && holds(inside.bottomRight()))
        return inside;
    return boxAt(radius + reach + clearance);
}

QRectF MeasureCircle::boundingRect() const
{
    const QRectF circle = circleRect(line());
    const QString text = labelText();
    const QRectF drawn =
        text.isEmpty() ? circle
                       : circle.united(labelBounds(this, QTransform(), labelBox(circle, text), labelFlags, text));
    const qreal m = margin();
    return drawn.normalized().adjusted(-m, -m, m, m);
}

void MeasureCircle::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    beginPaint(painter);
    const QRectF circle = circleRect(line());
    // A zero-width square has no circle, so neither the line nor the label is drawn.
    if (circle.width() == 0)
        return;
    painter->drawLine(line());
    painter->drawEllipse(circle);

    const QString text = labelText();
    drawLabel(painter, this, QTransform(), labelBox(circle, text), labelFlags, text);
}

void MeasureCircle::labelChanged()
{
    prepareGeometryChange();
    update();
}
