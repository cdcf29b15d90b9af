/*
 * Draws a distance measurement. The line runs along x in its own rotated frame, with a tick across
 * each end, and its calibrated length is drawn as a label centred under it. boundingRect maps that
 * same frame back and adds the label's bounds and the margin, matching what paint draws.
 */
#include "measureline.h"

#include "drawingstyle.h"
#include "scalecalibration.h"

#include <QPainter>

namespace {

constexpr int tickHalf = 8;
// Centred on the segment and under it in the line's frame; it overflows both
// ends alike when it is wider than the line.
constexpr int labelFlags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::AlignBottom | Qt::TextDontClip;

} // namespace

MeasureLine::MeasureLine(const DrawingStyle &measureStyle, QGraphicsItem *parent)
    : QGraphicsLineItem(parent)
    , MeasureLabel(measureStyle)
{
    // The line and its ticks are the measurement itself, so a style with no line pen still draws
    // them.
    if (linePen.style() == Qt::NoPen)
        linePen.setStyle(Qt::SolidLine);
}

double MeasureLine::measuredValue() const
{
    const ScaleCalibration *scale = calibration(this);
    return scale ? scale->lengthInUnit(line().length()) : 0.0;
}

QString MeasureLine::labelText() const
{
    const ScaleCalibration *scale = calibration(this);
    if (!scale)
        return QString();
    return scale->measureStyle->formatValue(scale->lengthInUnit(line().length()));
}

QTransform MeasureLine::frame() const
{
    const QPointF start = line().p1();
    return QTransform().translate(start.x(), start.y()).rotate(-line().angle()).translate(-start.x(), -start.y());
}

QRectF MeasureLine::labelBox(const QString &text) const
{
    const QPointF start = line().p1();
    // The box runs the line's length, cut to whole units, and is 4 taller than the text.
    return QRectF(start.x(), start.y(), int(line().length()), textSize(text).height() + 4);
}

QRectF MeasureLine::boundingRect() const
{
    const QPointF start = line().p1();
    // The margin holds the ticks and the pen.
    QRectF drawn = frame().mapRect(QRectF(start.x(), start.y(), line().length(), 0));
    const QString text = labelText();
    if (!text.isEmpty())
        drawn = drawn.united(labelBounds(this, frame(), labelBox(text), labelFlags, text));
    const qreal m = margin();
    return drawn.normalized().adjusted(-m, -m, m, m);
}

void MeasureLine::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    beginPaint(painter);
    painter->save();
    painter->setTransform(frame(), true);
    const double x = line().p1().x();
    const double y = line().p1().y();
    const double length = line().length();
    painter->drawLine(QPoint(int(x), int(y)), QPoint(int(x + length), int(y)));
    // Each tick reaches 8 above and below the line in its frame, so it stays across the line in
    // any direction.
    painter->drawLine(QPoint(int(x), int(y - tickHalf)), QPoint(int(x), int(y + tickHalf)));
    painter->drawLine(QPoint(int(x + length), int(y - tickHalf)), QPoint(int(x + length), int(y + tickHalf)));
    painter->restore();

    const QString text = labelText();
    drawLabel(painter, this, frame(), labelBox(text), labelFlags, text);
}

void MeasureLine::labelChanged()
{
    prepareGeometryChange();
    update();
}
