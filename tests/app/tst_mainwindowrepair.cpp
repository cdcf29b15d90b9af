/*
 * Tests how a video recording cut off in the video folder is repaired when the main window is
 * created. initTestCase builds one recording that is cut after its tenth frame. Each test writes a
 * cut copy of a recording, and can also write a saved video list naming it, then creates a
 * MainWindowRig and waits for the QThread named RecordingRepair under the window to finish. The
 * checks read back the list the window builds, the file's bytes, and the frame numbers that OpenCV
 * and FFmpeg find in the repaired file. closedWhileRepairing also closes the window during a
 * repair, reads the list file written on close, and then starts again.
 */
#include "cutrecordings.h"
#include "homeguard.h"
#include "mainwindow.h"
#include "mainwindowrig.h"
#include "photorecord.h"
#include "photoview.h"
#include "testfiles.h"

#include <QDataStream>
#include <QImage>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using namespace CutRecordings;

namespace {

QString listFile()
{
    // The saved video list that writeList writes and closedWhileRepairing reads back.
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + "/VideolistView.db";
}

// The video list as an earlier run left it.
void writeList(const QStringList &paths)
{
    // The layout is a qint32 count followed by one PhotoRecord per path; closedWhileRepairing
    // reads it in that same order.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint32(paths.size());
    for (const QString &path : paths)
        out << PhotoRecord(path);
    writeFile(listFile(), bytes);
}

} // namespace

// The program started over a video folder in which a recording was cut off
// by a crash, with the picture the window saved beside it at its start.
class TestMainWindowRepair : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cutRecordingAtTheNextStart_data();
    void cutRecordingAtTheNextStart();
    void closedWhileRepairing();

private:
    QTemporaryDir scratch;
    // Cut after its tenth frame.
    QByteArray whole;
};

void TestMainWindowRepair::initTestCase()
{
    requireTemporaryHome();
    // Fails the whole test case early if the recording could not be made.
    whole = killedWhileRecording(scratch.filePath("whole.avi"), 0, 10);
    QVERIFY(!whole.isEmpty());
}

void TestMainWindowRepair::cutRecordingAtTheNextStart_data()
{
    QTest::addColumn<bool>("beforeFirstFrame");
    QTest::addColumn<bool>("listedAlready");
    QTest::addColumn<QVector<int>>("numbers");
    // Ten frames are numbered 0 to 9. Cutting 100 bytes damages frame 9, so the repaired file
    // should hold only 0 to 8.
    const QVector<int> allButTheLast = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    QTest::newRow("cut inside its last frame") << false << false << allButTheLast;
    QTest::newRow("listed already, when its writer failed") << false << true << allButTheLast;
    // Keeps only the header, with no frames, and expects the file untouched and no list entry.
    QTest::newRow("cut before its first frame: left, not listed") << true << false << QVector<int>();
}

void TestMainWindowRepair::cutRecordingAtTheNextStart()
{
    QFETCH(bool, beforeFirstFrame);
    QFETCH(bool, listedAlready);
    QFETCH(QVector<int>, numbers);
    MainWindowRig rig;
    // The .avi and the .jpg share this base name, so the picture counts as the one saved beside
    // the recording.
    const QString base = rig.videoDir() + "/221214143012345";
    const QString path = base + ".avi";
    const QByteArray cut = beforeFirstFrame ? whole.left(headerBytes(whole)) : whole.chopped(100);
    writeFile(path, cut);
    QVERIFY(QImage(320, 240, QImage::Format_RGB32).save(base + ".jpg"));
    writeList(listedAlready ? QStringList{path} : QStringList());

    PhotoView *videos = rig.list("VideolistView");
    const auto *repairs = rig.window()->findChild<QThread *>("RecordingRepair");
    QVERIFY(repairs);
    // The repair can be slow, so this waits up to two minutes.
    QTRY_VERIFY_WITH_TIMEOUT(repairs->isFinished(), 120000);
    // Lets events queued while the thread ran be handled before the list is read.
    QCoreApplication::processEvents();
    if (numbers.isEmpty()) {
        QCOMPARE(videos->records.size(), 0);
        QCOMPARE(readFile(path), cut);
        return;
    }
    QCOMPARE(videos->records.size(), 1);
    QCOMPARE(videos->records.first()->filePath, path);
    // A listed recording gets the picture beside it as its icon.
    QVERIFY(!static_cast<QStandardItemModel *>(videos->model())->item(0)->icon().isNull());
    // Both decoders must agree on exactly which frames survived.
    QCOMPARE(numbersByOpenCv(path), numbers);
    QCOMPARE(numbersByFfmpeg(path), numbers);
}

// The close waits for the copy under way to give up or be done; a video it
// finished is listed, one it gave up on is finished at the next start.
void TestMainWindowRepair::closedWhileRepairing()
{
    // A 300-frame recording makes a repair long enough that the close below can fall while it is
    // running.
    const QByteArray cut = killedWhileRecording(scratch.filePath("long.avi"), 0, 300).chopped(100);
    QVERIFY(!cut.isEmpty());
    MainWindowRig rig;
    const QString path = rig.videoDir() + "/221214143012346.avi";
    writeFile(path, cut);
    writeList({});
    const auto *repairs = rig.window()->findChild<QThread *>("RecordingRepair");
    QVERIFY(repairs);
    QVERIFY(rig.window()->close());
    // close() returns only after the repair thread has stopped, whether it finished or gave up.
    QVERIFY(repairs->isFinished());
    // Either outcome is accepted; whether the bytes changed tells which one happened, and the list
    // file must agree with it.
    const bool repaired = readFile(path) != cut;
    QDataStream in(readFile(listFile()));
    qint32 count = -1;
    in >> count;
    QCOMPARE(count, repaired ? 1 : 0);
    if (repaired) {
        PhotoRecord listed;
        in >> listed;
        QCOMPARE(listed.filePath, path);
    }
    rig.destroyWindow();

    PhotoView *videos = rig.list("VideolistView");
    // At the next start there may be no repair thread at all, if the file was already finished.
    if (const auto *again = rig.window()->findChild<QThread *>("RecordingRepair"))
        QTRY_VERIFY_WITH_TIMEOUT(again->isFinished(), 120000);
    QCoreApplication::processEvents();
    QCOMPARE(videos->records.size(), 1);
    QCOMPARE(videos->records.first()->filePath, path);
    // Of the 300 frames, the one cut into is lost, leaving 299, just as 10 frames become 9 above.
    QCOMPARE(numbersByFfmpeg(path).size(), 299);
}

QTEST_MAIN(TestMainWindowRepair)
#include "tst_mainwindowrepair.moc"
