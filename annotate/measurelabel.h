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
class QTransform;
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
    // How far a text's ink may reach past its box in the font's measures:
    // glyphs that overhang their advance, and antialiasing.
    static constexpr qreal inkOverhang = 4;

    // The size of a text in the label font.
    QSizeF textSize(const QString &text) const;
    // Where a text drawn into the box with the flags lies.
    QRectF textRect(const QRectF &box, int flags, const QString &text) const;
    // Around what is drawn: the line pen, antialiasing and the end ticks.
    qreal margin() const;

    // A label is the text drawn into a box of the frame's coordinates, then
    // moved as a whole onto the picture of the item's scene where it would
    // cross the picture's edge: a saved or copied picture holds the picture
    // alone, and a label cut there would read as another number.
    void drawLabel(QPainter *painter, const QGraphicsItem *item, const QTransform &frame,
                   const QRectF &box, int flags, const QString &text) const;
    // Where that label lies in the item's coordinates.
    QRectF labelBounds(const QGraphicsItem *item, const QTransform &frame, const QRectF &box,
                       int flags, const QString &text) const;

    // The calibration of the item's scene; null while it is in none.
    static const ScaleCalibration *calibration(const QGraphicsItem *item);

    QFont labelFont;
    QColor labelColor;
    QPen linePen;

private:
    QPointF shiftOntoPicture(const QGraphicsItem *item, const QTransform &frame, const QRectF &box,
                             int flags, const QString &text) const;
};

#endif
