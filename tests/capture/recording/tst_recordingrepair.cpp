/*
 * Tests RecordingRepair on AVI files the writer left cut short, and on files it must leave alone.
 * initTestCase makes the recordings once: a recording killed after its last frame, the same
 * recording finished, and a two-part recording whose second half is cut. shaped() turns these into
 * each damaged or foreign shape, together with the packets a repair should keep. shapes() checks
 * the outcome and that no other file is left in the folder; for repaired files it also checks the
 * frame numbers two readers decode, the frame rate and the writer's packets.
 * failedRepairKeepsTheOriginal() checks that a full disk or a cancel leaves the cut file
 * unchanged.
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

// The kinds of file a repair is tried on, each built by shaped() from the recordings.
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

// Frames in the whole recording; each half of the two-part recording holds half of them.
constexpr int frames = 10;
// The repair runs on a file of this name, and shapes() checks it is the only file left afterwards.
const QString videoName = QStringLiteral("221214143012345.avi");

// For example, numbered(0, 10) gives 0 to 9.
QVector<int> numbered(int first, int count)
{
    QVector<int> numbers(count);
    std::iota(numbers.begin(), numbers.end(), first);
    return numbers;
}

// The writer's files, made once: a recording cut after its last frame with
// the packets of the same frames finished, and the two halves of a longer
// one, the first finished and the second cut.
struct Recordings
{
    QByteArray cut;
    QByteArray finished;
    QVector<QByteArray> finishedPackets;
    QByteArray firstHalf;
    QByteArray secondHalfCut;
    QVector<QByteArray> halvesPackets;
};

Recordings record(const QTemporaryDir &dir)
{
    Recordings made;
    const QString whole = dir.filePath("whole.avi");
    const QString first = dir.filePath("first.avi");
    const QString second = dir.filePath("second.avi");
    made.cut = killedWhileRecording(whole, 0, frames);
    made.finished = readFile(whole);
    made.finishedPackets = packets(whole);
    killedWhileRecording(first, 0, frames / 2);
    made.firstHalf = readFile(first);
    // The second half starts its numbering at frames / 2, which is 5, so its frames follow on from
    // the first half's.
    made.secondHalfCut = killedWhileRecording(second, frames / 2, frames / 2);
    // Packets of both halves in order: the frames a repaired two-part file should hold.
    made.halvesPackets = packets(first) + packets(second);
    return made;
}

// A file of the shape, and the packets it holds whole.
QPair<QByteArray, QVector<QByteArray>> shaped(Shape shape, const Recordings &made)
{
    switch (shape) {
    case CutBetweenChunks:
        return {made.cut, made.finishedPackets};
    case CutInsideAChunk:
        // Dropping the last 100 bytes cuts into the last frame's chunk, so the rows expect one
        // frame fewer.
        return {made.cut.chopped(100), made.finishedPackets};
    case CutInsideTheHeader:
        // Half the header leaves no frame to save, so no packets are expected.
        return {made.cut.left(headerBytes(made.cut) / 2), {}};
    case CutBeforeTheFirstFrame:
        return {made.cut.left(headerBytes(made.cut)), {}};
    case Finished:
        return {made.finished, {}};
    case NoAvi:
        return {"frames of a specimen\n", {}};
    case OpenRiffOfAnotherKind:
        // A RIFF that is not an AVI, with all ones in its size field and 40 bytes after its
        // header.
        return {QByteArray("RIFF\xff\xff\xff\xffWAVEfmt ", 16) + QByteArray(40, '\1'), {}};
    case CutInTheSecondRiff:
        // The two halves joined with the second RIFF left open, then cut 100 bytes short, which
        // loses the last frame.
        return {withOpenSecondRiff(made.firstHalf, made.secondHalfCut).chopped(100), made.halvesPackets};
    }
    return {};
}

QStringList filesIn(const QString &folder)
{
    // Hidden files are listed too, so a leftover file the repair made beside the video would be
    // seen.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

class TestRecordingRepair : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void shapes_data();
    void shapes();
    void failedRepairKeepsTheOriginal_data();
    void failedRepairKeepsTheOriginal();

private:
    // The recordings are made once in initTestCase, stay in this folder and are shared by every
    // test.
    QTemporaryDir scratch;
    Recordings made;
};

void TestRecordingRepair::initTestCase()
{
    made = record(scratch);
    QVERIFY(!made.cut.isEmpty() && !made.secondHalfCut.isEmpty());
}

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
    const auto [bytes, wholePackets] = shaped(Shape(shape), made);
    QTemporaryDir dir;
    const QString videos = dir.filePath("videos");
    const QString path = videos + "/" + videoName;
    writeFile(path, bytes);

    RecordingRepair repair(path);
    QCOMPARE(int(repair.run()), outcome);
    // Whatever the outcome, the folder must hold only the video.
    QCOMPARE(filesIn(videos), QStringList{videoName});
    if (outcome != RecordingRepair::Repaired) {
        // A file that was not repaired stays byte for byte as it was written.
        QCOMPARE(readFile(path), bytes);
        return;
    }
    QCOMPARE(repair.framesKept(), numbers.size());
    // Both readers must decode exactly the kept frames, by the numbers drawn into them.
    QCOMPARE(numbersByOpenCv(path), numbers);
    QCOMPARE(numbersByFfmpeg(path), numbers);
    QCOMPARE(readAvi(path).fps, fps);
    // The kept frames must be the writer's own packets, in order.
    QCOMPARE(packets(path), wholePackets.mid(0, numbers.size()));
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
    const QByteArray &cut = made.cut;
    QTemporaryDir dir;
    const QString videos = dir.filePath("videos");
    const QString path = videos + "/" + videoName;
    writeFile(path, cut);

    RecordingRepair repair(path);
    if (diskFull) {
        // The size limit holds only while this object lives, and at half the cut file's size it
        // makes the repair's writing fail.
        const FileSizeLimit limit(cut.size() / 2);
        QCOMPARE(int(repair.run()), int(RecordingRepair::Failed));
        QVERIFY2(!repair.error().isEmpty(), "a reason");
    } else {
        // A cancel check that always answers true.
        QCOMPARE(int(repair.run([] { return true; })), int(RecordingRepair::Cancelled));
    }
    // Either way the cut file must be unchanged and alone in its folder.
    QCOMPARE(readFile(path), cut);
    QCOMPARE(filesIn(videos), QStringList{videoName});
}

QTEST_MAIN(TestRecordingRepair)
#include "tst_recordingrepair.moc"
