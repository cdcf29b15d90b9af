/*
 * Builds one MainWindow for the app tests inside private folders, with scripted cameras listed on
 * a sysfs fixture. The constructor prepares the home, the application names, the camera bench and
 * the photos and videos folders before it resets the settings singleton. It does this so that the
 * window, made lazily by window(), loads known values. startCamera ties these together: it
 * attaches a camera, shows the window, runs one poll and waits for a frame. The lookup helpers
 * find the window's children by object name, and findChild gives null when no child has that name.
 */
#include "mainwindowrig.h"

#include "framelabel.h"
#include "globalsettings.h"
#include "homeguard.h"
#include "mainwindow.h"
#include "photoview.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

namespace {

// What a first run of the program loads.
class FirstRunSettings : public GlobalSettings
{
public:
    FirstRunSettings() = default;
};

QList<QAction *> sizeEntries(MainWindow *window)
{
    return window->findChild<QMenu *>("menuPreview_Size")->actions();
}

} // namespace

MainWindowRig::MainWindowRig()
{
    requireTemporaryHome();
    setApplicationNames();
    installScriptedCameras();
    QDir(folders.path()).mkpath("photos");
    QDir(folders.path()).mkpath("videos");
    resetSettings();
}

MainWindowRig::~MainWindowRig()
{
    // The window goes first, while the scripted cameras it may still use are plugged in.
    destroyWindow();
    removeScriptedCameras();
}

// The store is emptied first: a window that closed wrote it.
void MainWindowRig::resetSettings()
{
    QSettings(QCoreApplication::applicationName(), "Settings").clear();
    // Built after the store was cleared, so its fields hold what a first run loads.
    const FirstRunSettings fresh;
    GlobalSettings *settings = GlobalSettings::instance();
    // The folders point at the rig's temporary directories, not at the first-run defaults.
    settings->videoDir = videoDir();
    settings->photoDir = photoDir();
    settings->systemMagnification = fresh.systemMagnification;
    settings->showCrossing = fresh.showCrossing;
    settings->language = fresh.language;
    settings->videoSize = fresh.videoSize;
    settings->stillSize = fresh.stillSize;
    settings->showDateTimeString = fresh.showDateTimeString;
    settings->lastDeviceType = fresh.lastDeviceType;
    settings->splashFile = fresh.splashFile;
    settings->iconFile = fresh.iconFile;
    settings->copyright = fresh.copyright;
    settings->version = fresh.version;
    settings->appName = fresh.appName;
    settings->penStyleFile = fresh.penStyleFile;
}

MainWindow *MainWindowRig::window()
{
    if (!mainWindow)
        mainWindow = std::make_unique<MainWindow>();
    return mainWindow.get();
}

MainWindow *MainWindowRig::open()
{
    window()->show();
    // Gives null when the window does not become active within qWaitForWindowActive's default
    // timeout.
    return QTest::qWaitForWindowActive(window()) ? window() : nullptr;
}

bool MainWindowRig::startCamera(const CameraScript &script)
{
    attach(0, 0x1908, 0x3256, script);
    if (!open())
        return false;
    // Runs the poll at once, so the camera attached above is found without waiting for the
    // window's timer.
    tick();
    // Waits up to 15 seconds for the live view to hold a non-null pixmap.
    return QTest::qWaitFor([this] { return !frame()->pixmap(Qt::ReturnByValue).isNull(); },
                           15000);
}

void MainWindowRig::tick()
{
    // A direct call by name: the poll runs synchronously on this thread before tick returns.
    QMetaObject::invokeMethod(window(), "doCameraTimer", Qt::DirectConnection);
}

void MainWindowRig::destroyWindow()
{
    mainWindow.reset();
}

void MainWindowRig::attach(int node, int vid, int pid, const CameraScript &script)
{
    // The device list and the bench must agree, so both are given the same node. detach removes it
    // from both.
    sysfs.addUsbCamera(node, vid, pid, QString("USB Microscope %1").arg(node));
    CameraBench::instance().plug(node, script);
}

void MainWindowRig::attach(int node, int vid, int pid, const std::shared_ptr<ScriptedDevice> &device)
{
    sysfs.addUsbCamera(node, vid, pid, QString("USB Microscope %1").arg(node));
    CameraBench::instance().plug(node, device);
}

void MainWindowRig::detach(int node)
{
    sysfs.removeNode(node);
    CameraBench::instance().unplug(node);
}

QString MainWindowRig::photoDir() const
{
    return folders.filePath("photos");
}

QString MainWindowRig::videoDir() const
{
    return folders.filePath("videos");
}

FrameLabel *MainWindowRig::frame()
{
    return window()->findChild<FrameLabel *>("frameLabel");
}

QLineEdit *MainWindowRig::field()
{
    return window()->findChild<QLineEdit *>("magEdit");
}

PhotoView *MainWindowRig::list(const QString &name)
{
    return window()->findChild<PhotoView *>(name);
}

QAction *MainWindowRig::action(const QString &name)
{
    return window()->findChild<QAction *>(name);
}

QTimer *MainWindowRig::timer(const QString &name)
{
    return window()->findChild<QTimer *>(name);
}

QString MainWindowRig::statusText()
{
    // The first QLabel found under the status bar.
    return window()->statusBar()->findChild<QLabel *>()->text();
}

QString MainWindowRig::recordingText()
{
    const auto *label = window()->statusBar()->findChild<QLabel *>("recordingStatus");
    // An empty string when the recording label does not exist.
    return label ? label->text() : QString();
}

QStringList MainWindowRig::visibleSizes()
{
    QStringList texts;
    for (QAction *a : sizeEntries(window())) {
        // Hidden entries and separators are left out.
        if (a->isVisible() && !a->isSeparator())
            texts << a->text();
    }
    return texts;
}

QString MainWindowRig::checkedSize()
{
    for (QAction *a : sizeEntries(window())) {
        // The first checked entry, or an empty string when none is checked.
        if (a->isChecked())
            return a->text();
    }
    return QString();
}

void MainWindowRig::doubleClickEntry(const QString &listName, const QString &tabName, int row)
{
    // The list's tab is brought to the front so that the list is shown and can take mouse events.
    window()->findChild<QTabWidget *>("tabWidget")->setCurrentWidget(
        window()->findChild<QWidget *>(tabName));
    PhotoView *view = list(listName);
    // Lays out the items now, so that visualRect gives the entry's real place.
    view->doItemsLayout();
    const QPoint entry = view->visualRect(view->model()->index(row, 0)).center();
    // The single click comes first, followed by the double click event, in the order a real double
    // click arrives.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, entry);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, entry);
}
