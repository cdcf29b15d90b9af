/*
 * Holds the steps that the measuring tools share. A press stores the anchor and puts the item's
 * zero-length line in the scene. Later moves stretch the line from the anchor until a tool resets
 * it.
 */
#include "measuretool.h"

#include "diagramscene.h"
#include "scalecalibration.h"

#include <QGraphicsLineItem>

MeasureTool::MeasureTool(DiagramScene *scene)
    : scene(scene)
{
}

const DrawingStyle &MeasureTool::measureStyle() const
{
    return *scene->calibration()->measureStyle;
}

void MeasureTool::startLine(QGraphicsLineItem *item, const QPointF &pos)
{
    anchorPoint = pos;
    item->setLine(QLineF(pos, pos));
    scene->addItem(item);
}

void MeasureTool::dragLine(QGraphicsLineItem *item, const QPointF &pos) const
{
    if (anchorPoint)
        item->setLine(QLineF(*anchorPoint, pos));
}
