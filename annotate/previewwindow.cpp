/*
 * An annotation window that shows one picture in a DiagramScene, with tool bars for drawing,
 * notes, measuring and calibration, a magnification field and a zoom slider. Tool menu entries
 * carry their scene mode, unit or command as action data. The line and text property entries carry
 * the address of the style they edit, which styleOf maps back. The picture's magnification passes
 * through PictureMagnification, fed by the field's text, the calibration menu and the scene.
 * Paging to another photo or closing first settles a typed magnification, asks about unsaved
 * annotations and writes the magnification back. The window also keeps its entry in a map from
 * picture path to window, shared with the photo list.
 */
#include "previewwindow.h"

#include "dialogfolder.h"
#include "drawingstylefile.h"
#include "globalsettings.h"
#include "imagefile.h"
#include "magdialog.h"
#include "magnification.h"
#include "measureunit.h"
#include "penstyleaction.h"
#include "penwidthaction.h"
#include "photorecord.h"
#include "picturemagnification.h"
#include "picturereader.h"
#include "pictureresolution.h"
#include "scalecalibration.h"
#include "windowplacement.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontInfo>
#include <QGraphicsPixmapItem>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QLoggingCategory>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPdfWriter>
#include <QPixmap>
#include <QScreen>
#include <QSignalBlocker>
#include <QSlider>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QUrl>

#include <cmath>

namespace {

Q_LOGGING_CATEGORY(annotateLog, "vevovad.annotate")

// The commands of the calibration menu, carried as its entries' data.
enum CalibrationCommand {
    // AdjustMag switches on these values, so each must match a case there; 0 is also what
    // AdjustMag uses when not called from an action.
    SetPictureMagnification = 0,
    SetCaptureMagnification = 1,
    ResetPictureMagnification = 2,
    ResetCaptureMagnification = 3,
    StartCalibration = 5,
};

// Ids in toolButtonGroup; editToolsGroupClicked turns them into scene modes, with any id but the
// first three meaning calibration.
enum ToolButtonId {
    DrawButtonId = 0,
    MeasureButtonId = 1,
    NoteButtonId = 2,
    CalibrationButtonId = 3,
};

constexpr int iconSide = 32;
constexpr int swatchSide = 20;
constexpr int zoomWidth = 150;
constexpr int magnificationWidth = 88;
constexpr int smallestZoom = 1;
constexpr int largestZoom = 300;
constexpr int fullZoom = 100;
// Used by both reset commands, for picture and capture alike; it lies below the lowest value of 1
// that the set dialogs accept.
constexpr double noMagnification = 0.99;
// Dots per inch of the PDF page.
constexpr int pdfResolution = 1200;

const char *const copiedFilesType = "x-special/gnome-copied-files";

// QImage keeps its resolution in dots per metre per axis.
void setResolution(QImage *image, int dotsPerMetreX, int dotsPerMetreY)
{
    image->setDotsPerMeterX(dotsPerMetreX);
    image->setDotsPerMeterY(dotsPerMetreY);
}

// %1 is maximumMagnification with two decimals, the same upper bound the set dialogs use.
QString magnificationPrompt()
{
    return PreviewWindow::tr("Input accurate magnification; otherwise measurement value will not be "
                             "correct!\n\n Set magnification:(1.00~%1)")
        .arg(maximumMagnification, 0, 'f', 2);
}

} // namespace

// Opened from a photo list, which it shares with the list's owner together with the window map. An
// index outside the list, or no list at all, opens the window on an empty path.
PreviewWindow::PreviewWindow(QWidget *parent, QList<PhotoRecord *> *photos, int index,
                             QMap<QString, PreviewWindow *> *openWindows)
    : QMainWindow(nullptr)
    , photos(photos)
    , photoIndex(index)
    , openWindows(openWindows)
{
    const bool listed = photos && index >= 0 && index < photos->size();
    initWindow(parent, listed ? photos->at(index)->filePath : QString());
}

// A window for a single file: with no list, paging stays disabled and no map entry is kept.
PreviewWindow::PreviewWindow(QWidget *parent, const QString &fileName)
    : QMainWindow(nullptr)
{
    initWindow(parent, fileName);
}

// Runs once an accepted close has deleted the window. leaveMap does nothing if closeEvent already
// removed the entry.
PreviewWindow::~PreviewWindow()
{
    leaveMap();
    // While the styles it points at are still here.
    delete scene;
}

// Called when a photo list goes away; only the list this window pages through counts, compared by
// address. The window keeps its picture but can no longer page or touch the map.
void PreviewWindow::leaveList(const QList<PhotoRecord *> *list)
{
    if (!list || list != photos)
        return;
    photos = nullptr;
    openWindows = nullptr;
    priorAction->setEnabled(false);
    nextAction->setEnabled(false);
}

// Order matters here. The undo stack and styles must exist before the scene that is given them,
// and the scene before the tool bars, whose first tool choice sets its mode. The status bar must
// come before setWindowTexts, which sets the zoom slider's tip. Everything must exist before
// showPicture, which enables the widgets.
void PreviewWindow::initWindow(QWidget *parent, const QString &path)
{
    undoStack = new QUndoStack(this);
    // Assigned before the scene takes the addresses of its three styles, so those addresses hold
    // for the window's life.
    styles = DrawingStyleFile(GlobalSettings::instance()->penStyleFile).read();
    setParent(parent);
    setAttribute(Qt::WA_DeleteOnClose);

    scene = new DiagramScene(&styles.drawStyle, &styles.textStyle, &styles.measureStyle, this,
                             undoStack);
    connect(scene, &DiagramScene::textInserted, this, &PreviewWindow::textInserted);
    connect(scene, &DiagramScene::itemSelected, this, &PreviewWindow::itemSelected);
    // Wraps the scene's own calibration, so both see the same magnification.
    pictureMagnification = std::make_unique<PictureMagnification>(scene->calibration());
    useCalibrationDialog();

    createToolBars();
    createStatusBar();

    view = new QGraphicsView(scene);
    auto *central = new QWidget;
    auto *layout = new QHBoxLayout(central);
    layout->addWidget(view);
    setCentralWidget(central);
    setWindowTexts();

    picturePath = path;
    showPicture(path);
    // Without a list, paging is off from the start.
    if (!photos) {
        priorAction->setEnabled(false);
        nextAction->setEnabled(false);
    }
    // For example, 1920 x 1040 available gives a window of 1536 x 832.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        resize(screen->availableSize() * 4 / 5);
    // Without a parent, opened from the window in front: the photo list's.
    centreOverWindow(this, parent ? parent : QApplication::activeWindow());
}

// The scene calls this with a measured value. A cancelled dialog gives no result; otherwise the
// magnification the dialog filled in, and whether to use it as the capture magnification.
void PreviewWindow::useCalibrationDialog()
{
    scene->setCalibrationDialog([this](double measured) -> std::optional<DiagramScene::CalibrationResult> {
        float magnification = 0.0f;
        bool useAsCapture = false;
        MagDialog dialog(this, scene->calibration(), measured, &magnification, &useAsCapture);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return DiagramScene::CalibrationResult{magnification, useAsCapture};
    });
}

void PreviewWindow::setWindowTexts()
{
    setWindowTitle(tr("Image Preview"));
    zoomSlider->setToolTip(tr("Adjust Preview size"));
}

// A plain 20 x 20 swatch, used as the icon of the colour entries.
QIcon PreviewWindow::makeColorIcon(const QColor &color)
{
    QPixmap swatch(swatchSide, swatchSide);
    swatch.fill(color);
    return QIcon(swatch);
}

// The data is what the slots read back: a mode, unit, command or style address. Without a group,
// the entry stands alone.
QAction *PreviewWindow::addMenuAction(QMenu *menu, const QString &text, const QVariant &data,
                                      QActionGroup *group, bool checkable)
{
    QAction *action = menu->addAction(text);
    if (group)
        group->addAction(action);
    action->setCheckable(checkable);
    action->setData(data);
    return action;
}

// Style entries carry their DrawingStyle's address as a number, matched against the window's three
// styles. Data that is no style's address, or a sender that is not an action, gives null and the
// slots do nothing.
DrawingStyle *PreviewWindow::styleOf(QObject *action)
{
    const auto *sent = qobject_cast<QAction *>(action);
    if (!sent || !sent->data().canConvert<qlonglong>())
        return nullptr;
    const qlonglong address = sent->data().toLongLong();
    for (DrawingStyle *style : {&styles.drawStyle, &styles.measureStyle, &styles.textStyle}) {
        if (address == qlonglong(reinterpret_cast<quintptr>(style)))
            return style;
    }
    return nullptr;
}

void PreviewWindow::createToolBars()
{
    toolsToolBar = new QToolBar(tr("Tools"), this);
    toolsToolBar->setIconSize(QSize(iconSide, iconSide));
    saveAction = toolsToolBar->addAction(QIcon(":/new/res/32/save.png"), tr("Save"), this,
                                         &PreviewWindow::saveJPG);
    copyAction = toolsToolBar->addAction(QIcon(":/new/res/32/file_copy.png"), tr("Copy to clipboard"),
                                         this, &PreviewWindow::copyToClip);
    copyFileAction = toolsToolBar->addAction(QIcon(":/new/res/32/restore.png"), tr("Copy file"), this,
                                             &PreviewWindow::copyFileUrl);
    priorAction = toolsToolBar->addAction(QIcon(":/new/res/32/back.png"), tr("Previous"), this,
                                          &PreviewWindow::priorPic);
    nextAction = toolsToolBar->addAction(QIcon(":/new/res/32/forward.png"), tr("Next"), this,
                                         &PreviewWindow::nextPic);
    // The undo and redo actions follow the stack, enabling themselves when there is something to
    // undo or redo.
    QAction *undo = undoStack->createUndoAction(this, tr("Undo"));
    undo->setIcon(QIcon(":/new/res/32/undo.png"));
    toolsToolBar->addAction(undo);
    QAction *redo = undoStack->createRedoAction(this, tr("Redo"));
    redo->setIcon(QIcon(":/new/res/32/redo.png"));
    toolsToolBar->addAction(redo);

    editToolBar = addToolBar(tr("Edit"));
    editToolBar->setIconSize(QSize(iconSide, iconSide));
    drawButton = createDrawButton();
    noteButton = createNoteButton();
    measureButton = createMeasureButton();
    QToolButton *calibrationButton = createCalibrationButton();
    editToolBar->addWidget(drawButton);
    editToolBar->addWidget(noteButton);
    editToolBar->addWidget(measureButton);
    editToolBar->addWidget(calibrationButton);
    editToolBar->addSeparator();

    // Clicks on the face of the four buttons arrive here by id; choices in their menus go to the
    // tool-change slots instead.
    toolButtonGroup = new QButtonGroup(this);
    toolButtonGroup->addButton(drawButton, DrawButtonId);
    toolButtonGroup->addButton(measureButton, MeasureButtonId);
    toolButtonGroup->addButton(noteButton, NoteButtonId);
    toolButtonGroup->addButton(calibrationButton, CalibrationButtonId);
    connect(toolButtonGroup, &QButtonGroup::idClicked, this, &PreviewWindow::editToolsGroupClicked);

    magnificationLabel = new QLabel(tr("Magnification: "));
    magnificationEdit = new QLineEdit;
    magnificationEdit->setFixedWidth(magnificationWidth);
    magnificationLabel->setBuddy(magnificationEdit);
    // Every text change, typed or set by code, goes to doChangeMagnification; editingFinished
    // comes on Return or loss of focus.
    connect(magnificationEdit, &QLineEdit::textChanged, this, &PreviewWindow::doChangeMagnification);
    connect(magnificationEdit, &QLineEdit::editingFinished, this, &PreviewWindow::finishMagnificationEdit);
    // The global capture magnification is connected, but its slot does nothing with it.
    connect(GlobalSettings::instance(), &GlobalSettings::MagnificationChanged, this,
            &PreviewWindow::SysMagnificationChanged);
    // A magnification changed in the scene, as by a calibration, is shown in the field.
    connect(scene, &DiagramScene::localMagnificationChanged, this, &PreviewWindow::MagnificationChanged);

    auto *spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    editToolBar->addWidget(spacer);
    editToolBar->addWidget(magnificationLabel);
    editToolBar->addWidget(magnificationEdit);

    // Both bars go in the top area, tools first.
    addToolBar(Qt::TopToolBarArea, toolsToolBar);
    addToolBar(Qt::TopToolBarArea, editToolBar);
}

void PreviewWindow::createStatusBar()
{
    zoomSlider = new QSlider(Qt::Horizontal);
    zoomSlider->setFixedWidth(zoomWidth);
    // Percentages: 100 is full size, and setScaleValue divides by 100.
    zoomSlider->setRange(smallestZoom, largestZoom);
    zoomSlider->setValue(fullZoom);
    connect(zoomSlider, &QSlider::valueChanged, this, &PreviewWindow::setScaleValue);

    zoomLabel = new QLabel(QStringLiteral(" %1% ").arg(fullZoom));
    zoomLabel->setBuddy(zoomSlider);
    // Stands where a spacer would, keeping the zoom at the right, and says
    // when the picture cannot be read.
    pictureNotice = new QLabel;
    pictureNotice->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    statusBar()->addWidget(pictureNotice, 1);
    statusBar()->addWidget(zoomSlider, 0);
    statusBar()->addWidget(zoomLabel, 0);
}

// drawButton is set before returning because DrawToolChanged reads it, copying the first tool's
// mode onto the face and setting the scene's mode.
QToolButton *PreviewWindow::createDrawButton()
{
    auto *button = new QToolButton;
    button->setPopupMode(QToolButton::MenuButtonPopup);
    button->setMenu(createDrawToolMenu());
    auto *face = new QAction(QIcon(":/new/res/32/pencil.png"), tr("Drawing"), this);
    button->setDefaultAction(face);
    drawButton = button;
    QAction *first = drawToolGroup->actions().constFirst();
    first->setChecked(true);
    DrawToolChanged(first);
    return button;
}

// No default action, so its face carries no mode; editToolsGroupClicked sets note mode directly.
QToolButton *PreviewWindow::createNoteButton()
{
    auto *button = new QToolButton;
    button->setPopupMode(QToolButton::MenuButtonPopup);
    button->setIcon(QIcon(":/images/text.png"));
    button->setText(tr("Note"));
    button->setToolTip(tr("Note"));
    button->setMenu(createTextPropertiesMenu(&styles.textStyle));
    return button;
}

// Set up like the draw button: the member is assigned before MeasureToolChanged reads it.
QToolButton *PreviewWindow::createMeasureButton()
{
    auto *button = new QToolButton;
    button->setPopupMode(QToolButton::MenuButtonPopup);
    button->setMenu(createMeasureToolMenu());
    auto *face = new QAction(QIcon(":/new/res/32/kruler.png"), tr("Measurement"), this);
    button->setDefaultAction(face);
    measureButton = button;
    QAction *first = measureToolGroup->actions().constFirst();
    first->setChecked(true);
    MeasureToolChanged(first);
    return button;
}

// The face is the menu's first entry, Calibration. Clicking it runs AdjustMag with
// StartCalibration as well as the group's click, and both set calibration mode.
QToolButton *PreviewWindow::createCalibrationButton()
{
    auto *button = new QToolButton;
    button->setPopupMode(QToolButton::MenuButtonPopup);
    QMenu *menu = createCalibrationMenu();
    button->setMenu(menu);
    button->setDefaultAction(menu->actions().constFirst());
    return button;
}

// Entries carry their DiagramScene mode as int data in one exclusive group. Its triggered signal
// makes the chosen entry the button's tool.
QMenu *PreviewWindow::createDrawToolMenu()
{
    auto *menu = new QMenu(this);
    drawToolGroup = new QActionGroup(this);
    const struct {
        const char *text;
        const char *icon;
        DiagramScene::Mode mode;
    } tools[] = {
        {QT_TR_NOOP("Line"), ":/images/linepointer.png", DiagramScene::ModeLine},
        {QT_TR_NOOP("Arrow"), ":/images/arrow.png", DiagramScene::ModeArrow},
        {QT_TR_NOOP("Freehand"), ":/images/curve.png", DiagramScene::ModeFreehand},
        {QT_TR_NOOP("Rectangle"), ":/images/rect.png", DiagramScene::ModeRectangle},
    };
    for (const auto &tool : tools)
        addMenuAction(menu, tr(tool.text), int(tool.mode), drawToolGroup, true)->setIcon(QIcon(tool.icon));
    connect(drawToolGroup, &QActionGroup::triggered, this, &PreviewWindow::DrawToolChanged);
    menu->addSeparator();
    menu->addMenu(createLinePropertiesMenu(&styles.drawStyle));
    return menu;
}

// Besides the tools, holds the line, text and unit submenus of the measurement style.
QMenu *PreviewWindow::createMeasureToolMenu()
{
    auto *menu = new QMenu(this);
    measureToolGroup = new QActionGroup(this);
    const struct {
        const char *text;
        const char *icon;
        DiagramScene::Mode mode;
    } tools[] = {
        {QT_TR_NOOP("Any Angle Line"), ":/images/ruler.png", DiagramScene::ModeAnyAngleLine},
        {QT_TR_NOOP("Continuous Line"), ":/images/lines.png", DiagramScene::ModeContinuousLine},
        {QT_TR_NOOP("Radius Circle"), ":/images/halfcircle.png", DiagramScene::ModeRadiusCircle},
        {QT_TR_NOOP("Diameter Circle"), ":/images/circle.png", DiagramScene::ModeDiameterCircle},
        {QT_TR_NOOP("Three Points Angle"), ":/images/angle.png", DiagramScene::ModeThreePointsAngle},
    };
    for (const auto &tool : tools)
        addMenuAction(menu, tr(tool.text), int(tool.mode), measureToolGroup, true)->setIcon(QIcon(tool.icon));
    connect(measureToolGroup, &QActionGroup::triggered, this, &PreviewWindow::MeasureToolChanged);
    menu->addSeparator();
    menu->addMenu(createLinePropertiesMenu(&styles.measureStyle));
    menu->addMenu(createTextPropertiesMenu(&styles.measureStyle));
    menu->addMenu(createUnitsMenu());
    return menu;
}

// Three entries edit the one style, each carrying its address: pen style, pen width and line
// colour.
QMenu *PreviewWindow::createLinePropertiesMenu(DrawingStyle *style)
{
    const QVariant data = qlonglong(reinterpret_cast<quintptr>(style));
    auto *menu = new QMenu(tr("Line Properties"), this);

    auto *penStyle = new PenStyleAction(menu);
    penStyle->setData(data);
    // Set before this window is connected, so showing the current style changes nothing. Qt::NoPen
    // (0) gives -1, no entry.
    penStyle->comboBox()->setCurrentIndex(int(style->pen.style()) - 1);
    connect(penStyle, &PenStyleAction::PenStyleChanged, this, &PreviewWindow::penStyleChanged);
    menu->addAction(penStyle);

    // The pen width is rounded for the whole-number spin box, so 2.6 shows as 3.
    auto *penWidth = new PenWidthAction(int(std::lround(style->pen.widthF())), menu);
    penWidth->setData(data);
    connect(penWidth, &PenWidthAction::PenWidthChanged, this, &PreviewWindow::penWidthChanged);
    menu->addAction(penWidth);

    QAction *color = addMenuAction(menu, tr("Line Color"), data);
    color->setIcon(makeColorIcon(style->pen.color()));
    connect(color, &QAction::triggered, this, &PreviewWindow::lineColorChange);
    return menu;
}

// Font and colour entries for the style's text, each carrying the style's address.
QMenu *PreviewWindow::createTextPropertiesMenu(DrawingStyle *style)
{
    const QVariant data = qlonglong(reinterpret_cast<quintptr>(style));
    auto *menu = new QMenu(tr("Text Properties"), this);
    QAction *font = addMenuAction(menu, tr("Choose Font"), data);
    font->setIcon(QIcon(":/images/text_size.png"));
    connect(font, &QAction::triggered, this, &PreviewWindow::handleFontChange);
    QAction *color = addMenuAction(menu, tr("Text Color"), data);
    color->setIcon(makeColorIcon(style->color));
    connect(color, &QAction::triggered, this, &PreviewWindow::textColorChange);
    return menu;
}

// One checkable entry per unit, with the unit as data; the entry for the measurement style's
// current unit starts checked.
QMenu *PreviewWindow::createUnitsMenu()
{
    auto *menu = new QMenu(tr("Set Units"), this);
    auto *group = new QActionGroup(menu);
    for (const MeasureUnit unit : {UnitMillimetre, UnitCentimetre, UnitPixel, UnitInch}) {
        // tr translates the unit's name at run time, so the name needs an entry under this
        // context.
        QAction *entry = addMenuAction(menu, tr(qPrintable(unitName(unit))), int(unit), group, true);
        entry->setChecked(unit == styles.measureStyle.unit);
    }
    connect(group, &QActionGroup::triggered, this, &PreviewWindow::unitChanged);
    return menu;
}

// Each entry carries its CalibrationCommand and triggers AdjustMag, which reads the command back
// from the sender.
QMenu *PreviewWindow::createCalibrationMenu()
{
    auto *menu = new QMenu(this);
    const auto entry = [this](QMenu *into, const QString &text, CalibrationCommand command) {
        QAction *action = addMenuAction(into, text, int(command));
        connect(action, &QAction::triggered, this, &PreviewWindow::AdjustMag);
        return action;
    };
    // Added first so createCalibrationButton takes it as the face.
    entry(menu, tr("Calibration"), StartCalibration)->setIcon(QIcon(":/new/res/32/kruler2.png"));
    menu->addSeparator();
    QMenu *set = menu->addMenu(tr("Set Magnification"));
    entry(set, tr("Set Picture Magnification"), SetPictureMagnification);
    entry(set, tr("Set Capture Magnification"), SetCaptureMagnification);
    QMenu *reset = menu->addMenu(tr("Reset Magnification"));
    entry(reset, tr("Reset Picture Magnification"), ResetPictureMagnification);
    entry(reset, tr("Reset Capture Magnification"), ResetCaptureMagnification);
    return menu;
}

// For draw and measure, the mode is whatever the button's face carries, copied there by
// DrawToolChanged or MeasureToolChanged. A click on the face therefore returns to the tool last
// chosen from the menu.
void PreviewWindow::editToolsGroupClicked(int id)
{
    switch (id) {
    case DrawButtonId:
        scene->setMode(DiagramScene::Mode(drawButton->defaultAction()->data().toInt()));
        break;
    case MeasureButtonId:
        scene->setMode(DiagramScene::Mode(measureButton->defaultAction()->data().toInt()));
        break;
    case NoteButtonId:
        scene->setMode(DiagramScene::ModeNote);
        break;
    // The calibration id and any id not listed above.
    default:
        scene->setMode(DiagramScene::ModeCalibrate);
        break;
    }
}

namespace {

// The chosen tool shows only as the checked, bold entry.
void emboldenChecked(QMenu *menu)
{
    // Separators and submenu entries are never checked, so they stay at normal weight.
    const QList<QAction *> entries = menu->actions();
    for (QAction *entry : entries) {
        QFont font = entry->font();
        font.setWeight(entry->isChecked() ? QFont::Bold : QFont::Normal);
        entry->setFont(font);
    }
}

} // namespace

// Runs on each menu choice and once at set-up with the first entry.
void PreviewWindow::DrawToolChanged(QAction *action)
{
    drawButton->defaultAction()->setData(action->data());
    emboldenChecked(drawButton->menu());
    editToolsGroupClicked(DrawButtonId);
}

void PreviewWindow::MeasureToolChanged(QAction *action)
{
    measureButton->defaultAction()->setData(action->data());
    emboldenChecked(measureButton->menu());
    editToolsGroupClicked(MeasureButtonId);
}

// Connected to the scene's signal; nothing is done with it.
void PreviewWindow::textInserted(QGraphicsTextItem *)
{
}

void PreviewWindow::itemSelected(QGraphicsItem *)
{
}

// A cancelled dialog gives an invalid colour, which leaves the style and the entry's icon as they
// were; otherwise the swatch shows the new colour.
std::optional<QColor> PreviewWindow::askColor(QAction *action, const QColor &initial)
{
    const QColor color = QColorDialog::getColor(initial, this);
    if (!color.isValid())
        return std::nullopt;
    action->setIcon(makeColorIcon(color));
    return color;
}

// The sender must be an action carrying a style's address, or nothing happens.
void PreviewWindow::lineColorChange()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (DrawingStyle *style = styleOf(action)) {
        if (const std::optional<QColor> color = askColor(action, style->pen.color()))
            style->pen.setColor(*color);
    }
}

void PreviewWindow::textColorChange()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (DrawingStyle *style = styleOf(action)) {
        if (const std::optional<QColor> color = askColor(action, style->color))
            style->color = *color;
    }
}

void PreviewWindow::handleFontChange()
{
    auto *action = qobject_cast<QAction *>(sender());
    DrawingStyle *style = styleOf(action);
    if (!style)
        return;
    // The family the labels are drawn with: the style's own may not be
    // installed under its name, and the dialog would open on another.
    QFont drawn = style->font;
    drawn.setFamily(QFontInfo(style->font).family());
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, drawn, this);
    if (!ok)
        return;
    style->font = font;
    // The entry shows in the chosen font.
    action->setFont(font);
}

// The spin box sends whole widths from 1 to 8.
void PreviewWindow::penWidthChanged(int w)
{
    if (DrawingStyle *style = styleOf(sender()))
        style->pen.setWidth(w);
}

// For example, index 1 gives Qt::DashLine and index 4 gives Qt::DashDotDotLine; any index from 5
// up changes nothing.
void PreviewWindow::penStyleChanged(int index)
{
    DrawingStyle *style = styleOf(sender());
    if (!style)
        return;
    if (index == -1)
        style->pen.setStyle(Qt::NoPen);
    else if (index >= 0 && index < int(Qt::DashDotDotLine))
        style->pen.setStyle(Qt::PenStyle(index + 1));
}

// The unit is stored in the measurement style, and the scene redraws its measurements in it.
void PreviewWindow::unitChanged(QAction *action)
{
    styles.measureStyle.unit = action->data().toInt();
    scene->refreshMeasurements();
}

// Only the scale is replaced: the old translation is kept and any other part of the transform is
// dropped. A value of 150 scales by 1.5 on both axes.
void PreviewWindow::setScaleValue(int value)
{
    const QTransform old = view->transform();
    view->resetTransform();
    view->translate(old.dx(), old.dy());
    view->scale(value / 100.0, value / 100.0);
    zoomLabel->setText(QStringLiteral(" %1% ").arg(value));
}

// Reads the picture and hands its resolution and size to PictureMagnification. It then puts the
// picture into the scene, shows its magnification and enables the tools only if the picture is
// readable. An unreadable picture gives a null pixmap, zero size and a notice saying why.
void PreviewWindow::showPicture(const QString &path)
{
    PictureReader reader(path);
    const QImage image = reader.read();
    const QPixmap pixmap = QPixmap::fromImage(image);
    pictureReadable = !pixmap.isNull();

    pictureMagnification->read(path, image.dotsPerMeterX(), pictureReadable, pixmap.logicalDpiX(),
                               pixmap.width(), pixmap.height());
    scene->setSceneRect(0, 0, pixmap.width(), pixmap.height());
    scene->addPixmap(pixmap);

    // The field's text change comes back through doChangeMagnification; readingPicture makes it
    // count as the value read, not as a change to write back.
    readingPicture = true;
    MagnificationChanged(float(pictureMagnification->magnification()));
    readingPicture = false;

    // Nothing to draw on, measure, save or calibrate.
    editToolBar->setEnabled(pictureReadable);
    saveAction->setEnabled(pictureReadable);
    copyAction->setEnabled(pictureReadable);
    // Copying the file needs only the file, even when the picture cannot be shown.
    copyFileAction->setEnabled(QFileInfo(path).isFile());
    view->setInteractive(pictureReadable);
    const QString shownPath = QDir::toNativeSeparators(path);
    if (pictureReadable)
        pictureNotice->clear();
    else if (reader.isTooLarge())
        pictureNotice->setText(tr("The picture %1 is too large to be shown: %2 x %3 pixels.")
                                   .arg(shownPath)
                                   .arg(reader.size().width())
                                   .arg(reader.size().height()));
    else
        pictureNotice->setText(tr("The picture %1 cannot be read.").arg(shownPath));
}

// A typed edit in progress is dropped first, so it cannot be restored over this value. setText
// leaves the field unmodified, so the textChanged it sends applies the value without starting an
// edit.
void PreviewWindow::MagnificationChanged(float mag)
{
    pictureMagnification->dropEdit();
    magnificationEdit->setText(magnificationText(mag, tr("None")));
    scene->refreshMeasurements();
}

// isModified is true only after typing, since setText clears it, so values set by code never start
// an edit.
void PreviewWindow::doChangeMagnification(const QString &text)
{
    // Typing applies every value on the way; its first keystroke keeps what
    // held before, to come back if the edit ends on a value that does not work.
    if (magnificationEdit->isModified())
        pictureMagnification->beginEdit();
    // Text that is not a value the picture takes, such as an empty field, is not applied, and
    // measurements are redrawn only when one is.
    if (pictureMagnification->take(text, readingPicture))
        scene->refreshMeasurements();
}

// An unworkable text brings back the magnification from before the edit, and the field is
// rewritten from the value now held. Also called before changing picture or closing, so a
// half-typed value is settled before writeBack.
void PreviewWindow::finishMagnificationEdit()
{
    pictureMagnification->finishEdit(magnificationEdit->text());
    // Shown as it stands, without applying it again from the three decimals.
    const QSignalBlocker blocker(magnificationEdit);
    MagnificationChanged(float(pictureMagnification->magnification()));
}

// Connected to the global capture magnification; nothing is done with it.
void PreviewWindow::SysMagnificationChanged(float)
{
}

// Marked as changed here so writeBack writes it, then shown in the field.
void PreviewWindow::applyPictureMagnification(double value)
{
    pictureMagnification->set(value);
    MagnificationChanged(float(value));
}

// The command comes from the sender's data; without an action it is 0, SetPictureMagnification.
// Capture commands change only the global setting, and picture commands only this picture.
void PreviewWindow::AdjustMag()
{
    const auto *action = qobject_cast<QAction *>(sender());
    const int command = action ? action->data().toInt() : 0;
    bool ok = false;
    switch (command) {
    case SetPictureMagnification: {
        // Starts at 1, limited to 1 up to maximumMagnification with two decimals; ok stays false
        // on cancel.
        const double value = QInputDialog::getDouble(this, tr("Set Picture Maginification"),
                                                     magnificationPrompt(), 1, 1, maximumMagnification,
                                                     2, &ok);
        if (ok)
            applyPictureMagnification(value);
        break;
    }
    case SetCaptureMagnification: {
        const double value = QInputDialog::getDouble(this, tr("Set Capture Maginification"),
                                                     magnificationPrompt(), 1, 1, maximumMagnification,
                                                     2, &ok);
        if (ok)
            GlobalSettings::instance()->setSystemMagnification(float(value));
        break;
    }
    case ResetPictureMagnification:
        applyPictureMagnification(noMagnification);
        break;
    case ResetCaptureMagnification:
        GlobalSettings::instance()->setSystemMagnification(float(noMagnification));
        break;
    case StartCalibration:
        scene->setMode(DiagramScene::ModeCalibrate);
        break;
    default:
        break;
    }
}

bool PreviewWindow::isAnnotated() const
{
    return scene->items().size() >= 2;
}

// True when the window may go on: there are no annotations, they were discarded, or they were
// saved. Cancel, closing the box, or a failed or cancelled save keeps the current picture.
bool PreviewWindow::settleAnnotations()
{
    if (!isAnnotated())
        return true;
    const QMessageBox::StandardButton answer = QMessageBox::warning(
        nullptr, QCoreApplication::translate("QObject", "Brisvane Pro"),
        QCoreApplication::translate("QObject", "The Image has been modified.\nDo you want to save the changes?"),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    switch (answer) {
    case QMessageBox::Save:
        // The same save as the tool bar's, so a cancelled file dialog counts as cancel.
        return saveImage(QStringLiteral("Save image..."), QLatin1String(saveFilter));
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

// Renders the scene at its scene rect's size, the picture's pixel size, into an image whose
// uncovered parts stay transparent.
QImage PreviewWindow::renderImage() const
{
    const QRectF area = scene->sceneRect();
    QImage image(int(area.width()), int(area.height()), QImage::Format_ARGB32_Premultiplied);
    // Painted at the window's resolution, since text in points follows the
    // device's: the copy looks as the window shows it at full size.
    setResolution(&image, qRound(view->logicalDpiX() / 0.0254), qRound(view->logicalDpiY() / 0.0254));
    // Where the picture does not cover the image, it stays clear.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    scene->render(&painter, QRectF(image.rect()), area, Qt::KeepAspectRatio);
    painter.end();
    // Then the picture's own, so that its calibration goes along.
    const ScaleCalibration *calibration = scene->calibration();
    // When PictureResolution gives no value from the calibration, the window's resolution stays.
    if (const std::optional<int> dots = PictureResolution::dotsPerMetre(
            calibration->pixelsPerMetre, isCalibrated(calibration->magnification)))
        setResolution(&image, *dots, *dots);
    return image;
}

QString PreviewWindow::pictureFolder() const
{
    return existingFolder({QFileInfo(picturePath).absolutePath()});
}

// False when the dialog is cancelled or the save fails; a failure is reported in a message box.
bool PreviewWindow::saveImage(const QString &caption, const QString &filter)
{
    QString chosenFilter;
    QString name = QFileDialog::getSaveFileName(this, caption, pictureFolder(), filter, &chosenFilter);
    if (name.isEmpty())
        return false;
    // The name gets the suffix of the chosen filter, or of the given one when the dialog reports
    // none.
    name = withFilterSuffix(name, chosenFilter.isEmpty() ? filter : chosenFilter);
    QString error;
    if (PictureResolution::save(renderImage(), name, -1, &error))
        return true;
    QMessageBox::warning(this, tr("Save image"),
                         tr("The image could not be saved as %1: %2.").arg(QDir::toNativeSeparators(name), error));
    return false;
}

void PreviewWindow::saveJPG()
{
    saveImage(QStringLiteral("Save image..."), QLatin1String(saveFilter));
}

void PreviewWindow::savePNG()
{
    saveImage(QStringLiteral("Save a PNG image..."), QStringLiteral("Images (*.png)"));
}

// An A3 page at 1200 dots per inch. The empty target rect fills the page, keeping the scene's
// aspect ratio, and the painter finishes the file when it goes out of scope.
void PreviewWindow::savePDF()
{
    const QString name = QFileDialog::getSaveFileName(this, QStringLiteral("Save a PDF image..."),
                                                      pictureFolder(), QStringLiteral("PDF files (*.pdf)"));
    if (name.isEmpty())
        return;
    QPdfWriter writer(name);
    writer.setPageSize(QPageSize(QPageSize::A3));
    writer.setResolution(pdfResolution);
    QPainter painter(&writer);
    scene->render(&painter, QRectF(), scene->sceneRect(), Qt::KeepAspectRatio);
}

// The same image that saving writes, resolution included.
void PreviewWindow::copyToClip()
{
    QGuiApplication::clipboard()->setImage(renderImage(), QClipboard::Clipboard);
}

void PreviewWindow::copyFileUrl()
{
    const QUrl url = QUrl::fromLocalFile(QFileInfo(picturePath).absoluteFilePath());
    // The clipboard takes ownership of the data.
    auto *data = new QMimeData;
    data->setUrls({url});
    // What the desktop's file managers paste files from.
    data->setData(QLatin1String(copiedFilesType), QByteArray("copy\n") + url.toEncoded());
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

void PreviewWindow::priorPic()
{
    page(-1);
}

void PreviewWindow::nextPic()
{
    page(1);
}

// Tries the stored index first, then the first entry with the same path, and gives -1 when the
// picture is no longer listed.
int PreviewWindow::listPosition() const
{
    if (!photos)
        return -1;
    if (photoIndex >= 0 && photoIndex < photos->size() && photos->at(photoIndex)->filePath == picturePath)
        return photoIndex;
    for (int position = 0; position < photos->size(); ++position) {
        if (photos->at(position)->filePath == picturePath)
            return position;
    }
    return -1;
}

// Moves by step from the current entry, skipping entries whose file is missing, and stops at the
// first entry it tries to load, whether or not the load goes through. Past either end of the list,
// nothing happens.
void PreviewWindow::page(int step)
{
    if (!photos)
        return;
    const int position = listPosition();
    // A picture taken off the list pages on from the entry that took its place.
    int candidate = position >= 0 ? position + step : (step > 0 ? photoIndex : photoIndex - 1);
    for (; photos && candidate >= 0 && candidate < photos->size(); candidate += step) {
        const QString path = photos->at(candidate)->filePath;
        // A photo whose file is gone is passed over, not tried for ever.
        if (!QFile::exists(path))
            continue;
        // A refused load, through a declined save, a cancel or a failed write-back, leaves the
        // index and the picture as they were.
        if (loadPicture(path))
            photoIndex = candidate;
        return;
    }
}

// Settles the current picture before leaving it: a typed magnification, unsaved annotations and a
// magnification to write back, in that order, and any of them can stop the change. Then the map
// entry moves to the new path.
bool PreviewWindow::loadPicture(const QString &path)
{
    finishMagnificationEdit();
    if (!QFile::exists(path) || !settleAnnotations() || !writeBackMagnification())
        return false;
    // Ends the tools and the drawing in progress before their items go.
    scene->clearPicture();
    leaveMap();
    picturePath = path;
    enterMap();
    showPicture(path);
    return true;
}

bool PreviewWindow::writeBackMagnification()
{
    // Tried once: after the report, the window goes on when asked again.
    if (pictureMagnification->writeBack())
        return true;
    // Shown in the status bar; a second attempt goes through, since nothing is then left to write.
    statusBar()->showMessage(tr("The magnification could not be written into %1.")
                                 .arg(QDir::toNativeSeparators(picturePath)));
    return false;
}

// Registers under the current path, replacing any other window's entry for it.
void PreviewWindow::enterMap()
{
    if (openWindows)
        openWindows->insert(picturePath, this);
}

void PreviewWindow::leaveMap()
{
    // An entry another window took over stays that window's.
    if (openWindows && openWindows->value(picturePath) == this)
        openWindows->remove(picturePath);
}

// Styles are saved first, whatever follows. Then the same settling as loadPicture runs, and any
// refusal keeps the window open. An accepted close deletes the window, since it was set to delete
// on close.
void PreviewWindow::closeEvent(QCloseEvent *event)
{
    const QString styleFile = GlobalSettings::instance()->penStyleFile;
    QString error;
    // The window closes all the same: the styles are only its defaults.
    if (!DrawingStyleFile(styleFile).write(styles, &error))
        qCWarning(annotateLog).noquote()
            << QStringLiteral("Cannot write file %1: %2.").arg(QDir::toNativeSeparators(styleFile), error);
    finishMagnificationEdit();
    if (!settleAnnotations() || !writeBackMagnification()) {
        event->ignore();
        return;
    }
    leaveMap();
    event->accept();
}
