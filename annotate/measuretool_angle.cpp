/*
 * Runs the angle measurement as three states. The first press and drag place the first arm, and
 * its release moves on to the second arm. A press then fixes the second arm, and the release after
 * it records the item and ends the tools.
 */
#include "measuretool_angle.h"

#include "diagramscene.h"
#include "measureangle.h"

MeasureTool_Angle::MeasureTool_Angle(DiagramScene *scene)
    : MeasureTool(scene)
{
}

MeasureTool_Angle::~MeasureTool_Angle() = default;

void MeasureTool_Angle::setArms(const QPointF &firstEnd, const QPointF &secondEnd)
{
    item->setArms(QLineF(*anchorPoint, firstEnd), QLineF(*anchorPoint, secondEnd));
}

void MeasureTool_Angle::mousePress(const QPointF &pos)
{
    switch (state) {
    case PlacingFirstArm:
        // A press is ignored while the first arm is still held, including after a release on the
        // apex itself.
        if (anchorPoint)
            return;
        anchorPoint = pos;
        item = std::make_unique<MeasureAngle>(measureStyle());
        setArms(pos, pos);
        scene->addItem(item.get());
        break;
    case PlacingSecondArm:
        item->setAcceptHoverEvents(false);
        setArms(armEnd, pos);
        state = Finishing;
        break;
    case Finishing:
        break;
    }
}

void MeasureTool_Angle::mouseMove(const QPointF &pos)
{
    if (!anchorPoint)
        return;
    switch (state) {
    case PlacingFirstArm:
        // While the first arm is being placed, the second lies on the apex with no length, so only
        // the first arm is drawn, without arc or label.
        setArms(pos, *anchorPoint);
        break;
    case PlacingSecondArm:
        setArms(armEnd, pos);
        break;
    case Finishing:
        break;
    }
}

void MeasureTool_Angle::mouseRelease(const QPointF &pos)
{
    if (!anchorPoint)
        return;
    switch (state) {
    case PlacingFirstArm:
        setArms(pos, *anchorPoint);
        // The view now sends moves without a button, for the second arm.
        item->setAcceptHoverEvents(true);
        // A release on the apex keeps the first arm being placed; a later release elsewhere moves
        // on.
        if (pos != *anchorPoint) {
            armEnd = pos;
            state = PlacingSecondArm;
        }
        break;
    case PlacingSecondArm:
        break;
    case Finishing:
        // The state is reset and the item released before deleteTools, because nothing of this
        // tool may be touched after it.
        anchorPoint.reset();
        state = PlacingFirstArm;
        item->setAcceptHoverEvents(false);
        scene->record(item.release());
        // Deletes this tool too.
        scene->deleteTools();
        break;
    }
}
