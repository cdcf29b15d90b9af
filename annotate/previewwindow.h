#ifndef PREVIEWWINDOW_H
#define PREVIEWWINDOW_H

#include "diagramscene.h"
#include "drawingstyles.h"

#include <QColor>
#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>

class PhotoRecord;
class PictureMagnification;
class QAction;
class QActionGroup;
class QButtonGroup;
class QGraphicsTextItem;
class QGraphicsView;
class QLabel;
class QLineEdit;
class QMenu;
class QSlider;
class QToolBar;
class QToolButton;
class QUndoStack;

// One photo of a photo list, for annotation and measurement: the picture in
// an annotation scene under a "Tools" bar (save, copy, paging, undo) and an
// "Edit" bar (drawing, notes, measuring, calibration and the picture's
// magnification), with a zoom slider in the status bar. Top-level; it
// deletes itself when closed.
class PreviewWindow : public QMainWindow
{
    Q_OBJECT

public:
    // Shows the list's entry at the index. The list and the map of open
    // windows by picture path belong to the list view; the window keeps its
    // own entry in the map right.
    PreviewWindow(QWidget *parent, QList<PhotoRecord *> *photos, int index,
                  QMap<QString, PreviewWindow *> *openWindows);
    // One picture without a list to page through.
    PreviewWindow(QWidget *parent, const QString &fileName);
    ~PreviewWindow() override;

    QString currentPicture() const { return picturePath; }
    // Called by a list view that goes while its windows stay: they no longer
    // page through it or keep its map.
    void leaveList(const QList<PhotoRecord *> *list);

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void editToolsGroupClicked(int id);
    void textInserted(QGraphicsTextItem *item);
    void textColorChange();
    void DrawToolChanged(QAction *action);
    void MeasureToolChanged(QAction *action);
    void lineColorChange();
    void handleFontChange();
    void penWidthChanged(int w);
    void itemSelected(QGraphicsItem *item);
    void unitChanged(QAction *action);
    void penStyleChanged(int index);
    void setScaleValue(int value);
    void savePNG();
    void savePDF();
    void saveJPG();
    void copyToClip();
    void copyFileUrl();
    void priorPic();
    void nextPic();
    void doChangeMagnification(const QString &text);
    void SysMagnificationChanged(float mag);
    void MagnificationChanged(float mag);
    void AdjustMag();

private:
    void initWindow(QWidget *parent, const QString &path);
    void createToolBars();
    QToolButton *createDrawButton();
    QToolButton *createNoteButton();
    QToolButton *createMeasureButton();
    QToolButton *createCalibrationButton();
    QMenu *createDrawToolMenu();
    QMenu *createMeasureToolMenu();
    QMenu *createLinePropertiesMenu(DrawingStyle *style);
    QMenu *createTextPropertiesMenu(DrawingStyle *style);
    QMenu *createUnitsMenu();
    QMenu *createCalibrationMenu();
    void createStatusBar();
    void setWindowTexts();
    static QIcon makeColorIcon(const QColor &color);
    QAction *addMenuAction(QMenu *menu, const QString &text, const QVariant &data,
                           QActionGroup *group = nullptr, bool checkable = false);
    // The drawing style an action of a property menu edits; null for others.
    DrawingStyle *styleOf(QObject *action);
    // A colour chosen from the initial one, which the action then shows.
    std::optional<QColor> askColor(QAction *action, const QColor &initial);
    void useCalibrationDialog();

    // Reads the picture into the scene and its calibration into the field.
    void showPicture(const QString &path);
    bool loadPicture(const QString &path);
    void page(int step);
    // Where the picture stands in the list now; -1 once it left it.
    int listPosition() const;
    // The answer to unsaved annotations: true when the window may go on.
    bool settleAnnotations();
    bool isAnnotated() const;
    QImage renderImage() const;
    // Where the save dialogs start; empty once the folder is gone.
    QString pictureFolder() const;
    bool saveImage(const QString &caption, const QString &filter);
    void applyPictureMagnification(double magnification);
    // Ends a typed edit: a value that does not work puts back what held
    // before the edit began.
    void finishMagnificationEdit();
    // False, said in the status bar, when the file could not take the
    // magnification given here.
    bool writeBackMagnification();
    void enterMap();
    void leaveMap();

    QString picturePath;
    DiagramScene *scene = nullptr;
    QGraphicsView *view = nullptr;
    QToolBar *toolsToolBar = nullptr;
    QToolBar *editToolBar = nullptr;
    QLabel *zoomLabel = nullptr;
    QSlider *zoomSlider = nullptr;
    QButtonGroup *toolButtonGroup = nullptr;
    QActionGroup *drawToolGroup = nullptr;
    QActionGroup *measureToolGroup = nullptr;
    QToolButton *noteButton = nullptr;
    QToolButton *drawButton = nullptr;
    QToolButton *measureButton = nullptr;
    QLineEdit *magnificationEdit = nullptr;
    QLabel *magnificationLabel = nullptr;
    QUndoStack *undoStack = nullptr;
    // Before the scene, which points at them; the destructor ends the scene
    // first.
    DrawingStyles styles;
    QList<PhotoRecord *> *photos = nullptr;
    int photoIndex = -1;
    QMap<QString, PreviewWindow *> *openWindows = nullptr;

    QAction *saveAction = nullptr;
    QAction *copyAction = nullptr;
    QAction *copyFileAction = nullptr;
    QAction *priorAction = nullptr;
    QAction *nextAction = nullptr;
    // Says when the picture cannot be read; otherwise empty.
    QLabel *pictureNotice = nullptr;
    bool pictureReadable = false;
    // The field's text while a picture is read is no change by the user.
    bool readingPicture = false;
    // Read, changed and written back in the scene's calibration.
    std::unique_ptr<PictureMagnification> pictureMagnification;
};

#endif
