/*
 * Checks the status text shown while recording: the time and size account, the low-room warning,
 * the camera-lost notice and the end reason. The status reads the file's size by itself over time,
 * so the tests poll with the QTRY macros. init gives each test function a new status and a new
 * temporary folder, so no state carries over between them.
 */
#include "recordingstatus.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString cameraLostText =
    QStringLiteral("Waiting for the camera: the recording continues when it is back.");
const QString roomText = QStringLiteral("Less than a minute of room left on the video folder's disk.");

// The expected size in the form the status must print: one decimal in SI units under the default
// locale, so 1500 bytes reads as 1.5 kB in an English locale.
QString sizeText(qint64 bytes)
{
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

} // namespace

class TestRecordingStatus : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void timeAndSize();
    void roomLeft_data();
    void roomLeft();
    void cameraLost();
    void endReason();

private:
    std::unique_ptr<QTemporaryDir> folder;
    QString path;
    std::unique_ptr<RecordingStatus> status;
};

void TestRecordingStatus::init()
{
    folder = std::make_unique<QTemporaryDir>();
    path = folder->filePath("recording.avi");
    status = std::make_unique<RecordingStatus>();
}

void TestRecordingStatus::cleanup()
{
    // The status goes first, while the folder holding the file it was given still exists.
    status.reset();
    folder.reset();
}

// The file as the engine writes it: the account follows its size.
void TestRecordingStatus::timeAndSize()
{
    QVERIFY(status->text().isEmpty());
    status->recordingStarted(path);
    QVERIFY(QRegularExpression("^Recording: \\d\\d:\\d\\d, ").match(status->text()).hasMatch());
    // No file exists at the path yet, and its size reads as zero.
    QVERIFY(status->text().endsWith(", " + sizeText(0)));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(QByteArray(1500, 'x')), qint64(1500));
    file.flush();
    // Polled, because the status sees the growth only later; the flush puts the 1500 bytes on
    // disk, where the size can be read.
    QTRY_VERIFY(status->text().endsWith(", " + sizeText(1500)));
    QVERIFY2(QRegularExpression("^Recording: \\d\\d:\\d\\d, ").match(status->text()).hasMatch(),
             qPrintable(status->text()));
    status->recordingEnded();
    QCOMPARE(status->text(), QString());
}

void TestRecordingStatus::roomLeft_data()
{
    // How much the file grows at once, against the room on its disk: the
    // time it took sets the rate, and the factors leave that time wide.
    QTest::addColumn<double>("growth");
    QTest::addColumn<bool>("warned");
    QTest::newRow("the whole room and more in a moment") << 2.0 << true;
    QTest::newRow("a thousandth of the room in a moment") << 0.001 << false;
}

// Grown as a sparse file, so that its size says a rate no disk writes.
void TestRecordingStatus::roomLeft()
{
    QFETCH(double, growth);
    QFETCH(bool, warned);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    status->recordingStarted(path);
    const qint64 room = QStorageInfo(folder->path()).bytesAvailable();
    QVERIFY(room > 0);
    // The rate comes from the size reached in the short time since the start. With 10 GB free,
    // growth 2.0 gives 20 GB and a warning, and 0.001 gives 10 MB and none.
    const qint64 size = qint64(room * growth);
    QVERIFY(file.resize(size));
    // The test waits for the new size to be reported, so the warning is judged after the growth
    // was seen.
    QTRY_VERIFY(status->text().contains(", " + sizeText(size)));
    QCOMPARE(status->text().endsWith(roomText), warned);
}

void TestRecordingStatus::cameraLost()
{
    status->setCameraLost(true);
    // The lost camera is remembered but shows only once a recording runs.
    QVERIFY(status->text().isEmpty());
    status->recordingStarted(path);
    QVERIFY2(status->text().endsWith(cameraLostText), qPrintable(status->text()));
    status->setCameraLost(false);
    QVERIFY(!status->text().contains(cameraLostText));
    status->setCameraLost(true);
    QVERIFY(status->text().endsWith(cameraLostText));
    status->recordingEnded();
    QCOMPARE(status->text(), QString());
}

// Said for a while after the end it belongs to, and not at the next.
void TestRecordingStatus::endReason()
{
    const QString reason = "The recording ended: the picture size changed.";
    status->recordingStarted(path);
    status->setEndReason(reason);
    QVERIFY(status->text().startsWith("Recording: "));
    status->recordingEnded();
    // At the end, the reason takes the place of the recording text, and it clears by itself within
    // twenty seconds.
    QCOMPARE(status->text(), reason);
    QTRY_COMPARE_WITH_TIMEOUT(status->text(), QString(), 20000);

    status->recordingStarted(path);
    status->recordingEnded();
    // An end with no new reason shows nothing: the old reason is not shown again.
    QCOMPARE(status->text(), QString());
}

QTEST_MAIN(TestRecordingStatus)
#include "tst_recordingstatus.moc"
