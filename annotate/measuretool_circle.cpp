/*
 * Turns one press, drag and release into a circle measurement. The circle is recorded in the scene
 * unless it is released where it was pressed.
 */
#include "measuretool_circle.h"

#include "diagramscene.h"
#include "measurecircle.h"

MeasureTool_Circle::MeasureTool_Circle(DiagramScene *scene)
    : MeasureTool(scene)
{
}

MeasureTool_Circle::~MeasureTool_Circle() = default;

std::unique_ptr<MeasureCircle> MeasureTool_Circle::createItem() const
{
    return std::make_unique<MeasureCircle>(measureStyle());
}

void MeasureTool_Circle::mousePress(const QPointF &pos)
{
    // createItem is virtual, so the half-circle tool gets its own item type through these same
    // steps.
    item = createItem();
    startLine(item.get(), pos);
}

void MeasureTool_Circle::mouseMove(const QPointF &pos)
{
    dragLine(item.get(), pos);
}

void MeasureTool_Circle::mouseRelease(const QPointF &pos)
{
    if (anchorPoint) {
        if (pos == *anchorPoint) {
            // Deleting the item also takes it out of the scene, as with any deleted QGraphicsItem.
            item.reset();
        } else {
            item->setLine(QLineF(*anchorPoint, pos));
            scene->record(item.release());
        }
        anchorPoint.reset();
    }
    // Deletes this tool too.
    scene->deleteTools();
}
