#ifndef MEASURELABEL_H
#define MEASURELABEL_H

#include <QColor>
#include <QFont>
#include <QPen>
#include <QRectF>

class DrawingStyle;
class QGraphicsItem;
class QPainter;
class QString;
class ScaleCalibration;

// What a measurement item copies from the measurement style when it is made,
// and how it lays out its label. The label's text follows the scene's unit
// and calibration at every paint, so its bounds change with them.
class MeasureLabel
{
public:
    virtual ~MeasureLabel() = default;

    // To be called after the unit or the calibration changed, so that the
    // scene takes the item's new bounds.
    virtual void labelChanged() = 0;

protected:
    explicit MeasureLabel(const DrawingStyle &measureStyle);

    // Antialiased, in the label font, with the line pen and no brush.
    void beginPaint(QPainter *painter) const;
    // The line pen in the label colour. Always drawn, also when the line pen
    // draws nothing: a measurement without its value is no measurement.
    QPen labelPen() const;
    // The size of a text in the label font.
    QSizeF textSize(const QString &text) const;
    // Where a text drawn into the box with the flags lies.
    QRectF textRect(const QRectF &box, int flags, const QString &text) const;
    // Around what is drawn: the line pen, antialiasing and the end ticks.
    qreal margin() const;

    // The calibration of the item's scene; null while it is in none.
    static const ScaleCalibration *calibration(const QGraphicsItem *item);

    QFont labelFont;
    QColor labelColor;
    QPen linePen;
};

#endif
