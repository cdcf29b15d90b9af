/*
 * Drives the scene's measuring tools with simulated mouse input and checks which measurement items
 * and undo steps result. The tools covered are the any-angle line, the continuous line whose
 * segments chain end to end, the diameter and radius circles, and the three-click angle. Each test
 * gets a fresh, shown SceneRig, and the drag helper sets the mode, then presses, moves and
 * releases through rig->mouse. Results are read from the rig's items, mostly through
 * measuredLines, and from the undo stack, where each finished measurement should add one command.
 */
#include "measureangle.h"
#include "measurecircle.h"
#include "measurehalfcircle.h"
#include "measureline.h"
#include "scenerig.h"

#include <QtTest>

#include <memory>

// Lets tool modes sit in QTest data columns.
Q_DECLARE_METATYPE(DiagramScene::Mode)

namespace {

// Collects the line of every MeasureLine in the order itemsOf returns them. The tests compare
// whole lists and take last() as the newest segment, so they rely on that order following
// creation.
QList<QLineF> measuredLines(const SceneRig &rig)
{
    QList<QLineF> lines;
    for (const MeasureLine *line : rig.itemsOf<MeasureLine>())
        lines.append(line->line());
    return lines;
}

} // namespace

class TestMeasureTools : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void anyAngleLine();
    void continuousLineChainsItsSegments();
    void chainGoesOnAcrossDrawingsAndEndsWithAnotherTool();
    void undoneSegmentLeavesTheChainEnd();
    void chainIgnoresOtherClicks();
    void circleReleasedWherePressedLeavesNothing_data();
    void circleReleasedWherePressedLeavesNothing();
    void circleIsDragged_data();
    void circleIsDragged();
    void angleInThreeClicks();
    void angleApexAlone();
    void halfDrawnAngleGoesWhenAnotherToolFinishes();
    void clearingInTheMiddleOfAnAngle();
    void lostReleaseEndsTheOldTool();
    void everyMeasurementIsOneUndoStep();

private:
    void drag(DiagramScene::Mode mode, const QPointF &from, const QPointF &to);

    std::unique_ptr<SceneRig> rig;
};

void TestMeasureTools::initTestCase()
{
    SceneRig::useProgramFont();
}

void TestMeasureTools::init()
{
    rig = std::make_unique<SceneRig>();
    // QVERIFY in init fails the current test function if the view cannot be shown. The mouse input
    // below goes through the view's viewport.
    QVERIFY(rig->show());
}

void TestMeasureTools::cleanup()
{
    rig.reset();
}

void TestMeasureTools::drag(DiagramScene::Mode mode, const QPointF &from, const QPointF &to)
{
    // Setting the same mode again between drags does not break a chain, as
    // continuousLineChainsItsSegments shows.
    rig->scene.setMode(mode);
    rig->mouse.drag(from, to);
}

void TestMeasureTools::anyAngleLine()
{
    // At 0.99, a 100 px line reads 0.882 mm, so the 107.7 px line below, 100 across and 40 down,
    // reads 0.950 mm.
    rig->scene.setMagnification(0.99);
    rig->scene.setMode(DiagramScene::ModeAnyAngleLine);
    // A click with no movement still makes a zero-length line and one undo step.
    rig->mouse.click(QPointF(30, 30));
    QCOMPARE(measuredLines(*rig), QList<QLineF>({QLineF(30, 30, 30, 30)}));
    QCOMPARE(rig->undoStack.count(), 1);

    rig->mouse.press(QPointF(50, 60));
    rig->mouse.move(QPointF(90, 90));
    rig->mouse.move(QPointF(150, 100));
    rig->mouse.release(QPointF(150, 100));
    QCOMPARE(measuredLines(*rig).last(), QLineF(50, 60, 150, 100));
    QCOMPARE(rig->undoStack.count(), 2);
    // Made with a copy of the measurement style.
    QCOMPARE(rig->itemsOf<MeasureLine>().last()->labelText(), QStringLiteral("0.950 mm"));
}

void TestMeasureTools::continuousLineChainsItsSegments()
{
    drag(DiagramScene::ModeContinuousLine, QPointF(10, 10), QPointF(50, 10));
    // Only the first press point counts: each later segment starts at the previous segment's end
    // and ends at the release. Here (200, 200) is ignored and the segment runs (50, 10)-(50, 80).
    drag(DiagramScene::ModeContinuousLine, QPointF(200, 200), QPointF(50, 80));
    drag(DiagramScene::ModeContinuousLine, QPointF(300, 20), QPointF(120, 80));
    QCOMPARE(measuredLines(*rig), QList<QLineF>({QLineF(10, 10, 50, 10), QLineF(50, 10, 50, 80),
                                                 QLineF(50, 80, 120, 80)}));
    QCOMPARE(rig->undoStack.count(), 3);
}

void TestMeasureTools::chainGoesOnAcrossDrawingsAndEndsWithAnotherTool()
{
    drag(DiagramScene::ModeContinuousLine, QPointF(10, 10), QPointF(50, 10));
    // An arrow drawn between segments does not end the chain, so the next segment still starts at
    // (50, 10).
    drag(DiagramScene::ModeArrow, QPointF(100, 150), QPointF(200, 150));
    drag(DiagramScene::ModeContinuousLine, QPointF(300, 20), QPointF(50, 80));
    QCOMPARE(measuredLines(*rig).last(), QLineF(50, 10, 50, 80));

    // An any-angle line ends the chain; the next segment starts anew.
    drag(DiagramScene::ModeAnyAngleLine, QPointF(20, 250), QPointF(120, 250));
    drag(DiagramScene::ModeContinuousLine, QPointF(300, 20), QPointF(350, 60));
    QCOMPARE(measuredLines(*rig).last(), QLineF(300, 20, 350, 60));
    // Five steps: two segments, the arrow, the any-angle line and the new segment.
    QCOMPARE(rig->undoStack.count(), 5);
}

void TestMeasureTools::undoneSegmentLeavesTheChainEnd()
{
    drag(DiagramScene::ModeContinuousLine, QPointF(10, 10), QPointF(50, 10));
    drag(DiagramScene::ModeContinuousLine, QPointF(0, 0), QPointF(50, 80));
    // Undoing the second segment removes its line, yet the next segment still starts from that
    // segment's end at (50, 80).
    rig->undoStack.undo();
    QCOMPARE(measuredLines(*rig), QList<QLineF>({QLineF(10, 10, 50, 10)}));
    drag(DiagramScene::ModeContinuousLine, QPointF(0, 0), QPointF(120, 80));
    QCOMPARE(measuredLines(*rig).last(), QLineF(50, 80, 120, 80));
    // Pushing after an undo drops the undone command from the QUndoStack, so two commands remain,
    // not three.
    QCOMPARE(rig->undoStack.count(), 2);
}

void TestMeasureTools::chainIgnoresOtherClicks()
{
    drag(DiagramScene::ModeContinuousLine, QPointF(10, 10), QPointF(50, 10));
    // Neither a right click nor a left click in note mode adds a line or an undo step, and
    // afterwards the chain still continues from (50, 10).
    rig->mouse.click(QPointF(200, 200), Qt::RightButton);
    rig->scene.setMode(DiagramScene::ModeNote);
    rig->mouse.click(QPointF(250, 250));
    QCOMPARE(measuredLines(*rig), QList<QLineF>({QLineF(10, 10, 50, 10)}));
    QCOMPARE(rig->undoStack.count(), 1);
    drag(DiagramScene::ModeContinuousLine, QPointF(0, 0), QPointF(90, 40));
    QCOMPARE(measuredLines(*rig).last(), QLineF(50, 10, 90, 40));
}

void TestMeasureTools::circleReleasedWherePressedLeavesNothing_data()
{
    QTest::addColumn<DiagramScene::Mode>("mode");
    QTest::newRow("diameter") << DiagramScene::ModeDiameterCircle;
    QTest::newRow("radius") << DiagramScene::ModeRadiusCircle;
}

void TestMeasureTools::circleReleasedWherePressedLeavesNothing()
{
    QFETCH(DiagramScene::Mode, mode);
    rig->scene.setMode(mode);
    // The mouse is pressed, moved away, then brought back and released on the press point. A
    // circle of size 0 leaves no annotation and no undo step.
    rig->mouse.press(QPointF(100, 100));
    rig->mouse.move(QPointF(150, 120));
    rig->mouse.move(QPointF(100, 100));
    rig->mouse.release(QPointF(100, 100));
    QVERIFY(rig->annotations().isEmpty());
    QCOMPARE(rig->undoStack.count(), 0);

    // The next press starts a new circle.
    rig->mouse.drag(QPointF(100, 100), QPointF(140, 130));
    QCOMPARE(rig->itemsOf<MeasureCircle>().size(), 1);
    QCOMPARE(rig->undoStack.count(), 1);
}

void TestMeasureTools::circleIsDragged_data()
{
    QTest::addColumn<DiagramScene::Mode>("mode");
    QTest::addColumn<int>("type");
    QTest::addColumn<QRectF>("circle");
    // Worked rects for the line (100, 100)-(130, 100): as a diameter, the circle is centred at the
    // midpoint (115, 100) with size 30, giving (100, 85, 30, 30). As a radius, it is centred on
    // the press point with size 60, giving (70, 70, 60, 60).
    QTest::newRow("diameter") << DiagramScene::ModeDiameterCircle << int(MeasureCircle::Type)
                              << QRectF(100, 85, 30, 30);
    QTest::newRow("radius") << DiagramScene::ModeRadiusCircle << int(MeasureHalfCircle::Type)
                            << QRectF(70, 70, 60, 60);
}

void TestMeasureTools::circleIsDragged()
{
    QFETCH(DiagramScene::Mode, mode);
    QFETCH(int, type);
    QFETCH(QRectF, circle);
    drag(mode, QPointF(100, 100), QPointF(130, 100));
    const QList<MeasureCircle *> circles = rig->itemsOf<MeasureCircle>();
    QCOMPARE(circles.size(), 1);
    // itemsOf<MeasureCircle> finds the items of both modes, and type() tells them apart.
    QCOMPARE(circles.first()->type(), type);
    QCOMPARE(circles.first()->line(), QLineF(100, 100, 130, 100));
    QCOMPARE(circles.first()->circleRect(circles.first()->line()), circle);
    QCOMPARE(rig->undoStack.count(), 1);
}

void TestMeasureTools::angleInThreeClicks()
{
    // The first drag only lays the first arm. The angle item exists, but no undo step is pushed
    // until the third click.
    drag(DiagramScene::ModeThreePointsAngle, QPointF(100, 150), QPointF(200, 150));
    QList<MeasureAngle *> angles = rig->itemsOf<MeasureAngle>();
    QCOMPARE(angles.size(), 1);
    MeasureAngle *angle = angles.first();
    QCOMPARE(angle->firstArm(), QLineF(100, 150, 200, 150));
    QCOMPARE(rig->undoStack.count(), 0);

    // The view now reports moves without a button, and the second arm
    // follows them.
    QVERIFY(rig->view.viewport()->hasMouseTracking());
    rig->mouse.move(QPointF(150, 60));
    QCOMPARE(angle->secondArm(), QLineF(100, 150, 150, 60));
    rig->mouse.move(QPointF(100, 50));
    QCOMPARE(angle->secondArm(), QLineF(100, 150, 100, 50));
    // (100, 50) is straight above the apex, a quarter turn from the arm that points right.
    QCOMPARE(angle->labelText(), QStringLiteral("90.000"));

    rig->mouse.click(QPointF(100, 40));
    QCOMPARE(angle->firstArm(), QLineF(100, 150, 200, 150));
    QCOMPARE(angle->secondArm(), QLineF(100, 150, 100, 40));
    QCOMPARE(rig->undoStack.count(), 1);
    // Hover is switched off once the angle is finished.
    QVERIFY(!angle->acceptHoverEvents());
    // Finished: later moves change nothing.
    rig->mouse.move(QPointF(300, 250));
    QCOMPARE(angle->secondArm(), QLineF(100, 150, 100, 40));
}

void TestMeasureTools::angleApexAlone()
{
    rig->scene.setMode(DiagramScene::ModeThreePointsAngle);
    // A click without a drag sets only the apex.
    rig->mouse.click(QPointF(100, 150));
    QCOMPARE(rig->itemsOf<MeasureAngle>().size(), 1);
    // The next drag, wherever it starts, draws the first arm from the apex.
    rig->mouse.drag(QPointF(300, 50), QPointF(160, 150));
    const QList<MeasureAngle *> angles = rig->itemsOf<MeasureAngle>();
    QCOMPARE(angles.size(), 1);
    // The press at (300, 50) is ignored, and the release point ends the first arm.
    QCOMPARE(angles.first()->firstArm(), QLineF(100, 150, 160, 150));
    rig->mouse.click(QPointF(100, 100));
    QCOMPARE(angles.first()->secondArm(), QLineF(100, 150, 100, 100));
    QCOMPARE(rig->undoStack.count(), 1);
}

void TestMeasureTools::halfDrawnAngleGoesWhenAnotherToolFinishes()
{
    drag(DiagramScene::ModeThreePointsAngle, QPointF(100, 150), QPointF(200, 150));
    QCOMPARE(rig->itemsOf<MeasureAngle>().size(), 1);
    // Finishing an any-angle line removes the unfinished angle, which had left no undo step, so
    // the one annotation and one step are the line's.
    drag(DiagramScene::ModeAnyAngleLine, QPointF(20, 250), QPointF(120, 250));
    QVERIFY(rig->itemsOf<MeasureAngle>().isEmpty());
    QCOMPARE(rig->annotations().size(), 1);
    QCOMPARE(rig->undoStack.count(), 1);

    // The next press in angle mode starts a new angle.
    drag(DiagramScene::ModeThreePointsAngle, QPointF(300, 100), QPointF(350, 100));
    QCOMPARE(rig->itemsOf<MeasureAngle>().first()->firstArm(), QLineF(300, 100, 350, 100));
}

void TestMeasureTools::clearingInTheMiddleOfAnAngle()
{
    drag(DiagramScene::ModeThreePointsAngle, QPointF(100, 150), QPointF(200, 150));
    drag(DiagramScene::ModeContinuousLine, QPointF(10, 10), QPointF(50, 10));
    rig->scene.setMode(DiagramScene::ModeThreePointsAngle);
    // clearPicture deletes every item, the half-drawn angle among them, while angle mode is still
    // active.
    rig->scene.clearPicture();
    QVERIFY(rig->scene.items().isEmpty());

    // Nothing is left to write into: the sanitizer build sees any access.
    rig->mouse.move(QPointF(150, 60));
    rig->mouse.click(QPointF(150, 60));
    drag(DiagramScene::ModeContinuousLine, QPointF(200, 200), QPointF(250, 220));
    // Clearing also ends the chain: the segment starts at its own press point, not at (50, 10).
    QCOMPARE(measuredLines(*rig), QList<QLineF>({QLineF(200, 200, 250, 220)}));
}

void TestMeasureTools::lostReleaseEndsTheOldTool()
{
    rig->scene.setMode(DiagramScene::ModeAnyAngleLine);
    rig->mouse.press(QPointF(10, 10));
    rig->mouse.move(QPointF(60, 40));
    // A second press arrives before any release. The first line, never released, leaves nothing,
    // and the line is drawn from the new press point.
    rig->mouse.pressAgain(QPointF(100, 100));
    rig->mouse.move(QPointF(150, 120));
    rig->mouse.release(QPointF(150, 120));
    QCOMPARE(measuredLines(*rig), QList<QLineF>({QLineF(100, 100, 150, 120)}));
    QCOMPARE(rig->undoStack.count(), 1);
}

void TestMeasureTools::everyMeasurementIsOneUndoStep()
{
    drag(DiagramScene::ModeAnyAngleLine, QPointF(10, 10), QPointF(60, 10));
    drag(DiagramScene::ModeContinuousLine, QPointF(10, 40), QPointF(60, 40));
    drag(DiagramScene::ModeContinuousLine, QPointF(10, 40), QPointF(60, 80));
    drag(DiagramScene::ModeDiameterCircle, QPointF(150, 50), QPointF(200, 50));
    drag(DiagramScene::ModeRadiusCircle, QPointF(250, 100), QPointF(280, 100));
    drag(DiagramScene::ModeThreePointsAngle, QPointF(100, 200), QPointF(200, 200));
    rig->mouse.click(QPointF(100, 120));
    // The two continuous drags make two steps and the angle's drag plus click makes one, six in
    // all.
    QCOMPARE(rig->undoStack.count(), 6);
    QCOMPARE(rig->annotations().size(), 6);

    // Undo until the stack is at its start, which removes all six annotations.
    while (rig->undoStack.canUndo())
        rig->undoStack.undo();
    QVERIFY(rig->annotations().isEmpty());
    rig->undoStack.redo();
    rig->undoStack.redo();
    // The two redos bring back the any-angle line and the first segment.
    QCOMPARE(rig->annotations().size(), 2);
    // The four still undone go with the next measurement, each once.
    drag(DiagramScene::ModeAnyAngleLine, QPointF(10, 280), QPointF(60, 280));
    QCOMPARE(rig->undoStack.count(), 3);
    QCOMPARE(rig->annotations().size(), 3);
    rig->undoStack.undo();
    rig->undoStack.redo();
    // Undoing and redoing the new line brings back only that line, so the dropped commands do not
    // return.
    QCOMPARE(rig->annotations().size(), 3);
}

QTEST_MAIN(TestMeasureTools)
#include "tst_measuretools.moc"
