#ifndef MEASURETOOL_LINE_H
#define MEASURETOOL_LINE_H

#include "measuretool.h"

#include <memory>

class MeasureLine;

// Measures one line from the press to the release, then ends all tools. A
// calibration line is not recorded: it goes with the tool.
class MeasureTool_Line : public MeasureTool
{
public:
    MeasureTool_Line(DiagramScene *scene, bool withUndo);
    ~MeasureTool_Line() override;

    void mouseMove(const QPointF &pos) override;
    void mousePress(const QPointF &pos) override;
    void mouseRelease(const QPointF &pos) override;

    bool isCalibration() const { return !withUndo; }
    // The line being drawn, in the current unit; 0 when there is none.
    double measuredValue() const;

private:
    // Until it is recorded.
    std::unique_ptr<MeasureLine> item;
    bool withUndo;
};

#endif
