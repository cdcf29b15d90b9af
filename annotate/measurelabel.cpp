#include "measurelabel.h"

#include "diagramscene.h"
#include "drawingstyle.h"

#include <QFontMetricsF>
#include <QGraphicsItem>
#include <QPainter>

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
    return (linePen.widthF() + 20) / 2;
}

const ScaleCalibration *MeasureLabel::calibration(const QGraphicsItem *item)
{
    const auto *scene = qobject_cast<const DiagramScene *>(item->scene());
    return scene ? scene->calibration() : nullptr;
}
