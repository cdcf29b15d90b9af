/*
 * Drives a DiagramScene through the mouse and keys of a SceneRig. It checks which items each mode
 * leaves behind, their geometry, pen and stacking, and how many commands reach the undo stack.
 * Every test gets a fresh rig from init, which must show its view before any input is sent.
 * cleanup destroys the rig and flushes deferred deletions so nothing carries over to the next
 * test. Notes are placed and typed through placeNote and are recorded only when commitNote takes
 * the focus away. Calibration tests install a dialog callback on the scene and check the
 * magnification signals and the global setting it changes.
 */
#include "arrow.h"
#include "diagramtextitem.h"
#include "globalsettings.h"
#include "homeguard.h"
#include "measureline.h"
#include "scenerig.h"

#include <QGraphicsLineItem>
#include <QGraphicsPathItem>
#include <QGraphicsRectItem>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// QTest data columns and QFETCH need these types to be known to the meta-type system.
Q_DECLARE_METATYPE(DiagramScene::Mode)
Q_DECLARE_METATYPE(Qt::MouseButton)

namespace {

// Objects scheduled with deleteLater are destroyed only when their DeferredDelete events are
// delivered, and these tests run no event loop between steps. Calling this makes a QPointer to
// such an object turn null before it is checked.
void processDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestDiagramScene : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void lines_data();
    void lines();
    void rectangleSpansBothCorners();
    void freehandFollowsThePointer();
    void onlyTheLeftButtonDraws_data();
    void onlyTheLeftButtonDraws();
    void idleSceneDrawsNothing();
    void noteIsPlacedOnTopAndRecordedOnFocusLoss();
    void emptyNoteIsDiscarded();
    void undoRedoAndANewPush();
    void reEditedNoteKeepsItsOneCommand();
    void emptiedRecordedNoteStaysWithItsCommand();
    void undoOfANoteBeingEditedPushesNothing();
    void pressWithoutReleaseDiscardsTheDrawing_data();
    void pressWithoutReleaseDiscardsTheDrawing();
    void freehandInProgressGoesWithTheScene();
    void clearPictureTakesEverything();
    void calibration_data();
    void calibration();
    void calibrationNeedsItsOwnLine();

private:
    DiagramTextItem *placeNote(const QPointF &at, const QString &text);
    void commitNote();

    // Rebuilt by init for every test and reset by cleanup, so the scene, view, undo stack and
    // styles never carry state between tests. freehandInProgressGoesWithTheScene resets it early
    // itself.
    std::unique_ptr<SceneRig> rig;
};

void TestDiagramScene::initTestCase()
{
    requireTemporaryHome();
    QCoreApplication::setOrganizationName(QStringLiteral("ZezozarOvaz"));
    QCoreApplication::setApplicationName(QStringLiteral("ZezozarOvaz"));
    // QSignalSpy can record the textInserted argument only once QGraphicsTextItem pointers are a
    // registered meta-type.
    qRegisterMetaType<QGraphicsTextItem *>();
    SceneRig::useProgramFont();
}

void TestDiagramScene::init()
{
    rig = std::make_unique<SceneRig>();
    // Input events are sent to the view, so the test stops here if the view cannot be shown.
    QVERIFY(rig->show());
}

void TestDiagramScene::cleanup()
{
    rig.reset();
    // Items the scene removed with deleteLater are destroyed now, so no later test sees them.
    processDeferredDeletes();
}

// Places a note in note mode and types into it; it keeps the focus.
DiagramTextItem *TestDiagramScene::placeNote(const QPointF &at, const QString &text)
{
    rig->scene.setMode(DiagramScene::ModeNote);
    rig->mouse.click(at);
    // The click is expected to leave the new note with the focus. If no DiagramTextItem has it,
    // nothing is typed and null is returned, so the caller's QVERIFY fails.
    DiagramTextItem *note = qgraphicsitem_cast<DiagramTextItem *>(rig->scene.focusItem());
    if (note)
        QTest::keyClicks(&rig->view, text);
    return note;
}

// A click away from the notes, in a mode in which a click draws nothing.
void TestDiagramScene::commitNote()
{
    // A line click of zero length draws nothing (see the "line click" row of lines), so this click
    // only moves the focus off the note. The point (390, 290) lies away from every note the tests
    // place.
    rig->scene.setMode(DiagramScene::ModeLine);
    rig->mouse.click(QPointF(390, 290));
}

void TestDiagramScene::lines_data()
{
    QTest::addColumn<DiagramScene::Mode>("mode");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<bool>("kept");
    // A drag of (1, 1) is about 1.41 long and is dropped, while one of (2, 0) is 2 long and kept,
    // so the shortest kept line lies between the two. A plain click draws no line and pushes
    // nothing.
    QTest::newRow("line of 1.4") << DiagramScene::ModeLine << QPointF(11, 11) << false;
    QTest::newRow("line of 2") << DiagramScene::ModeLine << QPointF(12, 10) << true;
    QTest::newRow("line click") << DiagramScene::ModeLine << QPointF(10, 10) << false;
    QTest::newRow("arrow of 1.4") << DiagramScene::ModeArrow << QPointF(11, 11) << false;
    QTest::newRow("arrow of 2") << DiagramScene::ModeArrow << QPointF(12, 10) << true;
    QTest::newRow("long arrow") << DiagramScene::ModeArrow << QPointF(200, 150) << true;
}

void TestDiagramScene::lines()
{
    QFETCH(DiagramScene::Mode, mode);
    QFETCH(QPointF, to);
    QFETCH(bool, kept);
    rig->scene.setMode(mode);
    rig->mouse.drag(QPointF(10, 10), to);

    const QList<QGraphicsLineItem *> lines = rig->itemsOf<QGraphicsLineItem>();
    QCOMPARE(lines.size(), kept ? 1 : 0);
    // A kept drawing is exactly one undo step; a dropped one leaves the stack empty.
    QCOMPARE(rig->undoStack.count(), kept ? 1 : 0);
    if (!kept)
        return;
    QGraphicsLineItem *line = lines.first();
    QCOMPARE(line->line(), QLineF(QPointF(10, 10), to));
    QCOMPARE(line->type(), mode == DiagramScene::ModeArrow ? int(Arrow::Type)
                                                           : int(QGraphicsLineItem::Type));
    // Drawings sit at z 0, under notes, which are placed at 1000.
    QCOMPARE(line->zValue(), 0.0);
    // The item has its own copy of the pen.
    QCOMPARE(line->pen(), rig->styles.drawStyle.pen);
    // The item keeps green, the default drawing pen colour, after the style changes, so later
    // style changes do not alter finished drawings.
    rig->styles.drawStyle.pen.setColor(Qt::yellow);
    QCOMPARE(line->pen().color(), QColor(Qt::green));
}

void TestDiagramScene::rectangleSpansBothCorners()
{
    rig->scene.setMode(DiagramScene::ModeRectangle);
    rig->mouse.press(QPointF(50, 40));
    rig->mouse.move(QPointF(70, 60));
    // The move back past the press point shows that the rectangle is spanned by the press and the
    // latest point, not grown to hold every point passed. (50, 40) and (20, 10) give x 20, y 10
    // and sides of 30, and (70, 60) leaves no trace.
    rig->mouse.move(QPointF(20, 10));
    rig->mouse.release(QPointF(20, 10));

    const QList<QGraphicsRectItem *> rects = rig->itemsOf<QGraphicsRectItem>();
    QCOMPARE(rects.size(), 1);
    QCOMPARE(rects.first()->rect(), QRectF(20, 10, 30, 30));
    // Rectangles are drawn as outlines only.
    QCOMPARE(rects.first()->brush().style(), Qt::NoBrush);
    QCOMPARE(rects.first()->pen().color(), QColor(Qt::green));
    QCOMPARE(rig->undoStack.count(), 1);
}

void TestDiagramScene::freehandFollowsThePointer()
{
    rig->scene.setMode(DiagramScene::ModeFreehand);
    rig->mouse.press(QPointF(10, 10));
    rig->mouse.move(QPointF(20, 15));
    rig->mouse.move(QPointF(30, 30));
    rig->mouse.release(QPointF(40, 30));

    const QList<QGraphicsPathItem *> paths = rig->itemsOf<QGraphicsPathItem>();
    QCOMPARE(paths.size(), 1);
    const QPainterPath path = paths.first()->path();
    // There is one element each for the press, the two moves and the release, in that order. The
    // release point (40, 30) is added although no move reached it.
    QCOMPARE(path.elementCount(), 4);
    QCOMPARE(QPointF(path.elementAt(0)), QPointF(10, 10));
    QCOMPARE(QPointF(path.elementAt(1)), QPointF(20, 15));
    QCOMPARE(QPointF(path.elementAt(2)), QPointF(30, 30));
    QCOMPARE(QPointF(path.elementAt(3)), QPointF(40, 30));
    QCOMPARE(rig->undoStack.count(), 1);

    // A click alone leaves a path of one point, as one more undo step.
    rig->mouse.click(QPointF(100, 100));
    QCOMPARE(rig->itemsOf<QGraphicsPathItem>().size(), 2);
    QCOMPARE(rig->undoStack.count(), 2);
}

void TestDiagramScene::onlyTheLeftButtonDraws_data()
{
    QTest::addColumn<DiagramScene::Mode>("mode");
    QTest::addColumn<Qt::MouseButton>("button");
    // Covers every drawing mode, note mode included, with the two buttons that must not draw. Rows
    // are named by the mode's numeric value.
    for (const auto mode : {DiagramScene::ModeArrow, DiagramScene::ModeLine, DiagramScene::ModeFreehand,
                            DiagramScene::ModeRectangle, DiagramScene::ModeNote}) {
        const QByteArray name = QByteArray::number(int(mode));
        QTest::newRow(name + " right") << mode << Qt::RightButton;
        QTest::newRow(name + " middle") << mode << Qt::MiddleButton;
    }
}

void TestDiagramScene::onlyTheLeftButtonDraws()
{
    QFETCH(DiagramScene::Mode, mode);
    QFETCH(Qt::MouseButton, button);
    // An empty note is placed first so the test can also check that a drag with another button
    // neither takes its focus nor ends its editing.
    DiagramTextItem *note = placeNote(QPointF(300, 200), QString());
    QVERIFY(note);

    rig->scene.setMode(mode);
    rig->mouse.drag(QPointF(20, 20), QPointF(120, 90), button);
    // The one annotation is the note itself: no drawing was added and nothing was pushed.
    QCOMPARE(rig->annotations().size(), 1);
    QCOMPARE(rig->undoStack.count(), 0);
    // The note being edited keeps the focus.
    QCOMPARE(rig->scene.focusItem(), note);
    QCOMPARE(note->textInteractionFlags(), Qt::TextEditorInteraction);
}

void TestDiagramScene::idleSceneDrawsNothing()
{
    // A new scene starts idle.
    QCOMPARE(rig->scene.currentMode(), DiagramScene::ModeIdle);
    rig->mouse.drag(QPointF(20, 20), QPointF(120, 90));
    rig->mouse.click(QPointF(50, 50));
    QVERIFY(rig->annotations().isEmpty());
    QCOMPARE(rig->undoStack.count(), 0);
}

void TestDiagramScene::noteIsPlacedOnTopAndRecordedOnFocusLoss()
{
    rig->styles.textStyle.font = QFont("Arial", 14);
    QSignalSpy inserted(&rig->scene, &DiagramScene::textInserted);
    DiagramTextItem *note = placeNote(QPointF(100, 80), QStringLiteral("Hello"));
    QVERIFY(note);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.first().first().value<QGraphicsTextItem *>(), note);
    QCOMPARE(note->type(), 65539);
    // z 1000 keeps a note above drawings at z 0, whatever order they are made in.
    QCOMPARE(note->zValue(), 1000.0);
    QCOMPARE(note->pos(), QPointF(100, 80));
    QCOMPARE(note->font(), QFont("Arial", 14));
    QCOMPARE(note->defaultTextColor(), QColor(Qt::black));
    QCOMPARE(note->toPlainText(), QStringLiteral("Hello"));
    // Typing is not recorded while the note keeps the focus.
    QCOMPARE(rig->undoStack.count(), 0);

    QSignalSpy lost(note, &DiagramTextItem::lostFocus);
    commitNote();
    QCOMPARE(lost.count(), 1);
    // Losing the focus ends editing and pushes the note's one undo command.
    QCOMPARE(note->textInteractionFlags(), Qt::NoTextInteraction);
    QCOMPARE(rig->undoStack.count(), 1);

    // Drawn later, a line still lies under the note.
    rig->mouse.drag(QPointF(90, 90), QPointF(200, 90));
    QCOMPARE(rig->undoStack.count(), 2);
    // items() lists the topmost item first at that point, and that item is the note even though
    // the line was made after it.
    QCOMPARE(rig->scene.items(QPointF(120, 90)).first(), note);
}

void TestDiagramScene::emptyNoteIsDiscarded()
{
    // QPointer turns null when the note is deleted, and the checks below rely on that.
    QPointer<DiagramTextItem> first = placeNote(QPointF(100, 80), QString());
    QVERIFY(first);
    // Another click in note mode places a new note; the empty one goes.
    rig->mouse.click(QPointF(250, 150));
    // Deferred deletions are sent first, so a note removed with deleteLater is gone by the check.
    processDeferredDeletes();
    QVERIFY(first.isNull());
    QPointer<DiagramTextItem> second = qgraphicsitem_cast<DiagramTextItem *>(rig->scene.focusItem());
    QVERIFY(second);
    QCOMPARE(second->pos(), QPointF(250, 150));

    commitNote();
    processDeferredDeletes();
    QVERIFY(second.isNull());
    // An empty note that was never recorded leaves neither an item nor an undo step.
    QVERIFY(rig->annotations().isEmpty());
    QCOMPARE(rig->undoStack.count(), 0);
}

void TestDiagramScene::undoRedoAndANewPush()
{
    rig->scene.setMode(DiagramScene::ModeLine);
    // Three lines at y 20, 40 and 60, one undo step each.
    for (const int y : {20, 40, 60})
        rig->mouse.drag(QPointF(10, y), QPointF(100, y));
    QCOMPARE(rig->annotations().size(), 3);

    rig->undoStack.undo();
    rig->undoStack.undo();
    // Two undos leave only the y 20 line. The redo below brings back the y 40 line at its old
    // coordinates with no offset.
    QCOMPARE(rig->annotations().size(), 1);
    rig->undoStack.redo();
    QList<QGraphicsLineItem *> lines = rig->itemsOf<QGraphicsLineItem>();
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(1)->line(), QLineF(10, 40, 100, 40));
    QCOMPARE(lines.at(1)->pos(), QPointF(0, 0));

    // The line still undone goes for good with the new push.
    rig->mouse.drag(QPointF(10, 80), QPointF(100, 80));
    // The push discards the undone y 60 line, so the stack holds the lines at 20, 40 and 80 and
    // nothing can be redone.
    QCOMPARE(rig->undoStack.count(), 3);
    QVERIFY(!rig->undoStack.canRedo());
    QCOMPARE(rig->annotations().size(), 3);
    rig->undoStack.undo();
    rig->undoStack.undo();
    // Two undos now take the 80 and 40 lines, leaving the one at 20.
    QCOMPARE(rig->annotations().size(), 1);
}

void TestDiagramScene::reEditedNoteKeepsItsOneCommand()
{
    QPointer<DiagramTextItem> note = placeNote(QPointF(100, 80), QStringLiteral("abc"));
    QVERIFY(note);
    commitNote();
    QCOMPARE(rig->undoStack.count(), 1);

    QSignalSpy lost(note.data(), &DiagramTextItem::lostFocus);
    // A double-click on the middle of a recorded note turns editing back on.
    rig->mouse.doubleClick(note->mapToScene(note->boundingRect().center()));
    QCOMPARE(note->textInteractionFlags(), Qt::TextEditorInteraction);
    // QTRY_COMPARE processes events until the focus arrives or the wait times out.
    QTRY_COMPARE(rig->scene.focusItem(), note.data());
    // End moves the cursor after "abc", so the typed text is appended.
    QTest::keyClick(&rig->view, Qt::Key_End);
    QTest::keyClicks(&rig->view, QStringLiteral("de"));
    commitNote();
    QCOMPARE(lost.count(), 1);
    QCOMPARE(note->toPlainText(), QStringLiteral("abcde"));
    // The second edit changes the text but pushes no second command; the note keeps the one
    // command it got when first recorded.
    QCOMPARE(rig->undoStack.count(), 1);

    rig->undoStack.undo();
    // Undo takes the note out of the scene without deleting it, since the QPointer stays valid.
    QVERIFY(!note->scene());
    rig->undoStack.redo();
    QCOMPARE(note->scene(), &rig->scene);
    rig->undoStack.undo();
    // A new push deletes the undone note with its one command.
    rig->mouse.drag(QPointF(10, 200), QPointF(100, 200));
    // QUndoStack deletes undone commands on a new push, and the note goes with its command.
    QVERIFY(note.isNull());
    QCOMPARE(rig->undoStack.count(), 1);
}

void TestDiagramScene::emptiedRecordedNoteStaysWithItsCommand()
{
    QPointer<DiagramTextItem> note = placeNote(QPointF(100, 80), QStringLiteral("abc"));
    commitNote();
    rig->mouse.doubleClick(note->mapToScene(note->boundingRect().center()));
    QTRY_COMPARE(rig->scene.focusItem(), note.data());
    // Ctrl+A followed by Backspace empties the recorded note.
    QTest::keyClick(&rig->view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&rig->view, Qt::Key_Backspace);
    QVERIFY(note->toPlainText().isEmpty());
    commitNote();
    processDeferredDeletes();

    // Its command still holds it, so it is not deleted behind the stack.
    QVERIFY(note);
    QCOMPARE(note->scene(), &rig->scene);
    QCOMPARE(rig->undoStack.count(), 1);
    rig->undoStack.undo();
    QVERIFY(!note->scene());
    // Clearing the stack deletes the command, and with it the note that was out of the scene.
    rig->undoStack.clear();
    QVERIFY(note.isNull());
}

void TestDiagramScene::undoOfANoteBeingEditedPushesNothing()
{
    QPointer<DiagramTextItem> note = placeNote(QPointF(100, 80), QStringLiteral("abc"));
    commitNote();
    rig->mouse.doubleClick(note->mapToScene(note->boundingRect().center()));
    QTRY_COMPARE(rig->scene.focusItem(), note.data());

    // Undo while the note is being edited takes it out of the scene. Ending the edit this way
    // pushes no new command, so the stack keeps its one command, now undone at index 0.
    rig->undoStack.undo();
    QVERIFY(!note->scene());
    QCOMPARE(rig->undoStack.count(), 1);
    QCOMPARE(rig->undoStack.index(), 0);
    rig->undoStack.redo();
    QCOMPARE(note->scene(), &rig->scene);
    QCOMPARE(rig->undoStack.count(), 1);
}

void TestDiagramScene::pressWithoutReleaseDiscardsTheDrawing_data()
{
    QTest::addColumn<DiagramScene::Mode>("mode");
    QTest::newRow("arrow") << DiagramScene::ModeArrow;
    QTest::newRow("line") << DiagramScene::ModeLine;
    QTest::newRow("freehand") << DiagramScene::ModeFreehand;
    QTest::newRow("rectangle") << DiagramScene::ModeRectangle;
}

void TestDiagramScene::pressWithoutReleaseDiscardsTheDrawing()
{
    QFETCH(DiagramScene::Mode, mode);
    rig->scene.setMode(mode);
    rig->mouse.press(QPointF(10, 10));
    rig->mouse.move(QPointF(60, 40));
    // A second press arrives before any release. The drawing begun at (10, 10) is dropped and a
    // new one starts at (100, 100).
    rig->mouse.pressAgain(QPointF(100, 100));
    rig->mouse.move(QPointF(150, 120));
    rig->mouse.release(QPointF(150, 120));

    const QList<QGraphicsItem *> items = rig->annotations();
    QCOMPARE(items.size(), 1);
    QCOMPARE(rig->undoStack.count(), 1);
    // The kept item reaches the release point but not the first press point, so it is the second
    // drawing.
    QVERIFY(items.first()->boundingRect().contains(QPointF(150, 120)));
    QVERIFY(!items.first()->boundingRect().contains(QPointF(10, 10)));
}

void TestDiagramScene::freehandInProgressGoesWithTheScene()
{
    rig->scene.setMode(DiagramScene::ModeFreehand);
    rig->mouse.press(QPointF(10, 10));
    rig->mouse.move(QPointF(60, 40));
    // The leak check of the sanitizer build sees the path if it stays.
    rig.reset();
}

void TestDiagramScene::clearPictureTakesEverything()
{
    // The scene now holds a picture, a drawn line, an undone line that only the stack holds, a
    // note being edited and a rectangle still being dragged; clearPicture must take all of them.
    rig->scene.addPixmap(QPixmap(400, 300));
    rig->scene.setMode(DiagramScene::ModeLine);
    rig->mouse.drag(QPointF(10, 20), QPointF(100, 20));
    rig->mouse.drag(QPointF(10, 40), QPointF(100, 40));
    rig->undoStack.undo();
    placeNote(QPointF(200, 200), QStringLiteral("being edited"));
    rig->scene.setMode(DiagramScene::ModeRectangle);
    rig->mouse.press(QPointF(50, 50));
    rig->mouse.move(QPointF(80, 90));

    rig->scene.clearPicture();
    QVERIFY(rig->scene.items().isEmpty());
    QCOMPARE(rig->undoStack.count(), 0);
    // The drag that was in progress when the picture was cleared finishes without leaving an item
    // or an undo step.
    rig->mouse.move(QPointF(120, 130));
    rig->mouse.release(QPointF(120, 130));
    QVERIFY(rig->scene.items().isEmpty());
    QCOMPARE(rig->undoStack.count(), 0);
}

void TestDiagramScene::calibration_data()
{
    QTest::addColumn<bool>("withDialog");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("useAsCapture");
    QTest::newRow("no dialog yet") << false << false << false;
    QTest::newRow("cancelled") << true << false << false;
    QTest::newRow("accepted for the picture") << true << true << false;
    QTest::newRow("accepted for capture too") << true << true << true;
}

void TestDiagramScene::calibration()
{
    QFETCH(bool, withDialog);
    QFETCH(bool, accepted);
    QFETCH(bool, useAsCapture);
    GlobalSettings *settings = GlobalSettings::instance();
    // No test row produces this value, so an unchanged setting can be told apart from one set by
    // calibration.
    settings->systemMagnification = 7.0f;
    QSignalSpy captureChanged(settings, &GlobalSettings::MagnificationChanged);
    QSignalSpy pictureChanged(&rig->scene, &DiagramScene::localMagnificationChanged);
    rig->scene.setMagnification(0.99);
    // The recorded note gives the stack one step, which the final checks must find unchanged.
    placeNote(QPointF(300, 200), QStringLiteral("kept"));
    commitNote();

    QList<double> asked;
    bool lineShown = false;
    if (withDialog) {
        // The scene calls this with the measured length. It records the value and whether the
        // measure line is in the scene while it asks, then cancels or returns 264.58 with the
        // capture choice.
        rig->scene.setCalibrationDialog([&](double measured) -> std::optional<DiagramScene::CalibrationResult> {
            asked.append(measured);
            lineShown = rig->itemsOf<MeasureLine>().size() == 1;
            if (!accepted)
                return std::nullopt;
            return DiagramScene::CalibrationResult{264.58f, useAsCapture};
        });
    }
    rig->scene.setMode(DiagramScene::ModeCalibrate);
    rig->mouse.press(QPointF(100, 100));
    rig->mouse.move(QPointF(150, 100));
    // The release point, not the last move, ends the line: 100 pixels from (100, 100) to (200,
    // 100).
    rig->mouse.release(QPointF(200, 100));

    if (withDialog) {
        // The line as it ended, shown while the dialog asks.
        QCOMPARE(asked.size(), 1);
        // The expected measured length of that 100-pixel line at magnification 0.99, compared to
        // within 1e-6.
        QVERIFY2(qAbs(asked.first() - 0.8819444) < 1e-6, qPrintable(QString::number(asked.first(), 'f', 7)));
        QVERIFY(lineShown);
    }
    // Only an accepted result changes the picture magnification, signalled once with the new
    // value.
    QCOMPARE(pictureChanged.count(), accepted ? 1 : 0);
    if (accepted)
        QCOMPARE(pictureChanged.first().first().toFloat(), 264.58f);
    QCOMPARE(captureChanged.count(), useAsCapture ? 1 : 0);
    // The global capture magnification and its signal change only when the result asks for it;
    // otherwise the setting keeps 7.
    QCOMPARE(settings->systemMagnification, useAsCapture ? 264.58f : 7.0f);

    // The line goes, the note stays, and nothing is left to undo but the note.
    QVERIFY(rig->itemsOf<MeasureLine>().isEmpty());
    QCOMPARE(rig->itemsOf<DiagramTextItem>().size(), 1);
    QCOMPARE(rig->undoStack.count(), 1);
}

void TestDiagramScene::calibrationNeedsItsOwnLine()
{
    int asked = 0;
    // Counts the questions asked and always cancels.
    rig->scene.setCalibrationDialog([&asked](double) -> std::optional<DiagramScene::CalibrationResult> {
        ++asked;
        return std::nullopt;
    });
    rig->scene.setMode(DiagramScene::ModeCalibrate);
    // A right click in calibration mode asks nothing.
    rig->mouse.click(QPointF(100, 100), Qt::RightButton);
    // A line pressed in another mode is no calibration line.
    rig->scene.setMode(DiagramScene::ModeAnyAngleLine);
    rig->mouse.press(QPointF(10, 10));
    rig->mouse.move(QPointF(60, 10));
    rig->scene.setMode(DiagramScene::ModeCalibrate);
    rig->mouse.release(QPointF(60, 10));
    // A release in calibration mode does not lead to a question for a line begun in another mode.
    QCOMPARE(asked, 0);

    // Pressed in calibration mode and released in another, it goes without
    // a question and without an undo step.
    rig->scene.setMode(DiagramScene::ModeCalibrate);
    rig->mouse.press(QPointF(100, 100));
    rig->mouse.move(QPointF(200, 100));
    rig->scene.setMode(DiagramScene::ModeArrow);
    rig->mouse.release(QPointF(200, 100));
    QCOMPARE(asked, 0);
    QVERIFY(rig->itemsOf<MeasureLine>().isEmpty());
    QCOMPARE(rig->undoStack.count(), 0);
}

QTEST_MAIN(TestDiagramScene)
#include "tst_diagramscene.moc"
