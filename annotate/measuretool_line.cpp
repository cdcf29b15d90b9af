/*
 * Turns one press, drag and release into a line measurement, then ends all tools. measuredValue
 * reads the line while the tool still holds it.
 */
#include "measuretool_line.h"

#include "diagramscene.h"
#include "measureline.h"

MeasureTool_Line::MeasureTool_Line(DiagramScene *scene, bool withUndo)
    : MeasureTool(scene)
    , withUndo(withUndo)
{
}

MeasureTool_Line::~MeasureTool_Line() = default;

void MeasureTool_Line::mousePress(const QPointF &pos)
{
    item = std::make_unique<MeasureLine>(measureStyle());
    startLine(item.get(), pos);
}

void MeasureTool_Line::mouseMove(const QPointF &pos)
{
    dragLine(item.get(), pos);
}

void MeasureTool_Line::mouseRelease(const QPointF &pos)
{
    if (anchorPoint) {
        item->setLine(QLineF(*anchorPoint, pos));
        // Otherwise the item stays owned here until deleteTools deletes the tool, and deleting it
        // takes the line out of the scene.
        if (withUndo)
            scene->record(item.release());
        anchorPoint.reset();
    }
    // Deletes this tool too.
    scene->deleteTools();
}

double MeasureTool_Line::measuredValue() const
{
    // Once the line is recorded the tool no longer holds it, so this gives 0.
    return item ? item->measuredValue() : 0.0;
}
