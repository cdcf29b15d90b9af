#include "measurecircle.h"

#include "drawingstyle.h"
#include "scalecalibration.h"

#include <QPainter>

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
    const double radius = scale->lengthInUnit(circleRect(line()).width() / 2);
    return sizeLine(style, radius) + QStringLiteral("\nC=") + style.formatValue(2 * radius * pi)
           + QStringLiteral("\nS=") + style.formatValue(radius * (radius * pi)) + QStringLiteral("^2");
}

QRectF MeasureCircle::labelBox(const QRectF &circle, const QString &text) const
{
    const QSizeF size = textSize(text);
    const QPointF centre = circle.center();
    return QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
}

QRectF MeasureCircle::boundingRect() const
{
    const QRectF circle = circleRect(line());
    const QString text = labelText();
    const QRectF drawn = text.isEmpty() ? circle : circle.united(labelBox(circle, text));
    const qreal m = margin();
    return drawn.normalized().adjusted(-m, -m, m, m);
}

void MeasureCircle::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    beginPaint(painter);
    const QRectF circle = circleRect(line());
    if (circle.width() == 0)
        return;
    painter->drawLine(line());
    painter->drawEllipse(circle);

    const QString text = labelText();
    painter->setPen(labelPen());
    painter->drawText(circle.united(labelBox(circle, text)), labelFlags, text);
}

void MeasureCircle::labelChanged()
{
    prepareGeometryChange();
    update();
}
