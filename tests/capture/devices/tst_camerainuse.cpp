#include "camerainuse.h"
#include "sysfsfixture.h"

#include <QFile>
#include <QtTest>

// The device node's own answer. No node here can be streamed from, so
// every answer is no: a camera that does not open for another reason is
// never said to be in use.
class TestCameraInUse : public QObject
{
    Q_OBJECT

private slots:
    void nodesThatAreNotInUse_data();
    void nodesThatAreNotInUse();
};

void TestCameraInUse::nodesThatAreNotInUse_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("nodeRemoved");
    QTest::newRow("a node that answers no V4L2 request") << 0 << false;
    QTest::newRow("a node that cannot be opened") << 0 << true;
    QTest::newRow("no device at the index") << 3 << false;
}

void TestCameraInUse::nodesThatAreNotInUse()
{
    QFETCH(int, index);
    QFETCH(bool, nodeRemoved);
    SysfsFixture devices;
    QVERIFY(devices.isValid());
    devices.addUsbCamera(0, 0x0C45, 0x6366, QStringLiteral("USB Microscope"));
    if (nodeRemoved)
        QVERIFY(QFile::remove(devices.nodeFolder() + QStringLiteral("/video0")));
    QVERIFY(!isCameraInUse(index));
}

QTEST_GUILESS_MAIN(TestCameraInUse)
#include "tst_camerainuse.moc"
