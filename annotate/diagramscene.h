#ifndef DIAGRAMSCENE_H
#define DIAGRAMSCENE_H

#include <QGraphicsScene>
#include <QPointF>
#include <QPointer>

#include <memory>

class DiagramTextItem;
class DrawingStyle;
class MeasureTool;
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

    // The styles belong to the window and must outlive the scene. The
    // commands on the undo stack refer to this scene's items, so the scene
    // clears the stack when it goes.
    DiagramScene(DrawingStyle *drawStyle, DrawingStyle *textStyle, DrawingStyle *measureStyle,
                 QObject *parent, QUndoStack *undoStack);
    ~DiagramScene() override;

    Mode currentMode() const { return mode; }
    ScaleCalibration *calibration() const { return scaleCalibration.get(); }

    // Pushes a finished annotation, already in the scene, onto the undo stack.
    void record(QGraphicsItem *item);
    // Ends every measuring tool; what they drew and recorded stays.
    void deleteTools();
    // Takes everything off the scene, the picture too, before another picture
    // is shown: the drawing in progress, the tools, the undo history and all
    // items. Clear the scene only this way.
    void clearPicture();
    void setMagnification(double magnification);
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
    std::unique_ptr<ScaleCalibration> scaleCalibration;
    QPointer<QUndoStack> undoStack;
};

#endif
