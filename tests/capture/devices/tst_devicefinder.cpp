/*
 * Tests the device lookup functions against fixture trees: lookup by vendor and product ids, by
 * name or path pattern through DeviceFinder, by first known model, format listing, and a size
 * probe. Most data rows describe their tree as a function that runs on a fresh SysfsFixture. The
 * probe rows instead describe a camera script that is plugged into the scripted bench. The fixture
 * has to exist before any lookup, because it installs the device factory that the lookups read.
 */
#include "devicefinder.h"
#include "scriptedcamera.h"
#include "sysfsfixture.h"
#include "sysfsvideodevices.h"
#include "videodevices.h"

#include <QFile>
#include <QtTest>
#include <functional>
#include <sys/stat.h>

namespace {

// One fixture tree per row, described by a function that fills it.
using TreeBuilder = std::function<void(SysfsFixture &)>;

} // namespace

// This lets QTest::addColumn and QFETCH carry the std::function as a row value.
Q_DECLARE_METATYPE(TreeBuilder)

class TestDeviceFinder : public QObject
{
    Q_OBJECT

private slots:
    void findsCameraByIds_data();
    void findsCameraByIds();
    void oddAttributesAreReadBounded_data();
    void oddAttributesAreReadBounded();
    void missingRootFindsNothing();
    void nameMatchesOnlyWhenNoPathMatched_data();
    void nameMatchesOnlyWhenNoPathMatched();
    void devicePathCarriesIdsPortAndNode();
    void byVidPidLeavesOutputsAloneWhenNotFound();
    void firstKnownCameraFollowsModelOrder();
    void formatsOfNodeThatCannotBeQueried();
    void probeChecksDeliveredSize_data();
    void probeChecksDeliveredSize();
};

void TestDeviceFinder::findsCameraByIds_data()
{
    QTest::addColumn<TreeBuilder>("build");
    QTest::addColumn<int>("vid");
    QTest::addColumn<int>("pid");
    QTest::addColumn<int>("expected");

    // The tree holds 0c45 as lower-case text while the query passes the number 0x0C45, and the row
    // expects them to match.
    QTest::newRow("lower-case ids match") << TreeBuilder([](SysfsFixture &f) {
        f.addUsbCamera(0, 0x0c45, 0x6366, "USB2.0 Camera");
    }) << 0x0C45 << 0x6366 << 0;
    QTest::newRow("other ids") << TreeBuilder([](SysfsFixture &f) {
        f.addUsbCamera(0, 0x0c45, 0x6366, "USB2.0 Camera");
    }) << 0x0C45 << 0x6353 << -1;
    // The nodes are added out of order, and node 2 is still expected, so the lowest node number
    // wins.
    QTest::newRow("first of two wins") << TreeBuilder([](SysfsFixture &f) {
        f.addUsbCamera(4, 0x0c45, 0x6366, "second", QString(), "1-4");
        f.addUsbCamera(2, 0x0c45, 0x6366, "first", QString(), "1-2");
    }) << 0x0C45 << 0x6366 << 2;
    // Sorted as text, video10 would come before video9, so expecting 9 requires node numbers to be
    // compared as numbers.
    QTest::newRow("numeric order, not text order") << TreeBuilder([](SysfsFixture &f) {
        f.addUsbCamera(10, 0x0c45, 0x6366, "ten", QString(), "1-10");
        f.addUsbCamera(9, 0x0c45, 0x6366, "nine", QString(), "1-9");
    }) << 0x0C45 << 0x6366 << 9;
    // Both nodes share port 1-1, but the metadata node has index 1, so the lookup passes over it
    // and returns the capture node 1.
    QTest::newRow("metadata node skipped") << TreeBuilder([](SysfsFixture &f) {
        f.addMetadataNode(0, 0x0c45, 0x6366, "meta", "1-1");
        f.addUsbCamera(1, 0x0c45, 0x6366, "capture", QString(), "1-1");
    }) << 0x0C45 << 0x6366 << 1;
    // The expected 2 is the node number, not a count of capture devices before it, which would
    // give 1.
    QTest::newRow("metadata node shifts no index") << TreeBuilder([](SysfsFixture &f) {
        f.addUsbCamera(0, 0x1234, 0x0001, "other", QString(), "1-1");
        f.addMetadataNode(1, 0x1234, 0x0001, "other meta", "1-1");
        f.addUsbCamera(2, 0x735f, 0x2205, "scope", QString(), "1-2");
    }) << 0x735F << 0x2205 << 2;
    // The platform node has no USB parent, so even a name containing the id text gives -1.
    QTest::newRow("non-usb node never matches by ids") << TreeBuilder([](SysfsFixture &f) {
        f.addPlatformNode(0, "VID_0C45&PID_6366 vivid");
    }) << 0x0C45 << 0x6366 << -1;
    // video00 holds only a name link into video0, and video0 must still be found at index 0.
    QTest::newRow("video00 beside video0 hides nothing") << TreeBuilder([](SysfsFixture &f) {
        f.addUsbCamera(0, 0x0c45, 0x6366, "USB2.0 Camera");
        QVERIFY(QDir(f.root()).mkdir("video00"));
        QVERIFY(QFile::link(f.root() + "/video0/name", f.root() + "/video00/name"));
    }) << 0x0C45 << 0x6366 << 0;
    QTest::newRow("empty root") << TreeBuilder([](SysfsFixture &) {})
                                << 0x0C45 << 0x6366 << -1;
}

void TestDeviceFinder::findsCameraByIds()
{
    QFETCH(TreeBuilder, build);
    QFETCH(int, vid);
    QFETCH(int, pid);
    QFETCH(int, expected);
    SysfsFixture fixture;
    QVERIFY(fixture.isValid());
    build(fixture);

    // The index starts at -7, so a reported success that left it unwritten fails the comparison
    // with the expected node.
    int index = -7, vidOut = 0, pidOut = 0;
    const int found = findCameraByVidPid(vid, pid, &index, &vidOut, &pidOut);
    QCOMPARE(found, expected >= 0 ? 1 : 0);
    if (expected >= 0) {
        QCOMPARE(index, expected);
        QCOMPARE(vidOut, vid);
        QCOMPARE(pidOut, pid);
    }
    // The presence check has to agree with the lookup on every row.
    QCOMPARE(isCameraPresent(vid, pid), expected >= 0);
}

void TestDeviceFinder::oddAttributesAreReadBounded_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a FIFO as name") << "fifo";
    QTest::newRow("a huge name") << "huge";
}

// The lookup neither waits for a writer nor reads a whole disk.
void TestDeviceFinder::oddAttributesAreReadBounded()
{
    QFETCH(QString, kind);
    SysfsFixture fixture;
    fixture.addUsbCamera(0, 0x0c45, 0x6366, "USB2.0 Camera");
    fixture.addUsbCamera(1, 0x0c45, 0x6353, "Other", QString(), "1-7");
    const QString name = fixture.root() + "/video0/name";
    QVERIFY(QFile::remove(name));
    if (kind == "fifo") {
        // A FIFO with no writer takes the place of node 0's name file, and the list must still
        // come back with both devices.
        QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
    } else {
        QFile huge(name);
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // Sixteen writes of 1 MiB make a 16 MiB name file, far past the 4096-character bound
        // checked below.
        const QByteArray block(1 << 20, 'x');
        for (int megabyte = 0; megabyte < 16; ++megabyte)
            QCOMPARE(huge.write(block), qint64(block.size()));
    }
    const QVector<VideoDevice> list =
        SysfsVideoDevices(fixture.root(), fixture.nodeFolder()).captureDevices();
    QCOMPARE(list.size(), 2);
    // A sysfs attribute is a page at most; more is not a name.
    QVERIFY(list.first().friendlyName.size() <= 4096);
    int index = -1, vid = 0, pid = 0;
    // Node 0 with the odd name is still found by its ids.
    QCOMPARE(findCameraByVidPid(0x0C45, 0x6366, &index, &vid, &pid), 1);
    QCOMPARE(index, 0);
    // The upper-case pattern finds node 1, whose name is "Other", so the odd node 0 does not stop
    // the search.
    QCOMPARE(DeviceFinder().findDevice("OTHER", ""), 1);
}

void TestDeviceFinder::missingRootFindsNothing()
{
    SysfsFixture fixture;
    // The factory is pointed at a folder that does not exist, and both lookups must report
    // nothing.
    fixture.readFrom(fixture.root() + "/absent");
    QVERIFY(!isCameraPresent(0x0C45, 0x6366));
    QCOMPARE(findFirstKnownCamera(""), -1);
}

void TestDeviceFinder::nameMatchesOnlyWhenNoPathMatched_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("ids");
    QTest::addColumn<int>("expected");
    QTest::newRow("friendly name") << QByteArray("MICROSCOPE") << QByteArray() << 0;
    // Node 0 matches by name and node 5 by path, and 0 wins, so devices are taken in node order
    // rather than by the kind of match.
    QTest::newRow("devices in order, an earlier name first")
        << QByteArray("MICROSCOPE") << QByteArray("VID_0C45&PID_6366") << 0;
    QTest::newRow("path when no name matches")
        << QByteArray("NOTHING") << QByteArray("VID_0C45&PID_6366") << 5;
    // CAMERA names node 5, but the ids belong to node 3, and 3 is returned.
    QTest::newRow("devices in order, an earlier path first")
        << QByteArray("CAMERA") << QByteArray("VID_3333&PID_4444") << 3;
    // Only upper-case patterns match, because names are compared in upper case.
    QTest::newRow("lower-case pattern never matches") << QByteArray("microscope") << QByteArray()
                                                      << -1;
    // Node 3 has an empty name, so HANDHELD can only match its product "Handheld scope".
    QTest::newRow("description when no name") << QByteArray("HANDHELD") << QByteArray() << 3;
    // Empty patterns, which every string contains, must find nothing.
    QTest::newRow("empty patterns") << QByteArray() << QByteArray() << -1;
}

void TestDeviceFinder::nameMatchesOnlyWhenNoPathMatched()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, ids);
    QFETCH(int, expected);
    SysfsFixture fixture;
    fixture.addUsbCamera(0, 0x5555, 0x6666, "Digital Microscope", "Scope", "1-1");
    // Node 3 has an empty name and carries its text only in the product attribute.
    fixture.addUsbCamera(3, 0x3333, 0x4444, "", "Handheld scope", "1-3");
    fixture.addUsbCamera(5, 0x0c45, 0x6366, "Camera", "Camera", "1-5");
    DeviceFinder finder;
    QCOMPARE(finder.findDevice(name.constData(), ids.constData()), expected);
}

void TestDeviceFinder::devicePathCarriesIdsPortAndNode()
{
    SysfsFixture fixture;
    fixture.addUsbCamera(3, 0x0c45, 0x62c0, "USB Camera", "Microscope", "1-1.4");
    fixture.addPlatformNode(5, "vivid");
    DeviceFinder finder;
    // The path pattern carries the upper-case ids, the USB port and the node as VIDEO3.
    QCOMPARE(finder.findDevice("", "VID_0C45&PID_62C0#1-1.4#VIDEO3"), 3);
    // The prefix VID_ already finds node 3 and not the platform node 5.
    QCOMPARE(finder.findDevice("", "VID_"), 3);
    // The platform node is found by its name alone.
    QCOMPARE(finder.findDevice("VIVID", ""), 5);
}

void TestDeviceFinder::byVidPidLeavesOutputsAloneWhenNotFound()
{
    SysfsFixture fixture;
    fixture.addUsbCamera(0, 0x0c45, 0x6366, "Microscope");
    // The outputs are preset to 11, 12 and 13 and must be left unchanged on a miss.
    int index = 11, vid = 12, pid = 13;
    QCOMPARE(findCameraByVidPid(0x0C45, 0x9320, &index, &vid, &pid), 0);
    QCOMPARE(index, 11);
    QCOMPARE(vid, 12);
    QCOMPARE(pid, 13);
}

void TestDeviceFinder::firstKnownCameraFollowsModelOrder()
{
    SysfsFixture fixture;
    // The camera with ids 0603:8612 is at node 0 and the one with 0c45:6353 at node 1. Node 1 is
    // returned, so the order of the known models decides and not the node number.
    fixture.addUsbCamera(0, 0x0603, 0x8612, "late model", QString(), "1-1");
    fixture.addUsbCamera(1, 0x0c45, 0x6353, "early model", QString(), "1-2");
    QCOMPARE(findFirstKnownCamera(""), 1);
    fixture.removeNode(1);
    // Once node 1 is unplugged, the other known model at node 0 is returned.
    QCOMPARE(findFirstKnownCamera(""), 0);
}

void TestDeviceFinder::formatsOfNodeThatCannotBeQueried()
{
    SysfsFixture fixture;
    fixture.addUsbCamera(0, 0x0c45, 0x6366, "Microscope");
    std::vector<std::pair<int, int>> formats;
    // The camera is found by its ids, but dev/video0 is a plain file that answers no format query,
    // so the result is true with an empty list.
    QVERIFY(findCameraWithFormats(0x0C45, 0x6366, &formats));
    QVERIFY(formats.empty());
    QVERIFY(!findCameraWithFormats(0x0C45, 0x9320, &formats));

    VideoDevice absent;
    absent.nodePath = fixture.nodeFolder() + "/video9";
    // No file exists at video9, so listing fails.
    QVERIFY(!listCaptureFormats(absent, &formats));
    VideoDevice notV4l2;
    notV4l2.nodePath = fixture.nodeFolder() + "/video0";
    // video0 opens but is not a V4L2 node, so listing fails and leaves the list empty.
    QVERIFY(!listCaptureFormats(notV4l2, &formats));
    QVERIFY(formats.empty());
}

void TestDeviceFinder::probeChecksDeliveredSize_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("grants");
    QTest::addColumn<int>("throwsFrom");
    QTest::addColumn<bool>("expected");
    QTest::newRow("granted") << 1 << true << true << 0 << true;
    QTest::newRow("only 640x480") << 1 << true << false << 0 << false;
    QTest::newRow("does not open") << 1 << false << true << 0 << false;
    // Nothing is plugged at index 2.
    QTest::newRow("nothing at index") << 2 << true << true << 0 << false;
    QTest::newRow("index -1") << -1 << true << true << 0 << false;
    QTest::newRow("open throws") << 1 << true << true << int(CameraScript::Open) << false;
    QTest::newRow("set throws") << 1 << true << true << int(CameraScript::Set) << false;
    QTest::newRow("read throws") << 1 << true << true << int(CameraScript::Read) << false;
}

void TestDeviceFinder::probeChecksDeliveredSize()
{
    QFETCH(int, index);
    QFETCH(bool, opens);
    QFETCH(bool, grants);
    QFETCH(int, throwsFrom);
    QFETCH(bool, expected);
    installScriptedCameras();
    CameraScript script;
    script.opens = opens;
    script.throwsFrom = throwsFrom;
    script.frameIntervalMs = 0;
    // Only rows that grant list 1280x1024 among the sizes the scripted camera delivers.
    if (grants)
        script.sizes = {QSize(1280, 1024)};
    auto device = CameraBench::instance().plug(1, script);
    CameraBench::instance().plug(-1, script);
    QCOMPARE(probeCameraSize(index, 1280, 1024), expected);
    if (index == -1)
        QCOMPARE(CameraBench::instance().device(-1)->openCount(), 0);
    removeScriptedCameras();
}

QTEST_GUILESS_MAIN(TestDeviceFinder)
#include "tst_devicefinder.moc"
