/*
 * Records one line measurement per drag and chains each from the previous release. The tool never
 * ends the tools itself.
 */
#include "measuretool_polyline.h"

#include "diagramscene.h"
#include "measureline.h"

MeasureTool_PolyLine::MeasureTool_PolyLine(DiagramScene *scene)
    : MeasureTool(scene)
{
}

MeasureTool_PolyLine::~MeasureTool_PolyLine() = default;

void MeasureTool_PolyLine::mousePress(const QPointF &pos)
{
    segment = std::make_unique<MeasureLine>(measureStyle());
    startLine(segment.get(), pos);
}

void MeasureTool_PolyLine::mouseMove(const QPointF &pos)
{
    dragLine(segment.get(), pos);
}

void MeasureTool_PolyLine::mouseRelease(const QPointF &pos)
{
    if (!anchorPoint)
        return;
    // While dragged, the segment starts at the press. At release it is redrawn from the chain's
    // end, so a segment pressed away from the chain still joins it.
    segment->setLine(QLineF(chainEnd.value_or(*anchorPoint), pos));
    anchorPoint.reset();
    chainEnd = pos;
    scene->record(segment.release());
}
