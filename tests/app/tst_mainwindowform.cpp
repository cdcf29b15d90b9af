/*
 * Checks the main window's form as the rig builds it: each action's text, icon and check state,
 * the entries and nesting of every menu, the menu bar and tool bar, the central frame and side
 * tabs, and the exclusive groups. init() makes a new MainWindowRig before every test function and
 * every data row, and cleanup() destroys it, so check states changed by one row are gone by the
 * next. The entries() helper turns an action list into object names so menu contents compare as
 * plain string lists. title() and crossHairFromSettings() write the shared GlobalSettings instance
 * after init() has built the rig, then read the result back through the rig.
 */
#include "framelabel.h"
#include "globalsettings.h"
#include "mainwindow.h"
#include "mainwindowrig.h"
#include "photoview.h"

#include <QActionGroup>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QtTest>

namespace {

// Object names of a menu's or tool bar's entries, "|" for a separator.
QStringList entries(const QList<QAction *> &actions)
{
    QStringList names;
    // A submenu is listed under its menu's object name, not its action's, so nested menus appear
    // under the same names that findChild<QMenu *> looks up.
    for (QAction *a : actions) {
        if (a->isSeparator())
            names << "|";
        else if (a->menu())
            names << a->menu()->objectName();
        else
            names << a->objectName();
    }
    return names;
}

} // namespace

// Each private slot is a QtTest function; a slot ending in _data supplies the rows, and the slot
// of the same name without it runs once per row.
class TestMainWindowForm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void actions_data();
    void actions();
    void menus_data();
    void menus();
    void menuBarLook();
    void toolBar();
    void centralArea();
    void listEntriesFit_data();
    void listEntriesFit();
    void resolutionEntries();
    void languageEntries_data();
    void languageEntries();
    void extraActionsBelongNowhere();
    void exclusiveGroups_data();
    void exclusiveGroups();
    void title_data();
    void title();
    void crossHairFromSettings_data();
    void crossHairFromSettings();

private:
    // Owned for the current row only; it is null between cleanup() and the next init().
    std::unique_ptr<MainWindowRig> rig;
};

void TestMainWindowForm::init()
{
    // A fresh rig per row keeps checks flipped by exclusiveGroups() from reaching later rows.
    rig = std::make_unique<MainWindowRig>();
}

void TestMainWindowForm::cleanup()
{
    rig.reset();
}

// One row per action. An empty icon column means the action must have no icon; otherwise it is the
// resource path whose 32-pixel image must match. The last column is isVisible(), false only for
// actionManual.
void TestMainWindowForm::actions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("visible");

    QTest::newRow("photos dir") << "actionPhotos_Directory" << "Photos Directory" << "" << false << false << true;
    QTest::newRow("videos dir") << "actionVideos_Directory" << "Videos Directory" << "" << false << false << true;
    QTest::newRow("exit") << "actionExit" << "Exit" << "" << false << false << true;
    QTest::newRow("about") << "actionAbout_us" << "About us..." << "" << false << false << true;
    QTest::newRow("photo") << "actionPhoto" << "Photo" << ":/new/res/32/camera.png" << false << false << true;
    QTest::newRow("video") << "actionVideo" << "Video" << ":/new/res/32/video-camera.png" << true << false << true;
    QTest::newRow("timer") << "actionTimer" << "Timer" << ":/new/res/32/time.png" << false << false << true;
    QTest::newRow("full screen") << "actionFullscreen_mode" << "Fullscreen mode" << ":/new/res/32/fullscreen.png"
                                 << true << false << true;
    QTest::newRow("manual hidden") << "actionManual" << "Manual" << "" << false << false << false;
    QTest::newRow("date on") << "actionON" << "On" << "" << true << false << true;
    // Off starts checked and On does not, so the date group starts switched off.
    QTest::newRow("date off") << "actionOff" << "Off" << "" << true << true << true;
}

void TestMainWindowForm::actions()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, icon);
    QFETCH(bool, checkable);
    QFETCH(bool, checked);
    QFETCH(bool, visible);

    QAction *a = rig->action(name);
    QVERIFY(a);
    // The action must be owned by the window itself, not by a menu or tool bar that shows it.
    QCOMPARE(a->parent(), rig->window());
    QCOMPARE(a->text(), text);
    QCOMPARE(a->isCheckable(), checkable);
    QCOMPARE(a->isChecked(), checked);
    QCOMPARE(a->isVisible(), visible);
    if (icon.isEmpty()) {
        QVERIFY(a->icon().isNull());
    } else {
        QVERIFY(!a->icon().isNull());
        // Guards against a missing resource: two null icons would render to equal null images and
        // pass the comparison below.
        QVERIFY(!QPixmap(icon).isNull());
        // QIcon has no equality operator, so the rendered pixels are compared, at 32 pixels like
        // the tool bar's icon size.
        QCOMPARE(a->icon().pixmap(32).toImage(),
                 QIcon(icon).pixmap(32).toImage());
    }
}

// Entries are listed in the order entries() yields them: submenus by menu object name, separators
// as "|". The Resolution menu ends in a separator with nothing after it.
void TestMainWindowForm::menus_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("File") << "menuFile" << "File"
                          << QStringList{"actionPhotos_Directory", "actionVideos_Directory", "actionExit"};
    QTest::newRow("Options") << "menuOptions" << "Options"
                             << QStringList{"menuPreview_Size", "menuDate_Time_2", "menuLanguage", "menuCrossing",
                                            "|", "actionFullscreen_mode"};
    QTest::newRow("Date/Time") << "menuDate_Time_2" << "Date/Time" << QStringList{"actionON", "actionOff"};
    QTest::newRow("Crossing") << "menuCrossing" << "Crossing"
                              << QStringList{"actionDisplay_crossing", "actionOff_2"};
    QTest::newRow("Capture") << "menuCapture" << "Capture" << QStringList{"actionPhoto", "actionVideo"};
    QTest::newRow("Help") << "menuHelp" << "Help" << QStringList{"actionManual", "actionAbout_us"};
    QTest::newRow("Language") << "menuLanguage" << "Language"
                              << QStringList{"actionEnglish", "actionDeutsch", "actionFrench", "actionSpanish",
                                             "actionRussian", "actionItalian", "actionPortugese", "actionDutch",
                                             "actionPolski", "actionJpanese", "actionKorean", "actionChinese",
                                             "actionUkrainian", "actionLithunian", "actionHugarian"};
    // The menu object menuPreview_Size carries the title Resolution; resolutionEntries() checks
    // the texts of its sixteen entries.
    QTest::newRow("Resolution") << "menuPreview_Size" << "Resolution"
                                << QStringList{"action320_240", "action640_480", "action720_480", "action800_600",
                                               "action1280_720", "action1280_960", "action1280_1024",
                                               "action1920_1080", "action1600_1200", "action2048_1536",
                                               "action2320_1744", "action2592_1944", "action2816_2112_6M",
                                               "action3072_2304_7M", "action3264_2448_8M", "action3488_2616_9M",
                                               "|"};
}

void TestMainWindowForm::menus()
{
    QFETCH(QString, menu);
    QFETCH(QString, title);
    QFETCH(QStringList, entries);
    // findChild searches the whole object tree, so menus nested under Options are found from the
    // window as well.
    auto *m = rig->window()->findChild<QMenu *>(menu);
    QVERIFY(m);
    QCOMPARE(m->title(), title);
    // The scope operator picks the free helper, because the fetched QStringList named entries
    // hides it inside this function.
    QCOMPARE(::entries(m->actions()), entries);
}

void TestMainWindowForm::menuBarLook()
{
    QMenuBar *bar = rig->window()->menuBar();
    QCOMPARE(bar->objectName(), QString("menuBar"));
    // Only the four top-level menus sit on the bar; the rest are reached through menuOptions.
    QCOMPARE(::entries(bar->actions()), (QStringList{"menuFile", "menuOptions", "menuCapture", "menuHelp"}));
    QCOMPARE(bar->styleSheet(),
             QString("background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:0, "
                     "stop:0 rgba(255, 178, 102, 255), stop:0.55 rgba(235, 148, 61, 255), "
                     "stop:0.98 rgba(0, 0, 0, 255), stop:1 rgba(0, 0, 0, 0));"));
    // Parent checks show the nesting in the object tree: the resolution menu is owned by Options,
    // while File is owned directly by the bar.
    QCOMPARE(rig->window()->findChild<QMenu *>("menuPreview_Size")->parent(),
             rig->window()->findChild<QMenu *>("menuOptions"));
    QCOMPARE(rig->window()->findChild<QMenu *>("menuFile")->parent(), bar);
}

void TestMainWindowForm::toolBar()
{
    auto *bar = rig->window()->findChild<QToolBar *>("mainToolBar");
    QVERIFY(bar);
    QCOMPARE(bar->iconSize(), QSize(32, 32));
    QCOMPARE(bar->toolButtonStyle(), Qt::ToolButtonIconOnly);
    // The first eight actions alternate buttons and separators; the last three hold widgets placed
    // on the bar: a spacer, the caption label and the magnification field, in that order.
    const QList<QAction *> acts = bar->actions();
    QCOMPARE(::entries(acts.mid(0, 8)),
             (QStringList{"actionPhoto", "|", "actionVideo", "|", "actionTimer", "|", "actionFullscreen_mode", "|"}));
    // Exactly eleven, so nothing follows the field.
    QCOMPARE(acts.size(), 11);
    QWidget *spacer = bar->widgetForAction(acts.at(8));
    auto *label = qobject_cast<QLabel *>(bar->widgetForAction(acts.at(9)));
    auto *field = qobject_cast<QLineEdit *>(bar->widgetForAction(acts.at(10)));
    QVERIFY(spacer && label && field);
    QCOMPARE(spacer->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(label->text(), QString("Magnification: "));
    // The buddy link is how tst_mainwindowlanguage finds this caption again after a retranslation.
    QCOMPARE(label->buddy(), field);
    QCOMPARE(field->text(), QString("None"));
    QCOMPARE(field->width(), 88);

    // Positions depend on layout, so the distance to the bar's right edge is only measured after
    // open() succeeds.
    QVERIFY(rig->open());
    // The field sits at the right end of the bar.
    const int fieldRight = field->mapTo(bar, QPoint(field->width(), 0)).x();
    // mapTo gives the field's right edge in bar coordinates; with the expanding spacer before it,
    // a bar 800 wide and a field ending at 792 leaves 8, under the limit of 20. A failure prints
    // the gap.
    QVERIFY2(bar->width() - fieldRight < 20, qPrintable(QString::number(bar->width() - fieldRight)));
}

void TestMainWindowForm::centralArea()
{
    auto *label = rig->frame();
    QVERIFY(label);
    // The frame label keeps at least 640 by 480 and scales its contents, and mouse tracking
    // delivers moves without a pressed button.
    QCOMPARE(label->minimumSize(), QSize(640, 480));
    QVERIFY(label->hasScaledContents());
    QVERIFY(label->hasMouseTracking());
    QCOMPARE(label->font().family(), QString("Courier New"));
    QCOMPARE(label->font().pointSize(), 20);
    QVERIFY(label->font().bold());
    QCOMPARE(label->text(), QString());

    auto *tabs = rig->window()->findChild<QTabWidget *>("tabWidget");
    QVERIFY(tabs);
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->tabText(0), QString("Photo"));
    QCOMPARE(tabs->tabText(1), QString("Video"));
    QCOMPARE(tabs->currentIndex(), 0);
    // Equal minimum and maximum pin the side tabs to 180 pixels.
    QCOMPARE(tabs->minimumWidth(), 180);
    QCOMPARE(tabs->maximumWidth(), 180);
    // Each list must sit inside its own tab page, photos in the first and videos in the second.
    QVERIFY(tabs->widget(0)->findChild<QWidget *>("PhotolistView"));
    QVERIFY(tabs->widget(1)->findChild<QWidget *>("VideolistView"));

    QCOMPARE(rig->window()->minimumSize(), QSize(844, 545));
    QCOMPARE(rig->window()->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(rig->window()->statusBar()->styleSheet(), QString("QStatusBar::item{border:0px}"));
    QVERIFY(!rig->window()->statusBar()->isSizeGripEnabled());
    const QIcon icon = rig->window()->windowIcon();
    QVERIFY(!icon.isNull());
    // Every size the window icon offers must be at most 256 on each side; an icon that lists no
    // sizes passes the loop.
    for (const QSize &size : icon.availableSizes())
        QVERIFY(size.width() <= 256 && size.height() <= 256);
}

// Pairs each list with the object name of the tab page holding it, so that page can be made
// current before the list is measured.
void TestMainWindowForm::listEntriesFit_data()
{
    QTest::addColumn<QString>("listName");
    QTest::addColumn<QString>("tabName");
    QTest::newRow("photo list") << "PhotolistView" << "phototab";
    QTest::newRow("video list") << "VideolistView" << "videotab";
}

// With enough entries to scroll, the scroll bar takes its room beside them,
// not from them.
void TestMainWindowForm::listEntriesFit()
{
    QFETCH(QString, listName);
    QFETCH(QString, tabName);
    PhotoView *list = rig->list(listName);
    // Six 640 by 480 images, their hues 60 degrees apart, are written to the rig's photo folder
    // and added to the list; the scroll bar check below confirms that six need scrolling.
    for (int n = 0; n < 6; ++n) {
        const QString path = rig->photoDir() + QString("/26121619503541%1.jpg").arg(n);
        QImage picture(640, 480, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv(n * 60, 200, 220));
        // A failed save stops the row before addFile() is given a file that is not there.
        QVERIFY(picture.save(path));
        list->addFile(path);
    }
    QVERIFY(rig->open());
    // Making the tab current shows its list; a list on a hidden page would not show a scroll bar
    // to wait for.
    rig->window()->findChild<QTabWidget *>("tabWidget")->setCurrentWidget(
        rig->window()->findChild<QWidget *>(tabName));
    // Runs the item layout now rather than later, then QTRY_VERIFY spins the event loop until the
    // scroll bar is shown.
    list->doItemsLayout();
    QTRY_VERIFY(list->verticalScrollBar()->isVisible());

    const QRect viewport = list->viewport()->rect();
    // Every entry's rectangle must lie inside the viewport horizontally; one cut by the scroll bar
    // fails with its row, its edges and the viewport width.
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const QRect entry = list->visualRect(list->model()->index(row, 0));
        QVERIFY2(entry.left() >= viewport.left() && entry.right() <= viewport.right(),
                 qPrintable(QString("row %1: %2..%3 in %4").arg(row).arg(entry.left())
                                .arg(entry.right()).arg(viewport.width())));
    }
}

// Walks the resolution menu by position, checking text, checkability and a single shared exclusive
// group; the one extra action is the trailing separator.
void TestMainWindowForm::resolutionEntries()
{
    const QStringList texts = {"320*240", "640*480", "720*480", "800*600", "1280*720", "1280*960",
                               "1280*1024", "1920*1080", "1600*1200", "2048*1536", "2320*1744",
                               "2592*1944", "2816*2112 (6M)", "3072*2304 (7M)", "3264*2448 (8M)",
                               "3488*2616 (9M)"};
    const QList<QAction *> acts = rig->window()->findChild<QMenu *>("menuPreview_Size")->actions();
    QCOMPARE(acts.size(), texts.size() + 1);
    for (int i = 0; i < texts.size(); ++i) {
        QAction *a = acts.at(i);
        QCOMPARE(a->text(), texts.at(i));
        QVERIFY(a->isCheckable());
        QVERIFY(!a->isVisible());
        QCOMPARE(a->actionGroup(), acts.at(0)->actionGroup());
        // A hidden action reports itself disabled; the form's own state shows
        // once it is visible.
        const bool disabledInForm = i == 0 || i == 2 || i == 3;
        a->setVisible(true);
        QCOMPARE(a->isEnabled(), !disabledInForm);
        // Hidden again so the menu is left as the form built it for the later checks.
        a->setVisible(false);
        // Only 640*480 starts checked.
        QCOMPARE(a->isChecked(), i == 1);
    }
    QVERIFY(acts.at(0)->actionGroup()->isExclusive());
    // This entry's tool tip differs from its menu text.
    QCOMPARE(acts.at(2)->toolTip(), QString("720*480 (D1)"));
}

void TestMainWindowForm::languageEntries_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("statusTip");
    // Each row is object name, menu text and status tip; the object name also serves as the row
    // tag.
    const char *rows[][3] = {
        {"actionEnglish", "English", "Language_Eng"},       {"actionDeutsch", "Deutsch", "Language_German"},
        {"actionFrench", "French", "Language_French"},      {"actionSpanish", "Spanish", "Language_Spanish"},
        {"actionRussian", "Russian", "Language_Russian"},   {"actionItalian", "Italian", "Language_Italian"},
        {"actionPortugese", "Portugese", "Language_Portuguese"}, {"actionDutch", "Dutch", "Language_Dutch"},
        {"actionPolski", "Polski", "Language_Polski"},      {"actionJpanese", "Japanese", "Language_Japanese"},
        {"actionKorean", "Korean", "Language_Korean"},      {"actionChinese", "Chinese", "Language_Chinese"},
        {"actionUkrainian", "Ukrainian", "Language_Ukrainian"},
        {"actionLithunian", "Lithuanian", "Language_Lithuanian"},
        {"actionHugarian", "Hungarian", "Language_Hungarian"},
    };
    for (const auto &row : rows)
        QTest::newRow(row[0]) << row[0] << row[1] << row[2];
}

void TestMainWindowForm::languageEntries()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, statusTip);
    QAction *a = rig->action(name);
    QVERIFY(a);
    QCOMPARE(a->text(), text);
    QCOMPARE(a->statusTip(), statusTip);
    QVERIFY(a->actionGroup());
    QVERIFY(a->actionGroup()->isExclusive());
    // Only two rows carry extra checks: the Spanish tool tip and English starting checked.
    if (name == "actionSpanish")
        QCOMPARE(a->toolTip(), QString("Spanish"));
    if (name == "actionEnglish")
        QVERIFY(a->isChecked());
}

// Actions the form defines but places on no menu or tool bar: each must exist with the text given
// here and have no associated widgets. The map is read as it stands.
void TestMainWindowForm::extraActionsBelongNowhere()
{
    const QMap<QString, QString> extras = {
        {"action352_288", "352*288"},       {"action1024_768", "1024*768"},
        {"action1600_1280", "1600*1280"},   {"action1280_720_1M", "1280*720 (1M)"},
        {"action2816_2112_6M_2", "3072*2304(7M)"}, {"action2816_2112_6M_3", "2816*2112 (6M)"},
        {"action2816_2112_6M_4", "2816*2112 (6M)"}, {"actionRotate", "Rotate"},
    };
    for (auto it = extras.cbegin(); it != extras.cend(); ++it) {
        QAction *a = rig->action(it.key());
        QVERIFY2(a, qPrintable(it.key()));
        QCOMPARE(a->text(), it.value());
        // The list is empty only when no menu, tool bar or other widget has added the action.
        QVERIFY2(a->associatedWidgets().isEmpty(), qPrintable(it.key()));
    }
}

// Each row names an action to trigger and another in the same exclusive group that must end
// unchecked.
void TestMainWindowForm::exclusiveGroups_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("other");
    QTest::newRow("date on") << "actionON" << "actionOff";
    QTest::newRow("date off") << "actionOff" << "actionON";
    QTest::newRow("crossing off") << "actionOff_2" << "actionDisplay_crossing";
    QTest::newRow("crossing on") << "actionDisplay_crossing" << "actionOff_2";
    QTest::newRow("resolution") << "action1280_720" << "action640_480";
}

void TestMainWindowForm::exclusiveGroups()
{
    QFETCH(QString, chosen);
    QFETCH(QString, other);
    QAction *a = rig->action(chosen);
    QAction *b = rig->action(other);
    // Checking the other action first makes every row prove that triggering clears it, whichever
    // of the two was checked at start.
    b->setChecked(true);
    a->trigger();
    QVERIFY(a->isChecked());
    QVERIFY(!b->isChecked());
}

// An empty application name gives the fixed default title; any other name becomes the title
// unchanged.
void TestMainWindowForm::title_data()
{
    QTest::addColumn<QString>("appName");
    QTest::addColumn<QString>("title");
    QTest::newRow("unbranded") << "" << "Vevovad Rede";
    QTest::newRow("branded") << "Scope Pro 2" << "Scope Pro 2";
}

void TestMainWindowForm::title()
{
    QFETCH(QString, appName);
    QFETCH(QString, title);
    // The name is set on the shared settings before the window's title is read.
    GlobalSettings::instance()->appName = appName;
    QCOMPARE(rig->window()->windowTitle(), title);
}

void TestMainWindowForm::crossHairFromSettings_data()
{
    QTest::addColumn<bool>("stored");
    QTest::newRow("on") << true;
    QTest::newRow("off") << false;
}

// The stored showCrossing flag must be matched by the two crossing actions, exactly one of them
// checked, and by the frame's cross.
void TestMainWindowForm::crossHairFromSettings()
{
    QFETCH(bool, stored);
    GlobalSettings::instance()->showCrossing = stored;
    QCOMPARE(rig->action("actionDisplay_crossing")->isChecked(), stored);
    QCOMPARE(rig->action("actionOff_2")->isChecked(), !stored);
    QCOMPARE(rig->frame()->isCrossVisible(), stored);
}

QTEST_MAIN(TestMainWindowForm)
#include "tst_mainwindowform.moc"
