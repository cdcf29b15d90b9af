#ifndef MEASURETOOL_POLYLINE_H
#define MEASURETOOL_POLYLINE_H

#include "measuretool.h"

#include <memory>
#include <optional>

class MeasureLine;

// Measures a chain of lines, one per drag: every segment after the first
// starts where the previous one ended, wherever it was pressed. The chain
// lasts until another tool ends all tools.
class MeasureTool_PolyLine : public MeasureTool
{
public:
    explicit MeasureTool_PolyLine(DiagramScene *scene);
    ~MeasureTool_PolyLine() override;

    void mouseMove(const QPointF &pos) override;
    void mousePress(const QPointF &pos) override;
    void mouseRelease(const QPointF &pos) override;

private:
    std::optional<QPointF> chainEnd;
    // The segment being drawn, until it is recorded.
    std::unique_ptr<MeasureLine> segment;
};

#endif
