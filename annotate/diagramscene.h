#ifndef DIAGRAMSCENE_H
#define DIAGRAMSCENE_H

#include <QGraphicsScene>
#include <QPointF>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class DiagramTextItem;
class DrawingStyle;
class MeasureTool;
class MeasureTool_Angle;
class MeasureTool_Circle;
class MeasureTool_HalfCircle;
class MeasureTool_Line;
class MeasureTool_PolyLine;
class QGraphicsLineItem;
class QGraphicsPathItem;
class QGraphicsRectItem;
class QGraphicsTextItem;
class QPainterPath;
class QUndoStack;
class ScaleCalibration;

// The annotation scene over a picture: turns left-button drags into
// drawings, notes and measurements by its mode, and records every finished
// annotation on the window's undo stack.
class DiagramScene : public QGraphicsScene
{
    Q_OBJECT

public:
    // The numbers are kept as action data by the window.
    enum Mode {
        ModeArrow = 0,
        ModeLine = 1,
        ModeFreehand = 2,
        ModeRectangle = 3,
        ModeNote = 4,
        ModeIdle = 5,
        ModeAnyAngleLine = 10,
        ModeContinuousLine = 11,
        ModeDiameterCircle = 12,
        ModeRadiusCircle = 13,
        ModeThreePointsAngle = 14,
        ModeCalibrate = 20,
    };
    Q_ENUM(Mode)

    // What the calibration dialog answers: the picture's new magnification,
    // and whether it also becomes the capture magnification.
    struct CalibrationResult
    {
        float magnification = 0.0f;
        bool useAsCapture = false;
    };
    // Asks for the real size of a calibration line that measured the given
    // value in the current unit, while the line is still shown; nothing when
    // the user cancelled.
    using CalibrationDialog = std::function<std::optional<CalibrationResult>(double measured)>;

    // The styles belong to the window and must outlive the scene. The
    // commands on the undo stack refer to this scene's items, so the scene
    // clears the stack when it goes.
    DiagramScene(DrawingStyle *drawStyle, DrawingStyle *textStyle, DrawingStyle *measureStyle,
                 QObject *parent, QUndoStack *undoStack);
    ~DiagramScene() override;

    Mode currentMode() const { return mode; }
    ScaleCalibration *calibration() const { return scaleCalibration.get(); }

    // Run at the release that finishes a calibration line. Without one the
    // line goes and nothing changes.
    void setCalibrationDialog(CalibrationDialog dialog);

    // Pushes a finished annotation, already in the scene, onto the undo stack.
    void record(QGraphicsItem *item);
    // Ends every measuring tool: what they recorded stays, what they had not
    // finished goes with them.
    void deleteTools();
    // Takes everything off the scene, the picture too, before another picture
    // is shown: the drawing in progress, the tools, the undo history and all
    // items. Clear the scene only this way.
    void clearPicture();
    // The picture's magnification, with its pixels per metre.
    void setMagnification(double magnification);
    // To be called after the measurement unit or the calibration changed:
    // the measurement labels, and so their items' bounds, change with them.
    void refreshMeasurements();
    bool hasSelectedItemOfType(int type) const;

public slots:
    // Only stores the mode: a drawing in progress and the tools go on.
    void setMode(DiagramScene::Mode mode);
    void editorLostFocus(DiagramTextItem *item);

signals:
    void textInserted(QGraphicsTextItem *item);
    void itemSelected(QGraphicsItem *item);
    void localMagnificationChanged(float mag);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    void startLine(QGraphicsLineItem *item);
    void startFreehand();
    void placeNote();
    void pressTool();
    bool calibrationInProgress() const;
    void calibrate(const QPointF &end);
    void applyCalibration(const CalibrationResult &result);
    bool finishLine(const QPointF &end);
    void finishFreehand(const QPointF &end);
    void finishRectangle(const QPointF &end);
    // Drops a drawing whose release never came.
    void discardDrawing();
    bool isRecorded(const QGraphicsItem *item) const;

    MeasureTool *currentTool = nullptr;
    Mode mode = ModeIdle;
    QPointF pressPoint;
    QGraphicsLineItem *lineItem = nullptr;
    DrawingStyle *drawStyle = nullptr;
    DrawingStyle *measureStyle = nullptr;
    DrawingStyle *textStyle = nullptr;
    std::unique_ptr<QPainterPath> freehandPath;
    QGraphicsPathItem *freehandItem = nullptr;
    QGraphicsRectItem *rectItem = nullptr;
    std::unique_ptr<MeasureTool_Line> lineTool;
    std::unique_ptr<MeasureTool_PolyLine> polyLineTool;
    std::unique_ptr<MeasureTool_Circle> circleTool;
    std::unique_ptr<MeasureTool_HalfCircle> halfCircleTool;
    std::unique_ptr<MeasureTool_Angle> angleTool;
    std::unique_ptr<ScaleCalibration> scaleCalibration;
    QPointer<QUndoStack> undoStack;
    CalibrationDialog calibrationDialog;
};

#endif
