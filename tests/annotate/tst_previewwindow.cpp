/*
 * Tests the annotation preview window through a PreviewRig that adds photos, opens and closes the
 * window, draws on its scene and finds its actions by text. init removes the pen style file, sets
 * the capture magnification to 7 and builds a fresh rig, and cleanup drops it, so every test
 * starts from default styles and one window. Modal dialogs are answered by ModalAnswerer handlers
 * that run while the triggering call blocks. Each test checks what the user sees (toolbars, menus,
 * the status bar, the magnification field) against the scene's calibration and against what is
 * written to the photo or the style file at close.
 */
#include "damagedpictures.h"
#include "drawingstylefile.h"
#include "drawingstyles.h"
#include "globalsettings.h"
#include "homeguard.h"
#include "magnification.h"
#include "measureline.h"
#include "penstyleaction.h"
#include "penwidthaction.h"
#include "previewrig.h"
#include "previewwindow.h"
#include "scalecalibration.h"
#include "scenerig.h"
#include "testfiles.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QSpinBox>
#include <QFile>
#include <QFontDialog>
#include <QFontInfo>
#include <QTranslator>
#include <QGraphicsView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSlider>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

// Lets QTest data columns and QFETCH carry scene modes, which toolSelection_data needs.
Q_DECLARE_METATYPE(DiagramScene::Mode)

namespace {

// Action texts in order with separators dropped, so menu comparisons ignore dividers.
QStringList texts(const QList<QAction *> &actions)
{
    QStringList found;
    for (const QAction *action : actions) {
        if (!action->isSeparator())
            found.append(action->text());
    }
    return found;
}

// The lines of one logging category written while it lives, the others
// passed on.
class CategoryLog
{
public:
    // Clears lines left by an earlier instance. Installs its handler, keeping whichever one was
    // there to pass other categories on to.
    explicit CategoryLog(const char *category)
    {
        name = category;
        lines.clear();
        previous = qInstallMessageHandler(&CategoryLog::handle);
    }
    // Puts back the handler that was current at construction, so instances must not overlap or be
    // destroyed out of order.
    ~CategoryLog() { qInstallMessageHandler(previous); }
    CategoryLog(const CategoryLog &) = delete;
    CategoryLog &operator=(const CategoryLog &) = delete;

    // Each as its type's letter, a space and its text.
    static QStringList lines;

private:
    // Must be a plain function to be installed as a Qt message handler, so it reads the static
    // name and previous instead of instance state. Any type other than a warning is marked '-'.
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (context.category && name == context.category)
            lines.append(QString(type == QtWarningMsg ? 'W' : '-') + ' ' + text);
        else if (previous)
            previous(type, context, text);
    }

    // Static because the handler has no object to reach; lines stays readable after the instance
    // is gone.
    static QByteArray name;
    static QtMessageHandler previous;
};

QStringList CategoryLog::lines;
QByteArray CategoryLog::name;
QtMessageHandler CategoryLog::previous = nullptr;

// First toolbar whose window title matches, or null.
QToolBar *toolBar(QWidget *window, const QString &title)
{
    for (QToolBar *bar : window->findChildren<QToolBar *>()) {
        if (bar->windowTitle() == title)
            return bar;
    }
    return nullptr;
}

// The edit bar's buttons, left to right.
QList<QToolButton *> toolButtons(QWidget *window)
{
    // Widgets that are not tool buttons are skipped; bar is used unchecked, so the window must
    // have an Edit bar.
    QList<QToolButton *> buttons;
    QToolBar *bar = toolBar(window, "Edit");
    for (QAction *action : bar->actions()) {
        if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action)))
            buttons.append(button);
    }
    return buttons;
}

} // namespace

class TestPreviewWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void setUp();
    void toolSelection_data();
    void toolSelection();
    void styleCommandsAreKept();
    void fontDialogOpensOnTheDrawnFont();
    void unitNamesAreTranslated();
    void zoom_data();
    void zoom();
    void readBack_data();
    void readBack();
    void typedMagnification_data();
    void typedMagnification();
    void magnificationCommands();
    void calibration_data();
    void calibration();
    void unreadablePicture_data();
    void unreadablePicture();
    void styleFileThatCannotBeWrittenIsLogged();

private:
    // Rebuilt by init for each test function and each data row.
    std::unique_ptr<PreviewRig> rig;
};

void TestPreviewWindow::initTestCase()
{
    // Settings and the style file go to a temporary home, not the user's.
    requireTemporaryHome();
    setApplicationNames();
    SceneRig::useProgramFont();
}

void TestPreviewWindow::init()
{
    // Without this, a style file written by one test would set the starting styles of the next.
    QFile::remove(GlobalSettings::instance()->penStyleFile);
    // A known capture magnification that tests compare against when a change must leave it alone.
    GlobalSettings::instance()->systemMagnification = 7.0f;
    rig = std::make_unique<PreviewRig>();
}

void TestPreviewWindow::cleanup()
{
    // Destroys the rig, and so the window, before the next init makes another.
    rig.reset();
}

void TestPreviewWindow::setUp()
{
    rig->addPhoto("a.jpg");
    PreviewWindow *window = rig->open(0);
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QString("Image Preview"));
    QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(window->isWindow());

    // The two bars are found by title, and the Tools bar must sit to the left of the Edit bar.
    QToolBar *tools = toolBar(window, "Tools");
    QToolBar *edit = toolBar(window, "Edit");
    QVERIFY(tools && edit);
    QCOMPARE(texts(tools->actions()),
             QStringList({"Save", "Copy to clipboard", "Copy file", "Previous", "Next", "Undo", "Redo"}));
    for (QToolBar *bar : {tools, edit}) {
        QCOMPARE(bar->iconSize(), QSize(32, 32));
        QCOMPARE(window->toolBarArea(bar), Qt::TopToolBarArea);
    }
    QVERIFY(tools->geometry().left() < edit->geometry().left());
    // Every icon is in the program's resources.
    for (QAction *action : window->findChildren<QAction *>()) {
        // availableSizes is empty when the icon file could not be loaded, so this catches a wrong
        // resource path; the action's text names the failure.
        if (!action->icon().isNull())
            QVERIFY2(!action->icon().availableSizes().isEmpty(), qPrintable(action->text()));
    }
    // Nothing to undo yet.
    QVERIFY(!rig->action("Undo")->isEnabled());
    QVERIFY(!rig->action("Redo")->isEnabled());

    // Four split buttons; a click on the face picks the mode and the arrow opens the menu, which
    // toolSelection relies on.
    const QList<QToolButton *> buttons = toolButtons(window);
    QCOMPARE(buttons.size(), 4);
    QCOMPARE(buttons.at(0)->text(), QString("Drawing"));
    QCOMPARE(buttons.at(1)->text(), QString("Note"));
    QCOMPARE(buttons.at(1)->toolTip(), QString("Note"));
    QCOMPARE(buttons.at(2)->text(), QString("Measurement"));
    QCOMPARE(buttons.at(3)->text(), QString("Calibration"));
    for (QToolButton *button : buttons) {
        QCOMPARE(button->popupMode(), QToolButton::MenuButtonPopup);
        QVERIFY(!button->isCheckable());
        QVERIFY(button->menu());
    }
    QCOMPARE(texts(buttons.at(0)->menu()->actions()),
             QStringList({"Line", "Arrow", "Freehand", "Rectangle", "Line Properties"}));
    QCOMPARE(texts(buttons.at(1)->menu()->actions()), QStringList({"Choose Font", "Text Color"}));
    QCOMPARE(texts(buttons.at(2)->menu()->actions()),
             QStringList({"Any Angle Line", "Continuous Line", "Radius Circle", "Diameter Circle",
                          "Three Points Angle", "Line Properties", "Text Properties", "Set Units"}));
    QCOMPARE(texts(buttons.at(3)->menu()->actions()),
             QStringList({"Calibration", "Set Magnification", "Reset Magnification"}));
    QCOMPARE(texts(rig->action("Set Magnification")->menu()->actions()),
             QStringList({"Set Picture Magnification", "Set Capture Magnification"}));
    QCOMPARE(texts(rig->action("Reset Magnification")->menu()->actions()),
             QStringList({"Reset Picture Magnification", "Reset Capture Magnification"}));
    QCOMPARE(texts(rig->action("Set Units")->menu()->actions()), QStringList({"mm", "cm", "pixel", "inch"}));
    // Millimetres is the unit with no style file.
    QVERIFY(rig->action("mm")->isChecked());

    // The first entries are chosen, and bold; a press measures a line.
    QCOMPARE(rig->scene()->currentMode(), DiagramScene::ModeAnyAngleLine);
    for (const char *name : {"Line", "Any Angle Line"}) {
        QVERIFY(rig->action(name)->isChecked());
        QCOMPARE(rig->action(name)->font().weight(), int(QFont::Bold));
    }
    for (const char *name : {"Arrow", "Freehand", "Continuous Line", "Three Points Angle"})
        QCOMPARE(rig->action(name)->font().weight(), int(QFont::Normal));

    // Width of the magnification field that shows values such as "50.006".
    QCOMPARE(rig->field()->width(), 88);
    auto *slider = window->statusBar()->findChild<QSlider *>();
    QCOMPARE(slider->minimum(), 1);
    QCOMPARE(slider->maximum(), 300);
    QCOMPARE(slider->value(), 100);
    QCOMPARE(slider->toolTip(), QString("Adjust Preview size"));
    QStringList statusTexts;
    // The zoom percentage is one of the status bar labels, with a space on each side.
    for (QLabel *shown : window->statusBar()->findChildren<QLabel *>())
        statusTexts.append(shown->text());
    QVERIFY(statusTexts.contains(" 100% "));
    // The picture is the one item, its size the scene's.
    QCOMPARE(rig->annotations(), 0);
    QCOMPARE(rig->scene()->sceneRect(), QRectF(0, 0, 320, 240));
}

void TestPreviewWindow::toolSelection_data()
{
    // Other steps trigger the action with that text.
    QTest::addColumn<QStringList>("steps");    // "button:N" clicks the edit bar's button N
    QTest::addColumn<DiagramScene::Mode>("mode");
    QTest::newRow("arrow") << QStringList({"Arrow"}) << DiagramScene::ModeArrow;
    // The measuring button goes back to the measuring entry last chosen, the default Any Angle
    // Line here, not to the drawing mode in use.
    QTest::newRow("measuring button after a drawing") << QStringList({"Arrow", "button:2"})
                                                      << DiagramScene::ModeAnyAngleLine;
    QTest::newRow("drawing button again") << QStringList({"Arrow", "button:2", "button:0"})
                                          << DiagramScene::ModeArrow;
    // Picking a measuring entry makes it the measuring button's choice even after the drawing
    // button is clicked in between.
    QTest::newRow("measuring entry chosen last") << QStringList({"Three Points Angle", "button:0", "button:2"})
                                                 << DiagramScene::ModeThreePointsAngle;
    QTest::newRow("note button") << QStringList({"button:1"}) << DiagramScene::ModeNote;
    QTest::newRow("calibration button") << QStringList({"button:3"}) << DiagramScene::ModeCalibrate;
    QTest::newRow("calibration entry") << QStringList({"Calibration"}) << DiagramScene::ModeCalibrate;
    QTest::newRow("rectangle") << QStringList({"Rectangle"}) << DiagramScene::ModeRectangle;
    QTest::newRow("diameter circle") << QStringList({"Diameter Circle"}) << DiagramScene::ModeDiameterCircle;
}

void TestPreviewWindow::toolSelection()
{
    QFETCH(QStringList, steps);
    QFETCH(DiagramScene::Mode, mode);
    rig->addPhoto("a.jpg");
    PreviewWindow *window = rig->open(0);
    QVERIFY(window);
    const QList<QToolButton *> buttons = toolButtons(window);
    for (const QString &step : steps) {
        if (step.startsWith("button:")) {
            // Skips the seven characters of "button:" to read the index.
            QToolButton *button = buttons.at(step.mid(7).toInt());
            // On the face, left of the menu arrow.
            QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(8, button->height() / 2));
        } else {
            rig->action(step)->trigger();
        }
    }
    QCOMPARE(rig->scene()->currentMode(), mode);
    // The buttons keep their faces; only the menu entry shows the choice.
    QCOMPARE(buttons.at(0)->text(), QString("Drawing"));
    QCOMPARE(buttons.at(2)->text(), QString("Measurement"));
    for (QToolButton *button : buttons)
        QVERIFY(!button->isChecked());
}

void TestPreviewWindow::styleCommandsAreKept()
{
    rig->addPhoto("a.jpg");
    QVERIFY(rig->open(0));
    const QString styleFile = GlobalSettings::instance()->penStyleFile;

    // A 100-pixel measurement follows the unit.
    rig->draw(DiagramScene::ModeAnyAngleLine, QPointF(50, 50), QPointF(150, 50));
    // The last MeasureLine among the scene's items is taken; the picture is the only other item.
    const QList<QGraphicsItem *> items = rig->scene()->items();
    MeasureLine *line = nullptr;
    for (QGraphicsItem *item : items) {
        if (auto *found = dynamic_cast<MeasureLine *>(item))
            line = found;
    }
    QVERIFY(line);
    QCOMPARE(line->labelText(), QString("1.764 mm"));
    // Switching units relabels lines already drawn, not just new ones.
    rig->action("inch")->trigger();
    QCOMPARE(line->labelText(), QString("0.069 inch"));

    // Colour of the measurements' lines, through the dialog.
    QList<QAction *> lineColors;
    // Both the drawing menu and the measuring menu offer Line Color, and the measuring one is the
    // later child.
    for (QAction *action : rig->window->findChildren<QAction *>()) {
        if (action->text() == "Line Color")
            lineColors.append(action);
    }
    QCOMPARE(lineColors.size(), 2);
    // Answers the colour dialog that trigger opens modally, then checks it was shown.
    ModalAnswerer answerer({ModalAnswerer::on<QColorDialog>([](QColorDialog *dialog) {
        dialog->setCurrentColor(Qt::magenta);
        dialog->accept();
    })});
    lineColors.last()->trigger();
    QVERIFY(answerer.done());
    // The entry's icon is painted with the chosen colour, so its centre pixel shows it.
    QCOMPARE(lineColors.last()->icon().pixmap(20, 20).toImage().pixelColor(10, 10), QColor(Qt::magenta));

    // Pen width and style of the drawings, through their menu entries.
    // The drawing menu's come first.
    QSpinBox *spin = rig->window->findChildren<PenWidthAction *>().at(0)->spinBox();
    QComboBox *combo = rig->window->findChildren<PenStyleAction *>().at(0)->comboBox();
    QCOMPARE(combo->currentIndex(), 0);
    spin->setValue(5);
    combo->setCurrentIndex(2);

    // Kept at close, even without annotations to ask about.
    rig->scene()->clearPicture();
    QVERIFY(rig->close());
    const DrawingStyles stored = DrawingStyleFile(styleFile).read();
    QCOMPARE(stored.measureStyle.unit, int(UnitInch));
    QCOMPARE(stored.measureStyle.pen.color(), QColor(Qt::magenta));
    QCOMPARE(stored.drawStyle.pen.width(), 5);
    QCOMPARE(stored.drawStyle.pen.style(), Qt::DotLine);
    // The drawing colour was not touched and keeps its default.
    QCOMPARE(stored.drawStyle.pen.color(), QColor(Qt::green));

    // The next window starts with them.
    QVERIFY(rig->open(0));
    QVERIFY(rig->action("inch")->isChecked());
}

// The style's family may not be installed under its name: the dialog opens
// on the one the labels are drawn with, and OK keeps them looking the same.
void TestPreviewWindow::fontDialogOpensOnTheDrawnFont()
{
    rig->addPhoto("a.jpg");
    QVERIFY(rig->open(0));
    // The styles used when there is no style file, so the drawn font is the default measuring
    // font.
    const DrawingStyles defaults = DrawingStyles::withoutFile();
    QFont offered;
    ModalAnswerer answerer({ModalAnswerer::on<QFontDialog>([&offered](QFontDialog *dialog) {
        offered = dialog->currentFont();
        dialog->accept();
    })});
    rig->action("Choose Font")->trigger();
    QVERIFY(answerer.done());
    // QFontInfo gives the family the font resolves to on this system, which may differ from the
    // one requested.
    const QFont drawn = defaults.measureStyle.font;
    QCOMPARE(offered.family(), QFontInfo(drawn).family());
    QCOMPARE(offered.pointSize(), drawn.pointSize());
    QCOMPARE(offered.weight(), drawn.weight());

    QVERIFY(rig->close());
    const DrawingStyles stored = DrawingStyleFile(GlobalSettings::instance()->penStyleFile).read();
    // Both the measuring and the text style get the font picked in the dialog.
    for (const QFont &font : {stored.measureStyle.font, stored.textStyle.font}) {
        QCOMPARE(QFontInfo(font).family(), QFontInfo(drawn).family());
        QCOMPARE(font.pointSize(), drawn.pointSize());
    }
}

void TestPreviewWindow::unitNamesAreTranslated()
{
    class Brackets : public QTranslator
    {
    public:
        // Reports itself as holding translations.
        bool isEmpty() const override { return false; }
        QString translate(const char *context, const char *source, const char *, int) const override
        {
            // Wraps every source text of the PreviewWindow context in brackets and returns a null
            // string for other contexts, leaving them untranslated.
            return QByteArray(context) == "PreviewWindow" ? QStringLiteral("[%1]").arg(source) : QString();
        }
    } brackets;
    QCoreApplication::installTranslator(&brackets);
    rig->addPhoto("a.jpg");
    QVERIFY(rig->open(0));
    // Removed once the window is built, so only texts set at construction are checked.
    QCoreApplication::removeTranslator(&brackets);
    QCOMPARE(texts(rig->action("[Set Units]")->menu()->actions()),
             QStringList({"[mm]", "[cm]", "[pixel]", "[inch]"}));
}

void TestPreviewWindow::zoom_data()
{
    QTest::addColumn<int>("value");
    QTest::newRow("300") << 300;
    QTest::newRow("1") << 1;
    QTest::newRow("55") << 55;
}

void TestPreviewWindow::zoom()
{
    QFETCH(int, value);
    rig->addPhoto("a.jpg");
    QVERIFY(rig->open(0));
    auto *slider = rig->window->statusBar()->findChild<QSlider *>();
    slider->setValue(value);
    // The slider's percentage becomes the view's scale on both axes: 55 gives 0.55, 300 gives 3.0.
    QCOMPARE(rig->view()->transform().m11(), value / 100.0);
    QCOMPARE(rig->view()->transform().m22(), value / 100.0);
    QStringList statusTexts;
    for (QLabel *shown : rig->window->statusBar()->findChildren<QLabel *>())
        statusTexts.append(shown->text());
    QVERIFY(statusTexts.contains(QString(" %1% ").arg(value)));
    // The picture stays as it is.
    QCOMPARE(rig->scene()->sceneRect(), QRectF(0, 0, 320, 240));
}

void TestPreviewWindow::readBack_data()
{
    QTest::addColumn<QString>("name");
    // Resolution stored in the photo.
    QTest::addColumn<int>("dotsPerMetre");
    // Text expected in the magnification field; "None" when the photo carries no magnification.
    QTest::addColumn<QString>("field");
    QTest::addColumn<float>("pixelsPerMetre");
    // With 3779.5276 pixels a metre at magnification 1, as the standard row shows, 189000 /
    // 3779.5276 gives 50.006.
    QTest::newRow("taken at 50") << "a.png" << 189000 << "50.006" << 188999.06f;
    QTest::newRow("standard") << "a.png" << 3780 << "1.000" << 3779.5276f;
    QTest::newRow("taken at 10") << "a.png" << 37800 << "10.001" << 37799.055f;
    // 1890 is read back as no magnification; the stored value is kept as the pixels per metre.
    QTest::newRow("own photo without magnification") << "a.png" << 1890 << "None" << 1890.0f;
    QTest::newRow("jpeg taken at 50") << "a.jpg" << 189000 << "50.006" << 188999.06f;
}

void TestPreviewWindow::readBack()
{
    QFETCH(QString, name);
    QFETCH(int, dotsPerMetre);
    QFETCH(QString, field);
    QFETCH(float, pixelsPerMetre);
    rig->addPhoto(name, dotsPerMetre);
    QVERIFY(rig->open(0));
    QCOMPARE(rig->field()->text(), field);
    const ScaleCalibration *calibration = rig->scene()->calibration();
    // Float arithmetic on large resolutions allows 0.01 of slack; the message prints the value
    // found.
    QVERIFY2(qAbs(calibration->pixelsPerMetre - pixelsPerMetre) < 0.01f,
             qPrintable(QString::number(calibration->pixelsPerMetre, 'f', 3)));
    // The calibration carries the picture size, the 320 by 240 of the test photo.
    QCOMPARE(calibration->imageWidth, 320);
    QCOMPARE(calibration->imageHeight, 240);
}

void TestPreviewWindow::typedMagnification_data()
{
    QTest::addColumn<int>("dotsPerMetre");    // of the photo
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");    // once typing is finished
    QTest::addColumn<double>("magnification");
    QTest::addColumn<bool>("kept");    // the calibration the photo opened with
    QTest::newRow("25") << 1890 << "25" << "25.000" << 25.0 << false;
    QTest::newRow("decimals") << 1890 << "12.5" << "12.500" << 12.5 << false;
    QTest::newRow("largest") << 1890 << "1733.75" << "1733.750" << 1733.75 << false;
    // Each value on the way was applied; none of them stays.
    QTest::newRow("beyond the largest") << 1890 << "1733.76" << "None" << 0.0 << true;
    QTest::newRow("12000") << 1890 << "12000" << "None" << 0.0 << true;
    QTest::newRow("1e9") << 1890 << "1e9" << "None" << 0.0 << true;
    // A refused value restores the magnification the photo opened with, not "None".
    QTest::newRow("12000 on a photo taken at 50") << 189000 << "12000" << "50.006" << 50.006 << true;
    QTest::newRow("1e9 on a photo taken at 50") << 189000 << "1e9" << "50.006" << 50.006 << true;
    QTest::newRow("zero") << 1890 << "0" << "None" << 0.0 << true;
    QTest::newRow("inf") << 1890 << "inf" << "None" << 0.0 << true;
    QTest::newRow("nan") << 1890 << "nan" << "None" << 0.0 << true;
    QTest::newRow("letters") << 1890 << "abc" << "None" << 0.0 << true;
    QTest::newRow("empty") << 1890 << "" << "None" << 0.0 << true;
    QTest::newRow("empty on a photo taken at 50") << 189000 << "" << "50.006" << 50.006 << true;
}

void TestPreviewWindow::typedMagnification()
{
    QFETCH(int, dotsPerMetre);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(double, magnification);
    QFETCH(bool, kept);
    const QString path = rig->addPhoto("a.jpg", dotsPerMetre);
    // Raw bytes, to find out at close whether anything was written back into the photo.
    const QByteArray before = readFile(path);
    QVERIFY(rig->open(0));
    const ScaleCalibration *calibration = rig->scene()->calibration();
    const float opened = calibration->pixelsPerMetre;
    QLineEdit *field = rig->field();
    // Selecting first makes the typed text replace the field's contents.
    field->selectAll();
    QTest::keyClicks(field, typed);
    // Return finishes typing, after which the field is reformatted to three decimals or restored.
    QTest::keyClick(field, Qt::Key_Return);
    // What does not work puts back what held before, and the field shows it.
    QCOMPARE(field->text(), shown);
    QCOMPARE(calibration->magnification, magnification);
    QCOMPARE(calibration->pixelsPerMetre,
             kept ? opened : float(magnification * ScaleCalibration::baseResolution()));
    // Only a value that stands reaches the photo.
    QVERIFY(rig->close());
    // The file changes exactly when the calibration did not revert.
    QCOMPARE(readFile(path) == before, kept);
}

void TestPreviewWindow::magnificationCommands()
{
    rig->addPhoto("a.png", 1890);
    QVERIFY(rig->open(0));
    GlobalSettings *settings = GlobalSettings::instance();
    // Counts changes of the capture magnification, which the picture commands must not cause.
    QSignalSpy captureChanged(settings, &GlobalSettings::MagnificationChanged);
    // Builds a handler that records the dialog's title into the caller's string, checks the limits
    // and two decimals both commands offer, then enters value and accepts.
    const auto give = [](double value, QString *title) {
        return ModalAnswerer::on<QInputDialog>([value, title](QInputDialog *dialog) {
            *title = dialog->windowTitle();
            QCOMPARE(dialog->doubleMinimum(), 1.0);
            QCOMPARE(dialog->doubleMaximum(), 1733.75);
            QVERIFY(dialog->labelText().endsWith("(1.00~1733.75)"));
            QCOMPARE(dialog->doubleDecimals(), 2);
            dialog->setDoubleValue(value);
            dialog->accept();
        });
    };

    QString title;
    {
        // Each answerer lives in its own block, so one is done and gone before the next dialog
        // opens.
        ModalAnswerer answerer({give(50, &title)});
        rig->action("Set Picture Magnification")->trigger();
        QVERIFY(answerer.done());
    }
    // The exact title text is checked as it stands.
    QCOMPARE(title, QString("Set Picture Maginification"));
    QCOMPARE(rig->field()->text(), QString("50.000"));
    QCOMPARE(rig->scene()->calibration()->pixelsPerMetre, float(50 * ScaleCalibration::baseResolution()));
    QCOMPARE(captureChanged.count(), 0);

    {
        ModalAnswerer answerer({give(12.5, &title)});
        rig->action("Set Capture Magnification")->trigger();
        QVERIFY(answerer.done());
    }
    QCOMPARE(title, QString("Set Capture Maginification"));
    QCOMPARE(settings->systemMagnification, 12.5f);
    QCOMPARE(captureChanged.count(), 1);
    // The capture magnification leaves the picture's value unchanged.
    QCOMPARE(rig->field()->text(), QString("50.000"));

    {
        // Cancelling the dialog must leave the picture's magnification as it was.
        ModalAnswerer answerer({ModalAnswerer::on<QInputDialog>([](QInputDialog *dialog) { dialog->reject(); })});
        rig->action("Set Picture Magnification")->trigger();
        QVERIFY(answerer.done());
    }
    QCOMPARE(rig->field()->text(), QString("50.000"));

    rig->action("Reset Picture Magnification")->trigger();
    QCOMPARE(rig->field()->text(), QString("None"));
    // Resetting the picture drops it back to the base resolution, shown as "None".
    QCOMPARE(rig->scene()->calibration()->pixelsPerMetre, ScaleCalibration::baseResolution());
    rig->action("Reset Capture Magnification")->trigger();
    // Resetting the capture magnification gives 0.99 and emits a second change.
    QCOMPARE(settings->systemMagnification, 0.99f);
    QCOMPARE(captureChanged.count(), 2);
}

void TestPreviewWindow::calibration_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("dotsPerMetre");    // -1: reset first
    QTest::addColumn<QString>("typed");
    // Whether the dialog's useMag box is ticked, which makes the result the capture magnification
    // too.
    QTest::addColumn<bool>("useMag");
    QTest::addColumn<QString>("shown");    // "None": refused
    // The 100-pixel line is 100 / 3779.5276 metres, about 26.458 mm; read as 0.1 mm that is a
    // magnification of 264.58.
    QTest::newRow("at the base resolution") << "a.png" << -1 << "0.1" << true << "264.58";
    QTest::newRow("own photo without magnification") << "a.jpg" << 1890 << "0.1" << true << "264.58";
    QTest::newRow("taken at 50, picture only") << "a.png" << 189000 << "0.1" << false << "264.58";
    // 26.458 mm read as 30 mm gives about 0.88, and this row expects the dialog to refuse it.
    QTest::newRow("larger than the line gives") << "a.png" << 1890 << "30" << true << "None";
}

void TestPreviewWindow::calibration()
{
    QFETCH(QString, name);
    QFETCH(int, dotsPerMetre);
    QFETCH(QString, typed);
    QFETCH(bool, useMag);
    QFETCH(QString, shown);
    // Rows with -1 still need a resolution to write, then clear the magnification below.
    rig->addPhoto(name, dotsPerMetre < 0 ? 1890 : dotsPerMetre);
    QVERIFY(rig->open(0));
    if (dotsPerMetre < 0)
        rig->action("Reset Picture Magnification")->trigger();
    // What a refused calibration must leave the field showing.
    const QString before = rig->field()->text();

    rig->action("Calibration")->trigger();
    QCOMPARE(rig->scene()->currentMode(), DiagramScene::ModeCalibrate);
    QString magnification;
    bool offered = false;
    // Handles the dialog opened when the calibration line is finished: types the length, sets the
    // box and clicks OK only when the dialog enables it, else cancels.
    ModalAnswerer answerer({ModalAnswerer::on<QDialog>([&](QDialog *dialog) {
        QCOMPARE(dialog->objectName(), QString("MagnificationDlg"));
        QVERIFY(dialog->parentWidget() == rig->window);
        QTest::keyClicks(dialog->findChild<QLineEdit *>("AdjustEdit"), typed);
        dialog->findChild<QCheckBox *>("useMag")->setChecked(useMag);
        magnification = dialog->findChild<QLineEdit *>("MagEdit")->text();
        QPushButton *ok = dialog->findChild<QPushButton *>("okButton");
        offered = ok->isEnabled();
        if (offered)
            QTest::mouseClick(ok, Qt::LeftButton);
        else
            dialog->reject();
    })});
    // Drawing in calibration mode is what opens the dialog, so the answerer must be set up first.
    rig->draw(DiagramScene::ModeCalibrate, QPointF(50, 100), QPointF(150, 100));
    QVERIFY(answerer.done());
    QCOMPARE(magnification, shown);
    QCOMPARE(offered, shown != "None");
    // The calibration line goes.
    QCOMPARE(rig->annotations(), 0);

    if (!offered) {
        QCOMPARE(rig->field()->text(), before);
        QCOMPARE(GlobalSettings::instance()->systemMagnification, 7.0f);
        return;
    }
    // The field shows three decimals, so "264.58" appears as "264.580".
    QCOMPARE(rig->field()->text(), shown + "0");
    // The capture magnification follows only when useMag was ticked; otherwise it keeps the 7 set
    // in init.
    QCOMPARE(GlobalSettings::instance()->systemMagnification, useMag ? shown.toFloat() : 7.0f);
    // The same line now reads the size typed.
    rig->draw(DiagramScene::ModeAnyAngleLine, QPointF(50, 100), QPointF(150, 100));
    // In ascending stacking order the last item is the topmost, the line just drawn.
    MeasureLine *line = dynamic_cast<MeasureLine *>(rig->scene()->items(Qt::AscendingOrder).last());
    QVERIFY(line);
    QCOMPARE(line->labelText(), QString("0.100 mm"));
}

void TestPreviewWindow::unreadablePicture_data()
{
    // Contents written over the photo before it is opened.
    QTest::addColumn<QByteArray>("content");    // empty: no file
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("not a picture") << QByteArray("no picture in here");
    // A marker; the test swaps it for the first 200 bytes of a real PNG.
    QTest::newRow("truncated") << QByteArray("truncated");
    // 4 bytes a pixel as a pixmap.
    QTest::newRow("too large") << damaged::pngMade(QSize(20000, 20000), damaged::compressed(QByteArray(2501, '\0')), 1, 0);
}

void TestPreviewWindow::unreadablePicture()
{
    QFETCH(QByteArray, content);
    const QString path = rig->addPhoto("a.png", 189000);
    QByteArray bytes = content;
    // The marker is replaced here, while content keeps it, so the notice below is chosen from
    // content.
    if (content == "truncated")
        bytes = readFile(path).left(200);
    QFile::remove(path);
    if (!bytes.isEmpty())
        writeFile(path, bytes);

    QVERIFY(rig->open(0));
    QStringList notices;
    for (QLabel *label : rig->window->statusBar()->findChildren<QLabel *>())
        notices.append(label->text());
    // Only the too-large row's own content starts with the PNG signature; the truncated row's
    // bytes do too, but content is the marker, so it expects "cannot be read".
    const QString notice = content.startsWith("\x89PNG") ? " is too large to be shown: 20000 x 20000 pixels."
                                                         : " cannot be read.";
    QVERIFY2(notices.contains("The picture " + path + notice), qPrintable(notices.join('|')));
    // Never measured against nothing.
    const ScaleCalibration *calibration = rig->scene()->calibration();
    // An unreadable picture still gets the base resolution and a positive dpi instead of an empty
    // calibration.
    QCOMPARE(calibration->pixelsPerMetre, ScaleCalibration::baseResolution());
    QVERIFY(calibration->dpi > 0);
    QCOMPARE(rig->field()->text(), QString("None"));
    // No measuring, no calibrating, nothing to save.
    QVERIFY(!toolBar(rig->window, "Edit")->isEnabled());
    QVERIFY(!rig->action("Save")->isEnabled());
    QVERIFY(!rig->action("Copy to clipboard")->isEnabled());
    // Copying the file needs a file, which the missing row does not have.
    QCOMPARE(rig->action("Copy file")->isEnabled(), !bytes.isEmpty());
    rig->mouse().drag(QPointF(0, 0), QPointF(100, 100));
    QCOMPARE(rig->annotations(), 0);

    // Nothing is written back to it.
    rig->action("Reset Picture Magnification")->trigger();
    QVERIFY(rig->close());
    QCOMPARE(QFile::exists(path), !bytes.isEmpty());
    QCOMPARE(readFile(path), bytes);
}

// The window closes all the same; why the styles were not kept is logged.
void TestPreviewWindow::styleFileThatCannotBeWrittenIsLogged()
{
    const QString styleFile = GlobalSettings::instance()->penStyleFile;
    // A folder at the style file's path makes writing it fail.
    QVERIFY(QDir().mkpath(styleFile + "/in the way"));
    // Removes the folder even when a check fails first, so later tests can write the style file
    // again.
    const auto removeFolder = qScopeGuard([&styleFile] { QDir(styleFile).removeRecursively(); });
    rig->addPhoto("a.jpg");
    QVERIFY(rig->open(0));
    // Installed after open, so only what close logs in this category is captured.
    const CategoryLog log("vevovad.annotate");
    QVERIFY(rig->close());
    QCOMPARE(CategoryLog::lines.size(), 1);
    // One warning, 'W' followed by the message naming the style file; the reason after the colon
    // is not checked.
    QVERIFY2(CategoryLog::lines.first().startsWith("W Cannot write file " + styleFile + ": "),
             qPrintable(CategoryLog::lines.first()));
}

QTEST_MAIN(TestPreviewWindow)
#include "tst_previewwindow.moc"
