/*
 * Turns left-button drags into annotations according to the mode. Lines, arrows, freehand paths
 * and rectangles are built in member pointers during the drag and recorded on release. A note is
 * placed at the press and recorded when its editor loses focus holding text. Measuring modes pass
 * press, move and release on to the current MeasureTool. Every recorded item gets one AddCommand
 * on the undo stack, which from then on decides with the scene when the item is freed.
 */
#include "diagramscene.h"

#include "addcommand.h"
#include "arrow.h"
#include "diagramtextitem.h"
#include "drawingstyle.h"
#include "globalsettings.h"
#include "measurelabel.h"
#include "measuretool_angle.h"
#include "measuretool_halfcircle.h"
#include "measuretool_line.h"
#include "measuretool_polyline.h"
#include "scalecalibration.h"

#include <QGraphicsLineItem>
#include <QGraphicsPathItem>
#include <QGraphicsRectItem>
#include <QGraphicsSceneMouseEvent>
#include <QPainterPath>
#include <QTextCursor>
#include <QUndoStack>

#include <algorithm>
#include <utility>

namespace {

// Arrows and lines shorter than this, in picture pixels, are slips.
constexpr double shortestLine = 2.0;
// Notes lie above every other annotation.
constexpr qreal noteZValue = 1000.0;

} // namespace

DiagramScene::DiagramScene(DrawingStyle *drawStyle, DrawingStyle *textStyle,
                           DrawingStyle *measureStyle, QObject *parent, QUndoStack *undoStack)
    : QGraphicsScene(parent)
    , drawStyle(drawStyle)
    , measureStyle(measureStyle)
    , textStyle(textStyle)
    , scaleCalibration(std::make_unique<ScaleCalibration>(measureStyle))
    , undoStack(undoStack)
{
}

DiagramScene::~DiagramScene()
{
    // While the calibration and the tools the items need are still here.
    clearPicture();
}

void DiagramScene::setMode(DiagramScene::Mode mode)
{
    this->mode = mode;
}

void DiagramScene::setCalibrationDialog(CalibrationDialog dialog)
{
    calibrationDialog = std::move(dialog);
}

void DiagramScene::record(QGraphicsItem *item)
{
    // The stack is held by a QPointer, so once it is destroyed this test fails. The item then
    // stays in the scene unrecorded and is freed with the scene's other items.
    if (undoStack)
        undoStack->push(new AddCommand(item, this));
}

void DiagramScene::deleteTools()
{
    // currentTool only points into one of the owned tools, so it is cleared before they are freed
    // and is never left dangling.
    currentTool = nullptr;
    lineTool.reset();
    polyLineTool.reset();
    circleTool.reset();
    halfCircleTool.reset();
    angleTool.reset();
}

void DiagramScene::clearPicture()
{
    // Frees the drawing in progress and nulls its pointers, which clear() would otherwise leave
    // pointing at deleted items.
    discardDrawing();
    deleteTools();
    // Before the scene: the commands free the items that are out of it.
    if (undoStack)
        undoStack->clear();
    clear();
}

void DiagramScene::setMagnification(double magnification)
{
    scaleCalibration->setMagnification(magnification);
    // Label texts depend on the magnification, so every label is rebuilt at once.
    refreshMeasurements();
}

void DiagramScene::refreshMeasurements()
{
    const QList<QGraphicsItem *> all = items();
    for (QGraphicsItem *item : all) {
        // items() returns every kind of item; only measurement labels are told to rebuild.
        if (auto *measurement = dynamic_cast<MeasureLabel *>(item))
            measurement->labelChanged();
    }
    update();
}

bool DiagramScene::hasSelectedItemOfType(int type) const
{
    const QList<QGraphicsItem *> selected = selectedItems();
    return std::any_of(selected.cbegin(), selected.cend(),
                       [type](const QGraphicsItem *item) { return item->type() == type; });
}

void DiagramScene::editorLostFocus(DiagramTextItem *item)
{
    // Drops the selection so the text does not stay highlighted once editing has ended.
    QTextCursor cursor = item->textCursor();
    cursor.clearSelection();
    item->setTextCursor(cursor);

    // A note edited again, or taken out by an undo, already has its one
    // command; that command alone owns it.
    if (isRecorded(item))
        return;
    // An empty note that was never recorded is dropped. deleteLater is needed because this runs
    // from the note's own lostFocus signal, inside its focusOutEvent, which still uses the note
    // afterwards.
    if (item->toPlainText().isEmpty()) {
        removeItem(item);
        item->deleteLater();
        return;
    }
    record(item);
}

bool DiagramScene::isRecorded(const QGraphicsItem *item) const
{
    if (!undoStack)
        return false;
    // count() includes commands that were undone, so a note taken out by an undo still counts as
    // recorded.
    for (int index = 0; index < undoStack->count(); ++index) {
        const auto *command = dynamic_cast<const AddCommand *>(undoStack->command(index));
        if (command && command->holds(item))
            return true;
    }
    return false;
}

void DiagramScene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // Other buttons return before the base class, so no item sees them either.
    if (event->button() != Qt::LeftButton)
        return;
    pressPoint = event->scenePos();
    // After this lineItem, freehandItem and rectItem are all null, and the switch sets at most one
    // of them.
    discardDrawing();
    switch (mode) {
    case ModeArrow:
        startLine(new Arrow);
        break;
    case ModeLine:
        startLine(new QGraphicsLineItem);
        break;
    case ModeFreehand:
        startFreehand();
        break;
    case ModeRectangle:
        // Starts as an empty rect at the press point; each move grows it from there.
        rectItem = addRect(QRectF(pressPoint, QSizeF()), drawStyle->pen, Qt::NoBrush);
        break;
    case ModeNote:
        placeNote();
        break;
    case ModeIdle:
        break;
    case ModeAnyAngleLine:
    case ModeContinuousLine:
    case ModeDiameterCircle:
    case ModeRadiusCircle:
    case ModeThreePointsAngle:
    case ModeCalibrate:
        pressTool();
        break;
    }
    QGraphicsScene::mousePressEvent(event);
}

void DiagramScene::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    const QPointF p = event->scenePos();
    // Mode and pointer are tested together because setMode does not end a drawing. After a switch
    // in mid-drag the old drawing stops following the mouse and is discarded at the next press.
    if ((mode == ModeArrow || mode == ModeLine) && lineItem) {
        lineItem->setLine(QLineF(lineItem->line().p1(), p));
    } else if (mode == ModeFreehand && freehandPath) {
        freehandPath->lineTo(p);
        freehandItem->setPath(*freehandPath);
    } else if (mode == ModeRectangle && rectItem) {
        rectItem->setRect(QRectF(pressPoint, p).normalized());
    } else if (mode != ModeIdle && currentTool) {
        currentTool->mouseMove(p);
    }
    QGraphicsScene::mouseMoveEvent(event);
}

void DiagramScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    const QPointF p = event->scenePos();
    if ((mode == ModeArrow || mode == ModeLine) && lineItem) {
        // The line was a slip and is already deleted; the event stops here without reaching the
        // base class.
        if (!finishLine(p))
            return;
    } else if (mode == ModeFreehand && freehandPath) {
        finishFreehand(p);
    } else if (mode == ModeRectangle && rectItem) {
        finishRectangle(p);
    } else if (mode == ModeCalibrate) {
        if (calibrationInProgress())
            calibrate(p);
    } else if (currentTool) {
        currentTool->mouseRelease(p);
    }
    QGraphicsScene::mouseReleaseEvent(event);
}

void DiagramScene::startLine(QGraphicsLineItem *item)
{
    lineItem = item;
    // A zero-length line at the press point. Moves change only p2, so p1 stays the press point.
    lineItem->setLine(QLineF(pressPoint, pressPoint));
    lineItem->setPen(drawStyle->pen);
    addItem(lineItem);
}

void DiagramScene::startFreehand()
{
    // The path is kept beside the item because each move extends it and passes it to setPath
    // again.
    freehandPath = std::make_unique<QPainterPath>(pressPoint);
    freehandItem = addPath(*freehandPath, drawStyle->pen, Qt::NoBrush);
}

void DiagramScene::placeNote()
{
    auto *note = new DiagramTextItem;
    note->setFont(textStyle->font);
    note->setTextInteractionFlags(Qt::TextEditorInteraction);
    note->setZValue(noteZValue);
    connect(note, &DiagramTextItem::lostFocus, this, &DiagramScene::editorLostFocus);
    connect(note, &DiagramTextItem::selectedChange, this, &DiagramScene::itemSelected);
    addItem(note);
    note->setDefaultTextColor(textStyle->color);
    note->setPos(pressPoint);
    emit textInserted(note);
}

// Tools of the same kind that are still there lost their release; making a
// new one ends them.
void DiagramScene::pressTool()
{
    switch (mode) {
    case ModeAnyAngleLine:
    case ModeCalibrate:
        // Calibration uses the same line tool class, told apart by its second argument, which is
        // false in calibrate mode.
        lineTool = std::make_unique<MeasureTool_Line>(this, mode == ModeAnyAngleLine);
        currentTool = lineTool.get();
        break;
    case ModeContinuousLine:
        // The polyline and angle tools take several clicks, so they are kept across presses. The
        // other tools are made again on every press.
        if (!polyLineTool)
            polyLineTool = std::make_unique<MeasureTool_PolyLine>(this);
        currentTool = polyLineTool.get();
        break;
    case ModeDiameterCircle:
        circleTool = std::make_unique<MeasureTool_Circle>(this);
        currentTool = circleTool.get();
        break;
    case ModeRadiusCircle:
        halfCircleTool = std::make_unique<MeasureTool_HalfCircle>(this);
        currentTool = halfCircleTool.get();
        break;
    case ModeThreePointsAngle:
        if (!angleTool)
            angleTool = std::make_unique<MeasureTool_Angle>(this);
        currentTool = angleTool.get();
        break;
    default:
        return;
    }
    currentTool->mousePress(pressPoint);
}

bool DiagramScene::calibrationInProgress() const
{
    // True only while the current tool is the line tool made in calibrate mode and its line has
    // begun.
    return lineTool && currentTool == lineTool.get() && lineTool->isCalibration()
           && lineTool->inProgress();
}

void DiagramScene::calibrate(const QPointF &end)
{
    // The value is the line's as it ends here, not as it was last painted.
    lineTool->mouseMove(end);
    const double measured = lineTool->measuredValue();
    const std::optional<CalibrationResult> result =
        calibrationDialog ? calibrationDialog(measured) : std::nullopt;
    if (result)
        applyCalibration(*result);
    // Records nothing and ends all tools, the calibration line with them.
    if (lineTool && currentTool == lineTool.get())
        lineTool->mouseRelease(end);
}

void DiagramScene::applyCalibration(const CalibrationResult &result)
{
    // The capture magnification changes only when asked for. The picture's own magnification
    // signal is sent either way.
    if (result.useAsCapture)
        GlobalSettings::instance()->setSystemMagnification(result.magnification);
    emit localMagnificationChanged(result.magnification);
}

bool DiagramScene::finishLine(const QPointF &end)
{
    // The length checked is the line as last moved, before it is set to the release point. A press
    // at (0,0) with one move to (1,1) measures about 1.41, under 2, so the line is deleted.
    if (lineItem->line().length() < shortestLine) {
        delete std::exchange(lineItem, nullptr);
        return false;
    }
    lineItem->setLine(QLineF(lineItem->line().p1(), end));
    // exchange nulls the member, so the discardDrawing at the next press cannot delete an item
    // that is now recorded.
    record(std::exchange(lineItem, nullptr));
    return true;
}

void DiagramScene::finishFreehand(const QPointF &end)
{
    freehandPath->lineTo(end);
    freehandItem->setPath(*freehandPath);
    record(std::exchange(freehandItem, nullptr));
    // The path is dropped only after the item is recorded; a null freehandPath marks that no
    // freehand drawing is in progress.
    freehandPath.reset();
}

void DiagramScene::finishRectangle(const QPointF &end)
{
    rectItem->setRect(QRectF(pressPoint, end).normalized());
    record(std::exchange(rectItem, nullptr));
}

void DiagramScene::discardDrawing()
{
    // Deleting a graphics item also takes it out of its scene, and deleting the members that are
    // null does nothing.
    delete std::exchange(lineItem, nullptr);
    delete std::exchange(freehandItem, nullptr);
    delete std::exchange(rectItem, nullptr);
    freehandPath.reset();
}
