#ifndef MEASURETOOL_H
#define MEASURETOOL_H

#include <QPointF>

#include <optional>

class DiagramScene;
class DrawingStyle;
class QGraphicsLineItem;

// Turns the scene's mouse events in a measuring mode into a measurement
// item. The scene makes and owns the tools and forwards presses, moves and
// releases to the one it last pressed.
class MeasureTool
{
public:
    virtual ~MeasureTool() = default;
    MeasureTool(const MeasureTool &) = delete;
    MeasureTool &operator=(const MeasureTool &) = delete;

    virtual void mouseMove(const QPointF &pos) = 0;
    virtual void mousePress(const QPointF &pos) = 0;
    virtual void mouseRelease(const QPointF &pos) = 0;

    // Whether a measurement has been started and not yet finished.
    bool inProgress() const { return anchorPoint.has_value(); }

protected:
    explicit MeasureTool(DiagramScene *scene);

    // The scene's measurement style, which new items copy.
    const DrawingStyle &measureStyle() const;
    // Starts a measurement at the press: the item's line from there to
    // there, in the scene.
    void startLine(QGraphicsLineItem *item, const QPointF &pos);
    // Draws the line of the measurement in progress out to the pointer.
    void dragLine(QGraphicsLineItem *item, const QPointF &pos) const;

    DiagramScene *const scene;
    // Where the measurement in progress started.
    std::optional<QPointF> anchorPoint;
};

#endif
