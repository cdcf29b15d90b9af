/*
 * Drives MainWindow through MainWindowRig to test how cameras are found, opened and reported. Each
 * test attaches scripted devices with a pair of ids and a CameraScript, opens the window, and
 * steps it with rig->tick. It then checks the stored device type, the offered sizes, the status
 * text, the noDeviceLabel overlay and whether cameraTimer still runs. GlobalSettings is one shared
 * instance, so tests seed lastDeviceType and videoSize before open to stand for what was stored
 * earlier. init gives each test a new rig and cleanup drops it.
 */
#include "framelabel.h"
#include "globalsettings.h"
#include "mainwindow.h"
#include "mainwindowrig.h"
#include "modalanswerer.h"
#include "photoview.h"
#include "testfiles.h"

#include "camerafactory.h"

#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>
#include <stdexcept>

namespace {

// One attached device, given by the two ids that rig->attach takes after the node.
struct Attached
{
    int vid;
    int pid;
};

// The sizes offered while no camera is found, checked on each of the three ticks in noDevice.
const QStringList noDeviceSizes = {"640*480", "1280*720"};

// Formats a size as the status bar and size menu show it; for example 1280x1024 becomes
// "1280*1024".
QString sizeText(const QSize &size)
{
    return QString("%1*%2").arg(size.width()).arg(size.height());
}

} // namespace

// Lets a list of attached devices be a column of the models data table.
Q_DECLARE_METATYPE(QVector<Attached>)

class TestMainWindowCamera : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void noDevice();
    void models_data();
    void models();
    void storedTypeComesFromTheFirstPoll();
    void liveView();
    void chosenSizeReachesTheCamera_data();
    void chosenSizeReachesTheCamera();
    void sizeWithoutEngineDoesNothing();
    void cameraThatDoesNotOpen();
    void cameraInUseIsSaid();
    void engineFailureKeepsPolling();
    void closeAndDestroy();
    void listsThatCannotBeWritten_data();
    void listsThatCannotBeWritten();

private:
    // Made in init and reset in cleanup, so no window, timer or attached device carries over into
    // the next test.
    std::unique_ptr<MainWindowRig> rig;
};

void TestMainWindowCamera::init()
{
    rig = std::make_unique<MainWindowRig>();
}

void TestMainWindowCamera::cleanup()
{
    rig.reset();
}

// With nothing attached, each of three polls in a row must leave the overlay shown and centred,
// the capture actions disabled, the fallback sizes offered, the stored type at 0 and the timer
// running: polling does not give up while nothing is found.
void TestMainWindowCamera::noDevice()
{
    QVERIFY(rig->open());
    QVERIFY(rig->timer("cameraTimer")->isActive());
    QCOMPARE(rig->timer("cameraTimer")->interval(), 1500);

    FrameLabel *frame = rig->frame();
    for (int tick = 0; tick < 3; ++tick) {
        rig->tick();
        auto *overlay = frame->findChild<QLabel *>("noDeviceLabel");
        QVERIFY(overlay);
        QVERIFY(overlay->isVisible());
        QCOMPARE(overlay->text(),
                 QString("No device detected, please connect your Microscope directly to your PC USB port!"));
        // Centred by integer division of the free room: a frame 800 wide and an overlay 500 wide
        // put the overlay at x 150.
        QCOMPARE(overlay->x(), (frame->width() - overlay->width()) / 2);
        QCOMPARE(overlay->y(), (frame->height() - overlay->height()) / 2);
        // Positive offsets show that the overlay is smaller than the frame and is not stretched
        // over it.
        QVERIFY(overlay->x() > 0 && overlay->y() > 0);
        QCOMPARE(overlay->palette().color(QPalette::Window), QColor(Qt::white));
        QCOMPARE(overlay->palette().color(QPalette::WindowText), QColor(Qt::black));
        QVERIFY(!rig->action("actionPhoto")->isEnabled());
        QVERIFY(!rig->action("actionVideo")->isEnabled());
        QVERIFY(!rig->action("actionTimer")->isEnabled());
        QCOMPARE(rig->visibleSizes(), noDeviceSizes);
        QCOMPARE(GlobalSettings::instance()->lastDeviceType, 0);
        QVERIFY(rig->timer("cameraTimer")->isActive());
    }
}

// Each row gives the devices attached, in node order; the sizes their script delivers; the type
// and size stored before open; then the type stored after the first poll, the size captured and
// the sizes the menu offers.
void TestMainWindowCamera::models_data()
{
    QTest::addColumn<QVector<Attached>>("attached");
    QTest::addColumn<QVector<QSize>>("delivers");
    QTest::addColumn<int>("storedType");
    QTest::addColumn<QSize>("storedSize");
    QTest::addColumn<int>("deviceType");
    QTest::addColumn<QSize>("captureSize");
    QTest::addColumn<QStringList>("sizes");

    // Most rows deliver all of these sizes yet show different menus, so for those models the menu
    // follows the model and not the camera.
    const QVector<QSize> all = {{640, 480}, {320, 240}, {800, 600}, {1280, 720}, {1280, 960}, {1280, 1024},
                                {1920, 1080}, {1600, 1200}, {2048, 1536}, {2320, 1744}, {2592, 1944}};
    // Without 1280x1024 the probing models drop 1280*1024 from the menu, and 0C45:62C0 captures
    // 640x480 instead.
    const QVector<QSize> noSxga = {{640, 480}, {1280, 720}};
    // Paired with stored type 0; sizeWithoutEngineDoesNothing shows that the settings hold 320x240
    // when no camera has set another size.
    const QSize empty(320, 240);
    const QStringList probedWith = {"640*480", "1280*720", "1280*1024"};
    const QStringList probedWithout = {"640*480", "1280*720"};

    QTest::newRow("1908:3256") << QVector<Attached>{{0x1908, 0x3256}} << all << 0 << empty << 8 << QSize(640, 480)
                               << QStringList{"320*240", "640*480"};
    QTest::newRow("1908:3283") << QVector<Attached>{{0x1908, 0x3283}} << all << 0 << empty << 8 << QSize(640, 480)
                               << QStringList{"320*240", "640*480"};
    QTest::newRow("0C45:6353") << QVector<Attached>{{0x0C45, 0x6353}} << all << 0 << empty << 6
                               << QSize(1280, 1024)
                               << QStringList{"800*600", "1280*960", "1600*1200", "2048*1536"};
    QTest::newRow("0C45:6366 first start") << QVector<Attached>{{0x0C45, 0x6366}} << all << 0 << empty << 1
                                           << QSize(1280, 1024)
                                           << QStringList{"1280*1024", "1920*1080", "2048*1536", "2320*1744",
                                                          "2592*1944"};
    // The stored type matches the model found and the stored size is one it offers, so that size
    // is kept.
    QTest::newRow("0C45:6366 stored 1920x1080")
        << QVector<Attached>{{0x0C45, 0x6366}} << all << 1 << QSize(1920, 1080) << 1 << QSize(1920, 1080)
        << QStringList{"1280*1024", "1920*1080", "2048*1536", "2320*1744", "2592*1944"};
    // The stored size was stored with type 4, not with the type found, so it gives way to
    // 1280x1024.
    QTest::newRow("0C45:6366 stored size of another model")
        << QVector<Attached>{{0x0C45, 0x6366}} << all << 4 << QSize(1920, 1080) << 1 << QSize(1280, 1024)
        << QStringList{"1280*1024", "1920*1080", "2048*1536", "2320*1744", "2592*1944"};
    // 800x600 is not kept even though the stored type matches; compare the 0C45:6368 row, where a
    // stored size 1280 wide is kept.
    QTest::newRow("0C45:6366 stored narrow size")
        << QVector<Attached>{{0x0C45, 0x6366}} << all << 1 << QSize(800, 600) << 1 << QSize(1280, 1024)
        << QStringList{"1280*1024", "1920*1080", "2048*1536", "2320*1744", "2592*1944"};
    QTest::newRow("0C45:62C0 delivers 1280x1024") << QVector<Attached>{{0x0C45, 0x62C0}} << all << 0 << empty << 2
                                                  << QSize(1280, 1024) << probedWith;
    QTest::newRow("0C45:62C0 without 1280x1024") << QVector<Attached>{{0x0C45, 0x62C0}} << noSxga << 0 << empty
                                                 << 2 << QSize(640, 480) << probedWithout;
    QTest::newRow("735F:2205") << QVector<Attached>{{0x735F, 0x2205}} << all << 0 << empty << 4
                               << QSize(1280, 1024) << QStringList{"640*480", "1280*720", "1920*1080"};
    QTest::newRow("0C45:6368") << QVector<Attached>{{0x0C45, 0x6368}} << all << 0 << empty << 5
                               << QSize(1280, 1024) << QStringList{"640*480", "1280*720", "1280*960"};
    // 1280x960 is kept as stored, at the width limit the row name speaks of.
    QTest::newRow("0C45:6368 stored 1280x960, exactly as wide as the rule asks")
        << QVector<Attached>{{0x0C45, 0x6368}} << all << 5 << QSize(1280, 960) << 5 << QSize(1280, 960)
        << QStringList{"640*480", "1280*720", "1280*960"};
    // A stored 1280x720 is kept for type 4, although the model's default capture is 1280x1024.
    QTest::newRow("735F:2205 stored 1280x720")
        << QVector<Attached>{{0x735F, 0x2205}} << all << 4 << QSize(1280, 720) << 4 << QSize(1280, 720)
        << QStringList{"640*480", "1280*720", "1920*1080"};
    QTest::newRow("0603:8612") << QVector<Attached>{{0x0603, 0x8612}} << all << 0 << empty << 7
                               << QSize(1280, 720) << probedWith;
    QTest::newRow("0605:8614") << QVector<Attached>{{0x0605, 0x8614}} << all << 0 << empty << 7
                               << QSize(1280, 720) << probedWith;
    QTest::newRow("0605:8658") << QVector<Attached>{{0x0605, 0x8658}} << all << 0 << empty << 7
                               << QSize(1280, 720) << probedWith;
    QTest::newRow("0605:8658 without 1280x1024") << QVector<Attached>{{0x0605, 0x8658}} << noSxga << 0 << empty
                                                 << 7 << QSize(1280, 720) << probedWithout;
    // Node 0 holds 0C45:6366 and node 1 holds 1908:3256, yet type 8 and 640x480 come out: the
    // model that is earlier in the model table wins, whatever its node.
    QTest::newRow("two cameras: the earlier row wins")
        << QVector<Attached>{{0x0C45, 0x6366}, {0x1908, 0x3256}} << all << 0 << empty << 8 << QSize(640, 480)
        << QStringList{"320*240", "640*480"};
    // The menu gains 1280*720 from the second device, while the type and the capture size stay
    // those of 1908:3256.
    QTest::newRow("1908:3256 with 0605:8658")
        << QVector<Attached>{{0x1908, 0x3256}, {0x0605, 0x8658}} << all << 0 << empty << 8 << QSize(640, 480)
        << QStringList{"320*240", "640*480", "1280*720"};
}

// Attaches each device with the same script, seeds the settings, opens and polls once, then checks
// that type, menu, status text and stored size agree; a second tick must leave cameraTimer
// stopped, so polling ends once a camera runs.
void TestMainWindowCamera::models()
{
    QFETCH(QVector<Attached>, attached);
    QFETCH(QVector<QSize>, delivers);
    QFETCH(int, storedType);
    QFETCH(QSize, storedSize);
    QFETCH(int, deviceType);
    QFETCH(QSize, captureSize);
    QFETCH(QStringList, sizes);

    CameraScript script;
    script.defaultSize = QSize(640, 480);
    script.sizes = delivers;
    // The node is the position in the row's list, so the first device listed is node 0.
    for (int node = 0; node < attached.size(); ++node)
        rig->attach(node, attached[node].vid, attached[node].pid, script);
    GlobalSettings *settings = GlobalSettings::instance();
    settings->lastDeviceType = storedType;
    settings->videoSize = storedSize;

    QVERIFY(rig->open());
    rig->tick();

    QCOMPARE(settings->lastDeviceType, deviceType);
    QCOMPARE(rig->visibleSizes(), sizes);
    QCOMPARE(rig->statusText(), sizeText(captureSize));
    QCOMPARE(settings->videoSize, captureSize);
    QVERIFY(rig->action("actionPhoto")->isEnabled());
    // findChild must return null: with a camera found at the first poll, the overlay is not
    // created at all.
    QVERIFY(!rig->frame()->findChild<QLabel *>("noDeviceLabel"));

    rig->tick();
    QVERIFY(!rig->timer("cameraTimer")->isActive());
}

// The first poll, with nothing attached, overwrites the stored type 1 with 0; so when 0C45:6366
// appears later, the stored 1920x1080 no longer belongs to its type and the capture is 1280*1024,
// where the models row with type 1 stored keeps 1920x1080.
void TestMainWindowCamera::storedTypeComesFromTheFirstPoll()
{
    GlobalSettings *settings = GlobalSettings::instance();
    settings->lastDeviceType = 1;
    settings->videoSize = QSize(1920, 1080);
    QVERIFY(rig->open());
    rig->tick();
    QCOMPARE(settings->lastDeviceType, 0);

    CameraScript script;
    script.sizes = {{1280, 1024}, {1920, 1080}};
    rig->attach(0, 0x0C45, 0x6366, script);
    rig->tick();
    QCOMPARE(settings->lastDeviceType, 1);
    QCOMPARE(rig->statusText(), QString("1280*1024"));
}

// The first picture must be at the first size in the script, the status and the checked menu entry
// must agree with it, and the device must keep delivering afterwards.
void TestMainWindowCamera::liveView()
{
    CameraScript script;
    script.sizes = {{1280, 1024}, {1920, 1080}};
    rig->attach(0, 0x0C45, 0x6366, script);
    QVERIFY(rig->open());
    rig->tick();

    FrameLabel *frame = rig->frame();
    QTRY_VERIFY_WITH_TIMEOUT(!frame->pixmap(Qt::ReturnByValue).isNull(), 15000);
    QCOMPARE(frame->liveFrame().size(), QSize(1280, 1024));
    QCOMPARE(rig->statusText(), QString("1280*1024"));
    QCOMPARE(rig->checkedSize(), QString("1280*1024"));
    const auto device = CameraBench::instance().device(0);
    // More than three frames shows that the stream goes on past the first picture shown.
    QTRY_VERIFY(device->framesDelivered() > 3);
}

// The script offers 1920x1080 beside its default 1280x1024, so a request for 2592x1944 is refused
// and the capture stays at 1280*1024.
void TestMainWindowCamera::chosenSizeReachesTheCamera_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("shown");
    QTest::newRow("granted") << "action1920_1080" << "1920*1080";
    QTest::newRow("refused: the camera's own size") << "action2592_1944" << "1280*1024";
}

// Whether granted or refused, the chosen entry must send a size request to the device; the status
// text, the stored size, the live frame and the checked entry must then all settle on what the
// camera delivers.
void TestMainWindowCamera::chosenSizeReachesTheCamera()
{
    QFETCH(QString, entry);
    QFETCH(QString, shown);
    CameraScript script;
    script.defaultSize = QSize(1280, 1024);
    script.sizes = {{1920, 1080}};
    rig->attach(0, 0x0C45, 0x6366, script);
    QVERIFY(rig->open());
    rig->tick();
    QCOMPARE(rig->statusText(), QString("1280*1024"));

    // Counted before the trigger, so the check sees a request made by this trigger and not the one
    // made at open.
    const int requestsBefore = CameraBench::instance().device(0)->sizeRequests();
    rig->action(entry)->trigger();
    QVERIFY(CameraBench::instance().device(0)->sizeRequests() > requestsBefore);
    QCOMPARE(rig->statusText(), shown);
    QCOMPARE(sizeText(GlobalSettings::instance()->videoSize), shown);
    FrameLabel *frame = rig->frame();
    QTRY_COMPARE_WITH_TIMEOUT(sizeText(frame->liveFrame().size()), shown, 15000);
    QTRY_COMPARE(rig->checkedSize(), shown);
}

// With no camera, choosing a size changes nothing: the stored size stays at 320x240 and the status
// text stays empty.
void TestMainWindowCamera::sizeWithoutEngineDoesNothing()
{
    QVERIFY(rig->open());
    rig->tick();
    rig->action("action1280_720")->trigger();
    QCOMPARE(GlobalSettings::instance()->videoSize, QSize(320, 240));
    QCOMPARE(rig->statusText(), QString());
}

// A camera whose script will not open is still identified as type 1 and enables Photo, but no
// message box appears, the timer stops after the second tick, and no open, frame or status
// follows.
void TestMainWindowCamera::cameraThatDoesNotOpen()
{
    CameraScript script;
    script.opens = false;
    rig->attach(0, 0x0C45, 0x6366, script);
    QVERIFY(rig->open());
    rig->tick();

    // Checked both ways: no active modal widget and no QMessageBox child of the window, so neither
    // a modal nor a non-modal box is up.
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(rig->window()->findChildren<QMessageBox *>().isEmpty());
    QCOMPARE(GlobalSettings::instance()->lastDeviceType, 1);
    QVERIFY(rig->action("actionPhoto")->isEnabled());

    rig->tick();
    QVERIFY(!rig->timer("cameraTimer")->isActive());
    // Gives a delayed open time to show up in openCount before the counts are read.
    QTest::qWait(300);
    const auto device = CameraBench::instance().device(0);
    QCOMPARE(device->openCount(), 0);
    QCOMPARE(device->framesDelivered(), 0);
    QVERIFY(rig->frame()->pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(rig->statusText(), QString());
    // Not in use elsewhere: nothing to say about it.
    const auto *overlay = rig->frame()->findChild<QLabel *>("noDeviceLabel");
    QVERIFY(!overlay || !overlay->isVisible());

    // No further attempt, even when the camera would open now.
    script.opens = true;
    // The same device object gets the new script; with polling stopped, the count stays at 0.
    device->setScript(script);
    rig->tick();
    QTest::qWait(200);
    QCOMPARE(device->openCount(), 0);
}

// Another program streams from the camera: the live view says so, where it
// would stay grey.
void TestMainWindowCamera::cameraInUseIsSaid()
{
    CameraScript script;
    script.inUseElsewhere = true;
    rig->attach(0, 0x0C45, 0x6366, script);
    QVERIFY(rig->open());
    rig->tick();

    FrameLabel *frame = rig->frame();
    auto *overlay = frame->findChild<QLabel *>("noDeviceLabel");
    QVERIFY(overlay);
    QVERIFY(overlay->isVisible());
    QCOMPARE(overlay->text(), QString("The microscope is in use by another program. Close that program, "
                                      "then start this one again."));
    QCOMPARE(overlay->x(), (frame->width() - overlay->width()) / 2);
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(CameraBench::instance().device(0)->openCount(), 0);
    rig->tick();
    QVERIFY(!rig->timer("cameraTimer")->isActive());
    QVERIFY(overlay->isVisible());
}

// A factory that throws stands for an engine that cannot be made: polling continues and no modal
// appears. Once installScriptedCameras is back and the device is attached again, the next tick
// captures 640*480 and the one after stops the timer.
void TestMainWindowCamera::engineFailureKeepsPolling()
{
    rig->attach(0, 0x0C45, 0x6366);
    setCameraFactory([]() -> std::unique_ptr<cv::VideoCapture> { throw std::runtime_error("no camera"); });
    QVERIFY(rig->open());
    rig->tick();
    QVERIFY(rig->timer("cameraTimer")->isActive());
    QVERIFY(!QApplication::activeModalWidget());

    installScriptedCameras();
    rig->attach(0, 0x0C45, 0x6366);
    rig->tick();
    QCOMPARE(rig->statusText(), QString("640*480"));
    rig->tick();
    QVERIFY(!rig->timer("cameraTimer")->isActive());
}

// The list files are deleted first, so their presence at the end shows that the window wrote them.
void TestMainWindowCamera::closeAndDestroy()
{
    CameraScript script;
    script.sizes = {{1280, 1024}};
    rig->attach(0, 0x0C45, 0x6366, script);
    const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QFile::remove(dataDir + "/PhotolistView.db");
    QFile::remove(dataDir + "/VideolistView.db");

    QVERIFY(rig->open());
    rig->tick();
    FrameLabel *frame = rig->frame();
    QTRY_VERIFY_WITH_TIMEOUT(!frame->pixmap(Qt::ReturnByValue).isNull(), 15000);

    QVERIFY(rig->window()->close());
    {
        // Read in its own scope, after close, so this store sees what close wrote.
        QSettings store(QCoreApplication::applicationName(), "Settings");
        QCOMPARE(store.value("LastDeviceType").toInt(), 1);
        QCOMPARE(store.value("VideoSize").toSize(), QSize(1280, 1024));
        QCOMPARE(store.value("Directorys/Photo").toString(), rig->photoDir());
    }

    const auto device = CameraBench::instance().device(0);
    rig->destroyWindow();
    // Counted after destroyWindow; the same count 100 ms later shows that delivery ended with the
    // window.
    const int delivered = device->framesDelivered();
    QTest::qWait(100);
    QCOMPARE(device->framesDelivered(), delivered);
    QVERIFY(QFile::exists(dataDir + "/PhotolistView.db"));
    QVERIFY(QFile::exists(dataDir + "/VideolistView.db"));
}

// With the data folder unusable, both lists fail in order; with one list file blocked, only that
// one fails.
void TestMainWindowCamera::listsThatCannotBeWritten_data()
{
    QTest::addColumn<QString>("blocked");
    QTest::addColumn<QStringList>("warned");
    QTest::newRow("data folder not writable") << "data folder"
                                              << QStringList{"PhotolistView", "VideolistView"};
    QTest::newRow("photo list blocked") << "PhotolistView" << QStringList{"PhotolistView"};
}

// Closing with a live camera while the lists cannot be written: each failure
// said once, while the window is whole, and every list that can be written is.
void TestMainWindowCamera::listsThatCannotBeWritten()
{
    QFETCH(QString, blocked);
    QFETCH(QStringList, warned);
    const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    // The photo is added to both lists so that each has something to write on close.
    QVERIFY(rig->startCamera());
    const QString photo = rig->photoDir() + "/kept.jpg";
    QVERIFY(QImage(32, 24, QImage::Format_RGB32).save(photo));
    rig->list("PhotolistView")->addFile(photo);
    rig->list("VideolistView")->addFile(photo);

    // Removed here so that its presence at the end shows whether the video list was written.
    QFile::remove(dataDir + "/VideolistView.db");
    if (blocked == "data folder") {
        // A plain file takes the data folder's place, so no list file can be created under it.
        QVERIFY(QDir(dataDir).removeRecursively());
        writeFile(dataDir, "a file where the folder should be");
    } else {
        QFile::remove(dataDir + "/" + blocked + ".db");
        // A folder at the list file's own path makes just that file unwritable.
        QVERIFY(QDir().mkpath(dataDir + "/" + blocked + ".db"));
    }
    // Frames keep arriving, unshown, until the window closes.
    const auto device = CameraBench::instance().device(0);
    const int delivered = device->framesDelivered();
    // At most 2000 turns of 10 ms, about 20 s, waiting for three more frames, so the close happens
    // while the camera delivers.
    for (int turn = 0; turn < 2000 && device->framesDelivered() < delivered + 3; ++turn)
        QThread::msleep(10);

    QStringList texts;
    QStringList titles;
    {
        // Accepts every message box and records its text and title; the scope ends before the
        // check that no modal remains.
        const ModalAnswerer answerer({ModalAnswerer::acceptEveryMessageBox(&texts, &titles)});
        QVERIFY(rig->window()->close());
        // The warnings come during close, in the order given by warned, and destroyWindow adds
        // none.
        QCOMPARE(texts.size(), warned.size());
        for (int i = 0; i < warned.size(); ++i)
            QVERIFY2(texts.at(i).contains("/" + warned.at(i) + ".db"), qPrintable(texts.at(i)));
        rig->destroyWindow();
        QCOMPARE(texts.size(), warned.size());
    }
    QVERIFY(!QApplication::activeModalWidget());
    // VideolistView.db exists exactly when the video list was not among the warned.
    QCOMPARE(QFile::exists(dataDir + "/VideolistView.db"), !warned.contains("VideolistView"));

    // Removes whatever blocked the data folder or the list file, so later tests find the data
    // folder usable.
    if (blocked == "data folder")
        QVERIFY(QFile::remove(dataDir));
    else
        QVERIFY(QDir(dataDir + "/" + blocked + ".db").removeRecursively());
}

QTEST_MAIN(TestMainWindowCamera)
#include "tst_mainwindowcamera.moc"
