#ifndef MEASURETOOL_ANGLE_H
#define MEASURETOOL_ANGLE_H

#include "measuretool.h"

#include <memory>

class MeasureAngle;

// Measures an angle: a drag from the apex to the end of the first arm, then
// a click at the end of the second, which follows the pointer meanwhile.
class MeasureTool_Angle : public MeasureTool
{
public:
    explicit MeasureTool_Angle(DiagramScene *scene);
    ~MeasureTool_Angle() override;

    void mouseMove(const QPointF &pos) override;
    void mousePress(const QPointF &pos) override;
    void mouseRelease(const QPointF &pos) override;

private:
    enum State {
        PlacingFirstArm = 0,
        PlacingSecondArm = 1,
        Finishing = 2,
    };

    void setArms(const QPointF &firstEnd, const QPointF &secondEnd);

    State state = PlacingFirstArm;
    QPointF armEnd;
    // Until it is recorded.
    std::unique_ptr<MeasureAngle> item;
};

#endif
