/*
 * Tests RecordingRepair on recordings in several damaged and undamaged shapes. make builds each
 * shape's bytes from a recording killed while writing, along with the packets that a finished
 * write of the same frames produced. shapes writes those bytes into a videos folder, runs the
 * repair and checks the outcome and that only the video is left in the folder. For a repaired file
 * it also checks the kept frame numbers from both readers, the frame rate and the packet bytes.
 * failedRepairKeepsTheOriginal checks that a repair stopped by a file size limit or by cancelling
 * leaves the file exactly as it was.
 */
#include "cutrecordings.h"
#include "enginerig.h"
#include "filesizelimit.h"
#include "recordingrepair.h"
#include "testfiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <numeric>

using namespace CutRecordings;

namespace {

// Each shape is a kind of input for the repair; the data rows pair each one with its expected
// outcome.
enum Shape {
    CutBetweenChunks,
    CutInsideAChunk,
    CutInsideTheHeader,
    CutBeforeTheFirstFrame,
    Finished,
    NoAvi,
    OpenRiffOfAnotherKind,
    CutInTheSecondRiff,
};

// In CutInTheSecondRiff, half of these frames go into each RIFF.
constexpr int frames = 10;
const QString videoName = QStringLiteral("221214143012345.avi");

// Gives count numbers counting up from first, so numbered(0, 3) is 0, 1, 2; a count of zero gives
// an empty vector.
QVector<int> numbered(int first, int count)
{
    QVector<int> numbers(count);
    std::iota(numbers.begin(), numbers.end(), first);
    return numbers;
}

// A file of the shape, and the packets of the same frames in the finished
// file the writer made of them.
struct Made
{
    QByteArray bytes;
    QVector<QByteArray> finishedPackets;
};

Made make(Shape shape, const QTemporaryDir &dir)
{
    const QString scratch = dir.filePath("scratch.avi");
    const QString second = dir.filePath("second.avi");
    switch (shape) {
    case NoAvi:
        return {"frames of a specimen\n", {}};
    case OpenRiffOfAnotherKind:
        // The explicit length of 16 keeps the whole literal, and 40 filler bytes follow it.
        return {QByteArray("RIFF\xff\xff\xff\xffWAVEfmt ", 16) + QByteArray(40, '\1'), {}};
    case CutInTheSecondRiff: {
        killedWhileRecording(scratch, 0, frames / 2);
        const QByteArray cut = killedWhileRecording(second, frames / 2, frames / 2);
        // The first recording is joined to the cut second one as an open second RIFF. Chopping 100
        // bytes breaks its last chunk, so the test expects frames 0 to 8.
        return {withOpenSecondRiff(readFile(scratch), cut).chopped(100),
                packets(scratch) + packets(second)};
    }
    default:
        break;
    }
    const QByteArray cut = killedWhileRecording(scratch, 0, frames);
    // Used as is, the killed recording ends on a chunk boundary.
    const Made finished{cut, packets(scratch)};
    switch (shape) {
    case CutBetweenChunks:
        return finished;
    case CutInsideAChunk:
        return {cut.chopped(100), finished.finishedPackets};
    case CutInsideTheHeader:
        // Half of the header bytes, so no frame survives.
        return {cut.left(headerBytes(cut) / 2), {}};
    case CutBeforeTheFirstFrame:
        // The header alone, ending just before the first frame.
        return {cut.left(headerBytes(cut)), {}};
    default:
        // Finished: the scratch file holds the finished write.
        return {readFile(scratch), {}};
    }
}

QStringList filesIn(const QString &folder)
{
    // Hidden files are listed too, so a leftover temporary file beside the video fails the check.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

class TestRecordingRepair : public QObject
{
    Q_OBJECT

private slots:
    void shapes_data();
    void shapes();
    void failedRepairKeepsTheOriginal_data();
    void failedRepairKeepsTheOriginal();
};

void TestRecordingRepair::shapes_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QVector<int>>("numbers");
    QTest::newRow("cut between chunks") << int(CutBetweenChunks) << int(RecordingRepair::Repaired)
                                        << numbered(0, frames);
    QTest::newRow("cut inside a chunk: it is dropped")
        << int(CutInsideAChunk) << int(RecordingRepair::Repaired) << numbered(0, frames - 1);
    QTest::newRow("OpenDML, cut in its second RIFF")
        << int(CutInTheSecondRiff) << int(RecordingRepair::Repaired) << numbered(0, frames - 1);
    QTest::newRow("cut inside the header") << int(CutInsideTheHeader)
                                           << int(RecordingRepair::NothingToSave) << QVector<int>();
    QTest::newRow("cut before the first frame")
        << int(CutBeforeTheFirstFrame) << int(RecordingRepair::NothingToSave) << QVector<int>();
    QTest::newRow("finished") << int(Finished) << int(RecordingRepair::Untouched) << QVector<int>();
    QTest::newRow("no AVI") << int(NoAvi) << int(RecordingRepair::Untouched) << QVector<int>();
    QTest::newRow("an open RIFF of another kind")
        << int(OpenRiffOfAnotherKind) << int(RecordingRepair::Untouched) << QVector<int>();
}

// Finished: every whole frame, in every reader, the writer's bytes; left
// alone: byte for byte as it was, nothing beside it.
void TestRecordingRepair::shapes()
{
    QFETCH(int, shape);
    QFETCH(int, outcome);
    QFETCH(QVector<int>, numbers);
    QTemporaryDir dir;
    const Made made = make(Shape(shape), dir);
    // An empty shape would make every later comparison meaningless.
    QVERIFY(!made.bytes.isEmpty());
    const QString videos = dir.filePath("videos");
    const QString path = videos + "/" + videoName;
    writeFile(path, made.bytes);

    RecordingRepair repair(path);
    QCOMPARE(int(repair.run()), outcome);
    QCOMPARE(filesIn(videos), QStringList{videoName});
    if (outcome != RecordingRepair::Repaired) {
        QCOMPARE(readFile(path), made.bytes);
        return;
    }
    QCOMPARE(repair.framesKept(), numbers.size());
    QCOMPARE(numbersByOpenCv(path), numbers);
    QCOMPARE(numbersByFfmpeg(path), numbers);
    QCOMPARE(readAvi(path).fps, fps);
    // Only the kept frames are compared, because a frame that was cut is dropped.
    QCOMPARE(packets(path), made.finishedPackets.mid(0, numbers.size()));
}

void TestRecordingRepair::failedRepairKeepsTheOriginal_data()
{
    QTest::addColumn<bool>("diskFull");
    QTest::newRow("the disk fills up") << true;
    QTest::newRow("the program closes meanwhile") << false;
}

void TestRecordingRepair::failedRepairKeepsTheOriginal()
{
    QFETCH(bool, diskFull);
    QTemporaryDir dir;
    const QByteArray cut = killedWhileRecording(dir.filePath("scratch.avi"), 0, frames);
    const QString videos = dir.filePath("videos");
    const QString path = videos + "/" + videoName;
    writeFile(path, cut);

    RecordingRepair repair(path);
    if (diskFull) {
        // While this limit is in scope, writing the repaired copy runs out of room halfway.
        const FileSizeLimit limit(cut.size() / 2);
        QCOMPARE(int(repair.run()), int(RecordingRepair::Failed));
        QVERIFY2(!repair.error().isEmpty(), "a reason");
    } else {
        // The callback always returns true, and the test expects the repair to end as Cancelled.
        QCOMPARE(int(repair.run([] { return true; })), int(RecordingRepair::Cancelled));
    }
    QCOMPARE(readFile(path), cut);
    QCOMPARE(filesIn(videos), QStringList{videoName});
}

QTEST_MAIN(TestRecordingRepair)
#include "tst_recordingrepair.moc"
