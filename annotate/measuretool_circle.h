#ifndef MEASURETOOL_CIRCLE_H
#define MEASURETOOL_CIRCLE_H

#include "measuretool.h"

#include <memory>

class MeasureCircle;

// Measures a circle over the dragged diameter, then ends all tools. One
// released where it was pressed is no circle.
class MeasureTool_Circle : public MeasureTool
{
public:
    explicit MeasureTool_Circle(DiagramScene *scene);
    ~MeasureTool_Circle() override;

    void mouseMove(const QPointF &pos) override;
    void mousePress(const QPointF &pos) override;
    void mouseRelease(const QPointF &pos) override;

protected:
    // A new item in the measurement style, not yet in the scene.
    virtual std::unique_ptr<MeasureCircle> createItem() const;

private:
    // Until it is recorded.
    std::unique_ptr<MeasureCircle> item;
};

#endif
