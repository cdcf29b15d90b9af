#include "camerachoice.h"
#include "scriptedcamera.h"
#include "sysfsfixture.h"

#include <QtTest>

namespace {

// One plugged camera's ids; its position in the row's vector is the node it is plugged at.
struct Plugged
{
    int vid;
    int pid;
};

} // namespace

// Needed so the vector of plugged cameras can be a QTest data column.
Q_DECLARE_METATYPE(QVector<Plugged>)

// The camera choice over the real device lookup: only the kernel's device
// list and the cameras are stood in for.
class TestCameraChoice : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void choice_data();
    void choice();

private:
    // Made anew in init and dropped in cleanup, so no row sees another row's devices.
    std::unique_ptr<SysfsFixture> sysfs;
};

void TestCameraChoice::init()
{
    installScriptedCameras();
    sysfs = std::make_unique<SysfsFixture>();
    QVERIFY(sysfs->isValid());
}

void TestCameraChoice::cleanup()
{
    sysfs.reset();
    removeScriptedCameras();
}

void TestCameraChoice::choice_data()
{
    QTest::addColumn<QVector<Plugged>>("plugged");
    QTest::addColumn<QVector<QSize>>("delivers");
    // The stored type and size stand for what an earlier run saved; deviceType is the expected
    // result, 0 meaning no model was chosen.
    QTest::addColumn<int>("storedType");
    QTest::addColumn<QSize>("storedSize");
    QTest::addColumn<int>("deviceType");
    // index is -1, vid 0 and captureSize empty when no camera is chosen.
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("vid");
    QTest::addColumn<QSize>("captureSize");
    QTest::addColumn<QStringList>("sizeActions");
    // Whether the Resolution entries cost an opening of the camera.
    QTest::addColumn<bool>("probed");

    // Every size the scripted cameras report when asked; noSxga lacks 1280x1024, for rows where
    // probing must do without it.
    const QVector<QSize> all = {{320, 240}, {800, 600}, {1280, 720}, {1280, 960}, {1280, 1024},
                                {1920, 1080}, {1600, 1200}, {2048, 1536}, {2320, 1744}, {2592, 1944}};
    const QVector<QSize> noSxga = {{1280, 720}};
    const QSize first(320, 240);
    const QStringList vga = {"action320_240", "action640_480"};
    const QStringList sensor6366 = {"action1280_1024", "action1920_1080", "action2048_1536", "action2320_1744",
                                    "action2592_1944"};
    const QStringList probedWith = {"action640_480", "action1280_720", "action1280_1024"};
    const QStringList probedWithout = {"action640_480", "action1280_720"};
    const QStringList hd = {"action640_480", "action1280_720", "action1920_1080"};
    const QStringList wide = {"action640_480", "action1280_720", "action1280_960"};

    // A stored type and size are ignored when nothing is plugged, and the menu falls back to
    // 640x480 and 1280x720.
    QTest::newRow("nothing plugged") << QVector<Plugged>{} << all << 1 << QSize(1920, 1080) << 0 << -1 << 0
                                     << QSize() << QStringList{"action640_480", "action1280_720"} << false;
    // A plugged camera whose ids match no model gives the same result as none plugged.
    QTest::newRow("an unsupported camera") << QVector<Plugged>{{0x046D, 0x0825}} << all << 0 << first << 0 << -1
                                           << 0 << QSize() << QStringList{"action640_480", "action1280_720"}
                                           << false;
    QTest::newRow("1908:3256") << QVector<Plugged>{{0x1908, 0x3256}} << all << 0 << first << 8 << 0 << 0x1908
                               << QSize(640, 480) << vga << false;
    // A stored 1920x1080 does not override this model's size; the capture size stays 640x480.
    QTest::newRow("1908:3283, its size fixed whatever was stored")
        << QVector<Plugged>{{0x1908, 0x3283}} << all << 8 << QSize(1920, 1080) << 8 << 0 << 0x1908
        << QSize(640, 480) << vga << false;
    // The supported camera sits at node 1, behind a companion at node 0, and the companion adds a
    // 1280x720 action.
    QTest::newRow("1908:3256 beside 0605:8614")
        << QVector<Plugged>{{0x0605, 0x8614}, {0x1908, 0x3256}} << all << 0 << first << 8 << 1 << 0x1908
        << QSize(640, 480) << vga + QStringList{"action1280_720"} << false;
    QTest::newRow("1908:3283 beside 0605:8658")
        << QVector<Plugged>{{0x1908, 0x3283}, {0x0605, 0x8658}} << all << 0 << first << 8 << 0 << 0x1908
        << QSize(640, 480) << vga + QStringList{"action1280_720"} << false;
    // Here the second camera adds no action, so the menu stays at the two VGA entries.
    QTest::newRow("1908:3256 beside 0603:8612, no companion")
        << QVector<Plugged>{{0x1908, 0x3256}, {0x0603, 0x8612}} << all << 0 << first << 8 << 0 << 0x1908
        << QSize(640, 480) << vga << false;
    QTest::newRow("0C45:6353") << QVector<Plugged>{{0x0C45, 0x6353}} << all << 0 << first << 6 << 0 << 0x0C45
                               << QSize(1280, 1024)
                               << QStringList{"action800_600", "action1280_960", "action1600_1200", "action2048_1536"}
                               << false;
    QTest::newRow("0C45:6366 first start") << QVector<Plugged>{{0x0C45, 0x6366}} << all << 0 << first << 1 << 0
                                           << 0x0C45 << QSize(1280, 1024) << sensor6366 << false;
    QTest::newRow("0C45:6366 stored 1920x1080") << QVector<Plugged>{{0x0C45, 0x6366}} << all << 1
                                                << QSize(1920, 1080) << 1 << 0 << 0x0C45 << QSize(1920, 1080)
                                                << sensor6366 << false;
    // The size was stored for type 4, not this model's type 1, so it is dropped for the default
    // 1280x1024.
    QTest::newRow("0C45:6366 stored size of another model")
        << QVector<Plugged>{{0x0C45, 0x6366}} << all << 4 << QSize(1920, 1080) << 1 << 0 << 0x0C45
        << QSize(1280, 1024) << sensor6366 << false;
    // 800x600 is too narrow to be kept, so the default 1280x1024 is used.
    QTest::newRow("0C45:6366 stored narrow size") << QVector<Plugged>{{0x0C45, 0x6366}} << all << 1
                                                  << QSize(800, 600) << 1 << 0 << 0x0C45 << QSize(1280, 1024)
                                                  << sensor6366 << false;
    QTest::newRow("0C45:62C0 delivers 1280x1024") << QVector<Plugged>{{0x0C45, 0x62C0}} << all << 0 << first
                                                  << 2 << 0 << 0x0C45 << QSize(1280, 1024) << probedWith << true;
    // The capture size stays 1280x1024 even when the camera does not report it; only the menu
    // loses that entry.
    QTest::newRow("0C45:62C0 without 1280x1024") << QVector<Plugged>{{0x0C45, 0x62C0}} << noSxga << 0 << first
                                                 << 2 << 0 << 0x0C45 << QSize(1280, 1024) << probedWithout << true;
    QTest::newRow("735F:2205") << QVector<Plugged>{{0x735F, 0x2205}} << all << 0 << first << 4 << 0 << 0x735F
                               << QSize(1280, 1024) << hd << false;
    QTest::newRow("735F:2205 stored 1280x720") << QVector<Plugged>{{0x735F, 0x2205}} << all << 4
                                               << QSize(1280, 720) << 4 << 0 << 0x735F << QSize(1280, 720) << hd
                                               << false;
    QTest::newRow("0C45:6368") << QVector<Plugged>{{0x0C45, 0x6368}} << all << 0 << first << 5 << 0 << 0x0C45
                               << QSize(1280, 1024) << wide << false;
    // A stored width of exactly 1280 is kept, while 1279 in the next row falls back to 1280x1024,
    // so the rule is a width of at least 1280.
    QTest::newRow("0C45:6368 stored 1280x960, exactly as wide as the rule asks")
        << QVector<Plugged>{{0x0C45, 0x6368}} << all << 5 << QSize(1280, 960) << 5 << 0 << 0x0C45
        << QSize(1280, 960) << wide << false;
    QTest::newRow("0C45:6368 stored 1279 wide") << QVector<Plugged>{{0x0C45, 0x6368}} << all << 5
                                                << QSize(1279, 960) << 5 << 0 << 0x0C45 << QSize(1280, 1024)
                                                << wide << false;
    QTest::newRow("0603:8612") << QVector<Plugged>{{0x0603, 0x8612}} << all << 0 << first << 7 << 0 << 0x0603
                               << QSize(1280, 720) << probedWith << true;
    QTest::newRow("0605:8614, its size fixed whatever was stored")
        << QVector<Plugged>{{0x0605, 0x8614}} << all << 7 << QSize(1920, 1080) << 7 << 0 << 0x0605
        << QSize(1280, 720) << probedWith << true;
    QTest::newRow("0605:8658 without 1280x1024") << QVector<Plugged>{{0x0605, 0x8658}} << noSxga << 0 << first
                                                 << 7 << 0 << 0x0605 << QSize(1280, 720) << probedWithout << true;
    // The camera at node 1 is chosen although node 0 holds a supported model, so the choice does
    // not follow node order.
    QTest::newRow("two cameras: the earlier row wins")
        << QVector<Plugged>{{0x0C45, 0x6366}, {0x1908, 0x3256}} << all << 0 << first << 8 << 1 << 0x1908
        << QSize(640, 480) << vga << false;
}

void TestCameraChoice::choice()
{
    QFETCH(QVector<Plugged>, plugged);
    QFETCH(QVector<QSize>, delivers);
    QFETCH(int, storedType);
    QFETCH(QSize, storedSize);
    QFETCH(int, deviceType);
    QFETCH(int, index);
    QFETCH(int, vid);
    QFETCH(QSize, captureSize);
    QFETCH(QStringList, sizeActions);
    QFETCH(bool, probed);

    CameraScript script;
    // Every plugged node gets the same script: a default size of 640x480 and the row's list of
    // sizes.
    script.defaultSize = QSize(640, 480);
    script.sizes = delivers;
    for (int node = 0; node < plugged.size(); ++node) {
        // The same node number is used in the device list and on the camera bench, so a found
        // device lines up with its scripted camera.
        sysfs->addUsbCamera(node, plugged[node].vid, plugged[node].pid, QString("USB Microscope %1").arg(node));
        CameraBench::instance().plug(node, script);
    }

    // The choice is made once, on construction, and every check below only reads its results.
    const CameraChoice choice(storedType, storedSize);
    // A model exists exactly when the expected device type is non-zero.
    QCOMPARE(choice.model() != nullptr, deviceType != 0);
    QCOMPARE(choice.deviceType(), deviceType);
    QCOMPARE(choice.deviceIndex(), index);
    QCOMPARE(choice.vid(), vid);
    // With a chosen index the product id must be that of the camera plugged at that node.
    if (index >= 0)
        QCOMPARE(choice.pid(), plugged[index].pid);
    QCOMPARE(choice.captureSize(), captureSize);
    QCOMPARE(choice.sizeActions(), sizeActions);
    // With nothing chosen node 0 is checked, and an empty bench gives no camera, so probed must
    // then be false.
    const auto camera = CameraBench::instance().device(std::max(index, 0));
    QCOMPARE(camera && camera->openCount() > 0, probed);
}

QTEST_MAIN(TestCameraChoice)
#include "tst_camerachoice.moc"
