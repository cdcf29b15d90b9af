/*
 * Holds the style a measurement item copied when it was made and lays out its label. drawLabel and
 * labelBounds share one frame, box and shift, so what is painted lies inside the bounds the item
 * reports. shiftOntoPicture reads the picture's size from the scene's calibration and moves the
 * label inside it.
 */
#include "measurelabel.h"

#include "diagramscene.h"
#include "drawingstyle.h"
#include "scalecalibration.h"

#include <QFontMetricsF>
#include <QGraphicsItem>
#include <QPainter>
#include <QTransform>

MeasureLabel::MeasureLabel(const DrawingStyle &measureStyle)
    : labelFont(measureStyle.font)
    , labelColor(measureStyle.color)
    , linePen(measureStyle.pen)
{
}

void MeasureLabel::beginPaint(QPainter *painter) const
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setFont(labelFont);
    painter->setPen(linePen);
    painter->setBrush(Qt::NoBrush);
}

QPen MeasureLabel::labelPen() const
{
    QPen pen = linePen;
    pen.setStyle(Qt::SolidLine);
    pen.setColor(labelColor);
    return pen;
}

QSizeF MeasureLabel::textSize(const QString &text) const
{
    return QFontMetricsF(labelFont).size(0, text);
}

QRectF MeasureLabel::textRect(const QRectF &box, int flags, const QString &text) const
{
    return QFontMetricsF(labelFont).boundingRect(box, flags, text);
}

qreal MeasureLabel::margin() const
{
    // A pen of width 2 gives a margin of 11: half the pen plus 10, which also covers a line's end
    // ticks of 8.
    return (linePen.widthF() + 20) / 2;
}

QPointF MeasureLabel::shiftOntoPicture(const QGraphicsItem *item, const QTransform &frame,
                                       const QRectF &box, int flags, const QString &text) const
{
    const ScaleCalibration *scale = calibration(item);
    if (!scale || scale->imageWidth <= 0 || scale->imageHeight <= 0)
        return QPointF();
    const QRectF label = item->mapRectToScene(frame.mapRect(textRect(box, flags, text)));
    // A label wider than the picture keeps its start on it.
    const auto onto = [](qreal low, qreal high, qreal size) -> qreal {
        const qreal first = inkOverhang;
        const qreal last = size - inkOverhang;
        // For a picture 100 wide the label must lie within 4 to 96. A label from -10 to 30 moves
        // by 14, one from 80 to 110 moves by -14, and one wider than 92 starts at 4.
        if (low < first || high - low > last - first)
            return first - low;
        return high > last ? last - high : 0;
    };
    const QPointF shift(onto(label.left(), label.right(), scale->imageWidth),
                        onto(label.top(), label.bottom(), scale->imageHeight));
    const QPointF centre = label.center();
    // The shift is found in scene coordinates. Mapping the centre and the shifted centre back and
    // subtracting gives the shift in item coordinates, which also holds for a rotated or scaled
    // item.
    return item->mapFromScene(centre + shift) - item->mapFromScene(centre);
}

void MeasureLabel::drawLabel(QPainter *painter, const QGraphicsItem *item, const QTransform &frame,
                             const QRectF &box, int flags, const QString &text) const
{
    painter->save();
    // The shift is applied before the frame, in item coordinates, in the same order labelBounds
    // uses.
    painter->translate(shiftOntoPicture(item, frame, box, flags, text));
    painter->setTransform(frame, true);
    painter->setPen(labelPen());
    painter->drawText(box, flags, text);
    painter->restore();
}

QRectF MeasureLabel::labelBounds(const QGraphicsItem *item, const QTransform &frame, const QRectF &box,
                                 int flags, const QString &text) const
{
    // The text may overflow its box without clipping, so the box is united with the text's own
    // rect.
    return frame.mapRect(box.united(textRect(box, flags, text)))
        .translated(shiftOntoPicture(item, frame, box, flags, text));
}

const ScaleCalibration *MeasureLabel::calibration(const QGraphicsItem *item)
{
    const auto *scene = qobject_cast<const DiagramScene *>(item->scene());
    // The result is also null when the item's scene is not a DiagramScene.
    return scene ? scene->calibration() : nullptr;
}
