#include "capturethread.h"
#include "controller.h"
#include "debuglog.h"
#include "enginerig.h"
#include "filesizelimit.h"
#include "jpegframe.h"
#include "latestframe.h"
#include "processingthread.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <unistd.h>

namespace {

constexpr int stampRows = 25;

CameraScript smallCamera()
{
    CameraScript script;
    script.defaultSize = QSize(160, 120);
    script.sizes = {QSize(320, 240)};
    return script;
}

// The camera's picture as OpenCV's own back end decoded it.
QImage expectedImage(const QSize &size, int number)
{
    cv::Mat rgb;
    cv::cvtColor(cv::imdecode(scriptedJpeg(size, number, CameraScript::Smooth), cv::IMREAD_COLOR),
                 rgb, cv::COLOR_BGR2RGB);
    return QImage(rgb.data, rgb.cols, rgb.rows, static_cast<int>(rgb.step),
                  QImage::Format_RGB888)
        .copy();
}

// Pixels of the red stamp in the top rows: exact in a shown frame, roughly
// red after the Motion-JPEG round trip. The camera's picture has none.
int stampPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < std::min(stampRows, image.height()); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) == 255 && qGreen(p) == 0 && qBlue(p) == 0)
                ++count;
        }
    }
    return count;
}

int stampPixels(const cv::Mat &bgr)
{
    int count = 0;
    for (int y = 0; y < std::min(stampRows, bgr.rows); ++y) {
        for (int x = 0; x < bgr.cols; ++x) {
            const cv::Vec3b p = bgr.at<cv::Vec3b>(y, x);
            if (p[2] > 170 && p[1] < 100 && p[0] < 100)
                ++count;
        }
    }
    return count;
}

bool belowStampUnchanged(const QImage &image)
{
    const QImage expected = expectedImage(image.size(), frameNumber(image));
    const int top = stampRows + 1;
    return image.copy(0, top, image.width(), image.height() - top)
           == expected.copy(0, top, image.width(), image.height() - top);
}

// Frames shown from index `from` on were all processed after the caller's
// last change, since a change takes the lock the loop emits under.
int settledIndex(EngineRig &rig)
{
    QCoreApplication::sendPostedEvents();
    return rig.frames.size();
}

constexpr int mjpg = 0x47504A4D;

// Taken at the rate of a file recorded `width` wide, so that each frame has
// a place of its own, however long the turns take.
FrameTiming atFileRate(int number, int width)
{
    FrameTiming timing;
    timing.cameraMsecs = recordingRateStamp(number, width);
    return timing;
}

QByteArray jpegBytes(const QSize &size, int number, bool huffmanTables = true)
{
    const cv::Mat row = scriptedJpeg(size, number, CameraScript::Smooth, huffmanTables);
    return QByteArray(reinterpret_cast<const char *>(row.ptr()), int(row.total()));
}

QByteArray completedJpeg(const QByteArray &bytes)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const JpegFrameLayout layout = jpegFrameLayout(data, size_t(bytes.size()));
    QByteArray out(int(layout.completeLength()), '\0');
    copyCompleteJpeg(data, layout, reinterpret_cast<unsigned char *>(out.data()));
    return out;
}

// The names the process's threads carry.
QStringList threadNames()
{
    QStringList names;
    QDirIterator tasks(QStringLiteral("/proc/self/task"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (tasks.hasNext()) {
        QFile comm(tasks.next() + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly))
            names.append(QString::fromLocal8Bit(comm.readAll()).trimmed());
    }
    return names;
}

// The loop's turns, run here one by one without the thread.
class Turns : public ProcessingThread
{
public:
    Turns()
        : ProcessingThread(nullptr, 0, 0)
    {
    }
    using ProcessingThread::processFrame;
};

// What the process writes to its standard error while it lives, as the
// libraries under OpenCV write their complaints there directly.
class ErrorOutput
{
public:
    ErrorOutput()
        : saved(::dup(STDERR_FILENO))
    {
        std::fflush(stderr);
        if (file.open())
            ::dup2(file.handle(), STDERR_FILENO);
    }
    ~ErrorOutput() { restore(); }

    QStringList lines()
    {
        restore();
        file.seek(0);
        return QString::fromLocal8Bit(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

private:
    void restore()
    {
        if (saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
        saved = -1;
    }

    QTemporaryFile file;
    int saved;
};

} // namespace

class TestProcessingThread : public QObject
{
    Q_OBJECT

private slots:
    void framesFlowInOrderAsRgb();
    void dateTimeStamp();
    void recordingFrameRate_data();
    void recordingFrameRate();
    void frameRateChangesOncePerBlock();
    void frameRateOfTheTimeFramesTook();
    void frameRateOfTheCameraTimes_data();
    void frameRateOfTheCameraTimes();
    void stopWritesExactlyOneMoreFrame();
    void fileLastsAsLongAsTheRecording();
    void secondStartClosesFirstFile();
    void writerThatDoesNotOpen_data();
    void writerThatDoesNotOpen();
    void recordingThatCannotBeWritten_data();
    void recordingThatCannotBeWritten();
    void fileThatLeavesItsPath_data();
    void fileThatLeavesItsPath();
    void fileOpensAtTheSizeOfItsFirstFrame();
    void frameOfAnotherSizeEndsFile_data();
    void frameOfAnotherSizeEndsFile();
    void replugAtTheSameSizeKeepsTheFile();
    void oddFrames_data();
    void oddFrames();
    void finishRecordingReportsTheEnd();
    void stopWhileCameraIsSilent();
    void recordsTheCamerasOwnPictures_data();
    void recordsTheCamerasOwnPictures();
    void framesThatDoNotDecodeKeepTheirPlace();
    void liveViewTakesWhatItCan();
    void threadsHaveNamesOfTheirOwn();
};

void TestProcessingThread::framesFlowInOrderAsRgb()
{
    EngineRig rig(smallCamera());
    rig.start();
    QTRY_VERIFY_WITH_TIMEOUT(rig.frames.size() >= 8, 10000);
    for (int i = 0; i < 8; ++i) {
        const QImage &image = rig.frames.at(i);
        QCOMPARE(image.format(), QImage::Format_RGB888);
        QCOMPARE(image.size(), QSize(160, 120));
        QCOMPARE(frameNumber(image), i);
        QVERIFY(image == expectedImage(image.size(), i));
    }
}

void TestProcessingThread::dateTimeStamp()
{
    EngineRig rig(smallCamera());
    QTemporaryDir dir;
    const QString name = dir.filePath("stamped.avi");
    rig.start();
    QTRY_VERIFY_WITH_TIMEOUT(rig.frames.size() >= 2, 10000);
    QCOMPARE(stampPixels(rig.frames.first()), 0);

    ProcessingFlags flags;
    flags.dateTimeOn = true;
    rig.processing()->updateProcessingFlags(flags);
    const int stampedFrom = settledIndex(rig);
    rig.processing()->startAvi(name);
    QTRY_VERIFY_WITH_TIMEOUT(rig.frames.size() >= stampedFrom + 3, 10000);

    rig.processing()->updateProcessingFlags(ProcessingFlags());
    const int plainFrom = settledIndex(rig);
    QTRY_VERIFY_WITH_TIMEOUT(rig.frames.size() >= plainFrom + 3, 10000);
    rig.processing()->stopAvi();
    QTRY_COMPARE_WITH_TIMEOUT(rig.statuses.size(), 2, 10000);
    const int end = settledIndex(rig);

    for (int i = stampedFrom; i < plainFrom; ++i) {
        QVERIFY2(stampPixels(rig.frames.at(i)) > 30, qPrintable(QString::number(i)));
        QVERIFY(belowStampUnchanged(rig.frames.at(i)));
    }
    for (int i = plainFrom; i < end; ++i)
        QVERIFY(rig.frames.at(i) == expectedImage(QSize(160, 120), frameNumber(rig.frames.at(i))));

    const AviContents avi = readAvi(name);
    QVERIFY(avi.frameCount >= 4);
    QVERIFY(stampPixels(avi.firstFrames.first()) > 20);
    QVERIFY(stampPixels(avi.lastFrame) < 5);
}

void TestProcessingThread::recordingFrameRate_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("beforeFirstBlock");
    QTest::addColumn<double>("expected");
    QTest::newRow("640 wide, before the first block") << QSize(640, 480) << true << 30.0;
    QTest::newRow("1280 wide, before the first block") << QSize(1280, 1024) << true << 15.0;
    QTest::newRow("measured") << QSize(160, 120) << false << 0.0;
}

void TestProcessingThread::recordingFrameRate()
{
    QFETCH(QSize, size);
    QFETCH(bool, beforeFirstBlock);
    QFETCH(double, expected);
    CameraScript script;
    script.defaultSize = size;
    // Without the camera's times the rate is the loop's own pace.
    script.stampIntervalMs = 0;
    EngineRig rig(script);
    QTemporaryDir dir;
    const QString name = dir.filePath("rate.avi");
    int measuredBefore = 0;
    int measuredAfter = 0;
    if (beforeFirstBlock) {
        QCOMPARE(rig.processing()->averageFps(), 0);
        rig.processing()->startAvi(name);
        rig.start();
    } else {
        rig.start();
        QTRY_VERIFY_WITH_TIMEOUT(rig.processing()->averageFps() > 0, 20000);
        measuredBefore = rig.processing()->averageFps();
        rig.processing()->startAvi(name);
        measuredAfter = rig.processing()->averageFps();
    }
    QTRY_VERIFY_WITH_TIMEOUT(rig.frames.size() >= 2, 20000);
    rig.processing()->stopAvi();
    QTRY_COMPARE_WITH_TIMEOUT(rig.statuses.size(), 2, 20000);
    rig.stop();

    const AviContents avi = readAvi(name);
    QVERIFY(avi.opened);
    QCOMPARE(avi.size, size);
    if (beforeFirstBlock) {
        QCOMPARE(avi.fps, expected);
    } else {
        QVERIFY2(avi.fps == measuredBefore || avi.fps == measuredAfter,
                 qPrintable(QString("%1 %2 %3").arg(avi.fps).arg(measuredBefore).arg(measuredAfter)));
        // Every turn pauses 30 ms.
        QVERIFY(avi.fps >= 1 && avi.fps <= 34);
    }
}

// A block of 16 samples, not a sliding window: a change of pace shows only
// when the block that holds it is complete.
void TestProcessingThread::frameRateChangesOncePerBlock()
{
    Turns turns;
    const cv::Mat frame = scriptedFrame(QSize(160, 120), 0);
    QVector<int> measured;
    // The first turn starts the clock; 16 more make a block.
    for (int turn = 0; turn <= 32; ++turn) {
        QThread::msleep(turn <= 16 ? 5 : 100);
        turns.processFrame(frame);
        measured.append(turns.averageFps());
    }
    for (int turn = 0; turn < 16; ++turn)
        QCOMPARE(measured.at(turn), 0);
    const int fast = measured.at(16);
    QVERIFY2(fast > 12, qPrintable(QString::number(fast)));
    for (int turn = 17; turn < 32; ++turn)
        QCOMPARE(measured.at(turn), fast);
    const int slow = measured.at(32);
    QVERIFY2(slow >= 1 && slow <= 10, qPrintable(QString::number(slow)));
}

// However short the gaps: a timer restarted at every frame would lose what
// each gap has beyond its whole milliseconds.
void TestProcessingThread::frameRateOfTheTimeFramesTook()
{
    Turns turns;
    const cv::Mat frame = scriptedFrame(QSize(160, 120), 0);
    // Read as each turn begins, where the loop reads its own clock.
    QElapsedTimer block;
    block.start();
    turns.processFrame(frame);
    qint64 lastTurn = 0;
    for (int turn = 0; turn < 16; ++turn) {
        QThread::usleep(2500);
        lastTurn = block.nsecsElapsed();
        turns.processFrame(frame);
    }
    const double expected = 16e9 / double(lastTurn);
    const int measured = turns.averageFps();
    QVERIFY2(std::abs(measured - expected) < 0.05 * expected,
             qPrintable(QString("%1 %2").arg(measured).arg(expected)));
}

void TestProcessingThread::frameRateOfTheCameraTimes_data()
{
    QTest::addColumn<bool>("sizeChange");
    QTest::newRow("a burst after opening") << false;
    // The frames before the change and after it, none counted across.
    QTest::newRow("a burst after a size change") << true;
}

// A 15 fps camera whose first frames after it starts arrive at once: its
// own times are 66.7 ms apart from the first frame on.
void TestProcessingThread::frameRateOfTheCameraTimes()
{
    QFETCH(bool, sizeChange);
    CameraScript script = smallCamera();
    script.stampIntervalMs = 1000.0 / 15;
    script.frameIntervalMs = 67;
    script.firstReadWaitsMs = QVector<int>(8, 0);
    EngineRig rig(script);
    QTemporaryDir dir;
    const QString name = dir.filePath("fifteen.avi");
    // Every rate measured, looked at more often than a block comes.
    QVector<int> rates;
    const auto watch = [&rig, &rates](int frames) {
        const int until = rig.camera().framesDelivered() + frames;
        QElapsedTimer timer;
        timer.start();
        while (rig.camera().framesDelivered() < until && timer.elapsed() < 20000) {
            QTest::qWait(5);
            const int rate = rig.processing()->averageFps();
            if (rate != 0 && (rates.isEmpty() || rates.last() != rate))
                rates.append(rate);
        }
    };
    rig.start();
    watch(40);
    if (sizeChange) {
        rig.engine().captureThread()->changeResolution(320, 240);
        watch(40);
    }
    QStringList measured;
    for (int rate : qAsConst(rates))
        measured << QString::number(rate);
    QVERIFY2(rates == QVector<int>{15}, qPrintable(measured.join(' ')));

    rig.processing()->startAvi(name);
    QTRY_COMPARE_WITH_TIMEOUT(rig.statuses.size(), 1, 10000);
    rig.processing()->stopAvi();
    QTRY_COMPARE_WITH_TIMEOUT(rig.statuses.size(), 2, 10000);
    rig.stop();
    const AviContents avi = readAvi(name);
    QVERIFY(avi.opened);
    QCOMPARE(avi.fps, 15.0);
}

void TestProcessingThread::stopWritesExactlyOneMoreFrame()
{
    EngineRig rig(atRecordingRate(smallCamera()));
    QTemporaryDir dir;
    const QString name = dir.filePath("one more.avi");
    rig.start();
    QTRY_VERIFY_WITH_TIMEOUT(rig.frames.size() >= 2, 10000);
    // A stop while nothing records does nothing, and changes nothing later.
    rig.processing()->stopAvi();
    const EngineRig::Span span = rig.record(name, 4);
    QVERIFY(span.first >= 0);
    rig.processing()->stopAvi();
    QTest::qWait(100);
    QCOMPARE(rig.statuses.size(), 1);
    rig.resume();
    QTRY_COMPARE_WITH_TIMEOUT(rig.statuses.size(), 2, 10000);
    const QVector<QPair<QString, int>> expected = {{name, 1}, {name, 0}};
    QCOMPARE(rig.statuses, expected);

    const AviContents avi = readAvi(name);
    // The span and the one frame after it.
    QCOMPARE(avi.frameCount, span.end - span.first + 1);
    QCOMPARE(avi.numbers.first(), span.first);
    QCOMPARE(avi.numbers.last(), span.end);
    QCOMPARE(avi.size, QSize(160, 120));
    QCOMPARE(avi.fourcc, mjpg);
}

// A 15 fps camera that drops frames itself: each one's place shows the
// picture before it, so that the file lasts as long as the camera took.
void TestProcessingThread::fileLastsAsLongAsTheRecording()
{
    CameraScript script = smallCamera();
    script.stampIntervalMs = 1000.0 / 15;
    for (int n = 0; n < 5000; ++n) {
        if (n % 5 == 3 || n % 7 == 5)
            script.lostFrames.append(n);
    }
    EngineRig rig(script);
    QTemporaryDir dir;
    const QString name = dir.filePath("lossy camera.avi");
    rig.start();
    const EngineRig::Span span = rig.record(name, 20);
    QVERIFY(span.first >= 0);
    rig.processing()->stopAvi();
    rig.resume();
    QTRY_COMPARE_WITH_TIMEOUT(rig.statuses.size(), 2, 10000);
    rig.stop();

    // The frames shown from the start on, and the one after the stop.
    QVector<int> taken;
    for (const QImage &image : qAsConst(rig.frames)) {
        const int number = frameNumber(image);
        if (number >= span.first && (taken.isEmpty() || taken.last() < span.end))
            taken.append(number);
    }
    const AviContents avi = readAvi(name);
    QCOMPARE(avi.pictures().numbers, taken);
    QVERIFY(avi.frameCount > taken.size());
    // From the first frame's time to the last one's, and its interval.
    const double interval = 1000.0 / avi.fps;
    const double recorded = scriptedStamp(taken.last(), script.stampIntervalMs)
                            - scriptedStamp(taken.first(), script.stampIntervalMs) + interval;
    const double length = avi.frameCount * interval;
    QVERIFY2(std::abs(length - recorded) <= interval,
             qPrintable(QString("%1 ms for %2 ms").arg(length).arg(recorded)));
}

void TestProcessingThread::secondStartClosesFirstFile()
{
    EngineRig rig(smallCamera());
    QTemporaryDir dir;
    const QString first = dir.filePath("first.avi");
    const QString second = dir.filePath("second.avi");
    rig.start();
    rig.processing()->startAvi(first);
    QTRY_VERIFY_WITH_TIMEOUT(rig.frames.size() >= 3, 10000);
    rig.processing()->startAvi(second);
    const int switched = settledIndex(rig);
    QTRY_VERIFY_WITH_TIMEOUT(rig.frames.size() >= switched + 3, 10000);
    rig.processing()->stopAvi();
    QTRY_COMPARE_WITH_TIMEOUT(rig.statuses.size(), 4, 10000);
    // The first file's end is reported too, before the second one opens.
    const QVector<QPair<QString, int>> expected = {{first, 1}, {first, 0}, {second, 1}, {second, 0}};
    QCOMPARE(rig.statuses, expected);
    rig.stop();

    const AviContents a = readAvi(first);
    const AviContents b = readAvi(second);
    QVERIFY(a.frameCount >= 1);
    QVERIFY(b.frameCount >= 3);
    QCOMPARE(a.fourcc, mjpg);
    QCOMPARE(b.fourcc, mjpg);
    // No frame lost or written twice at the switch.
    QCOMPARE(b.numbers.first(), a.numbers.last() + 1);
}

void TestProcessingThread::writerThatDoesNotOpen_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("error");
    QTest::newRow("missing folder") << "absent/clip.avi" << ENOENT;
    QTest::newRow("a folder in the way") << "folder.avi" << EISDIR;
    QTest::newRow("read-only folder") << "locked/clip.avi" << EACCES;
}

void TestProcessingThread::writerThatDoesNotOpen()
{
    QFETCH(QString, where);
    QFETCH(int, error);
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("folder.avi");
    QDir(dir.path()).mkdir("locked");
    QFile::setPermissions(dir.filePath("locked"), QFile::ReadOwner | QFile::ExeOwner);
    if (where.startsWith("locked") && geteuid() == 0)
        QSKIP("the superuser writes into read-only folders");
    const QString name = dir.filePath(where);

    EngineRig rig(smallCamera());
    rig.start();
    QTRY_VERIFY_WITH_TIMEOUT(rig.frames.size() >= 2, 10000);
    DebugLog log("vevovad.recording");
    ErrorOutput errors;
    rig.processing()->startAvi(name);
    QTRY_COMPARE_WITH_TIMEOUT(rig.statuses.size(), 2, 10000);
    const QVector<QPair<QString, int>> expected = {{name, 1}, {QString(), 0}};
    QCOMPARE(rig.statuses, expected);
    const QVector<QStringList> said = {{name, QString::fromLocal8Bit(std::strerror(error)), QString()}};
    QCOMPARE(rig.failures, said);
    QCOMPARE(log.count(QString("can not open video file \"%1\"").arg(name)), 1);
    // Quiet: no other back end was tried and left its complaints.
    QStringList ours;
    for (const DebugLog::Line &line : log.allLines())
        ours.append(line.text);
    for (const QString &line : errors.lines())
        QVERIFY2(ours.contains(line), qPrintable(line));
    QVERIFY(!QFileInfo(name).isFile());

    // Nothing is waiting to be closed, and the next recording works.
    const int shown = rig.frames.size();
    QTRY_VERIFY_WITH_TIMEOUT(rig.frames.size() >= shown + 3, 10000);
    QCOMPARE(rig.statuses.size(), 2);
    const QString good = dir.filePath("good.avi");
    rig.processing()->startAvi(good);
    rig.processing()->stopAvi();
    QTRY_COMPARE_WITH_TIMEOUT(rig.statuses.size(), 4, 10000);
    QCOMPARE(rig.statuses.last(), qMakePair(good, 0));
    // A frame may be processed between the two calls, so one or two.
    const int written = readAvi(good).frameCount;
    QVERIFY2(written == 1 || written == 2, qPrintable(QString::number(written)));
    QFile::setPermissions(dir.filePath("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestProcessingThread::recordingThatCannotBeWritten_data()
{
    QTest::addColumn<qint64>("room");
    QTest::addColumn<bool>("kept");
    // The header takes under 6 kB, a frame about 20 kB.
    QTest::newRow("for the header alone") << qint64(6000) << false;
    QTest::newRow("for a few frames") << qint64(100000) << true;
}

// As on a disk that fills up: the recording ends by itself, said with the
// system's reason, and what reached the disk is kept and listed, or
// nothing. With room again, the next recording works.
void TestProcessingThread::recordingThatCannotBeWritten()
{
    QFETCH(qint64, room);
    QFETCH(bool, kept);
    CameraScript script;
    script.defaultSize = QSize(320, 240);
    script.picture = CameraScript::Specimen;
    EngineRig rig(atRecordingRate(script));
    QTemporaryDir dir;
    const QString name = dir.filePath("filled.avi");
    rig.start();
    QTRY_VERIFY_WITH_TIMEOUT(rig.frames.size() >= 2, 10000);
    {
        const FileSizeLimit full(static_cast<rlim_t>(room));
        rig.processing()->startAvi(name);
        QTRY_COMPARE_WITH_TIMEOUT(rig.statuses.size(), 2, 20000);
    }
    const QString keptAs = kept ? name : QString();
    const QVector<QPair<QString, int>> expected = {{name, 1}, {keptAs, 0}};
    QCOMPARE(rig.statuses, expected);
    const QVector<QStringList> said = {{name, QString::fromLocal8Bit(std::strerror(EFBIG)), keptAs}};
    QCOMPARE(rig.failures, said);
    QCOMPARE(QFileInfo::exists(name), kept);
    if (kept) {
        const AviContents avi = readAvi(name);
        QVERIFY(avi.frameCount >= 1);
        QVERIFY(avi.unbroken());
        cv::VideoCapture own(name.toStdString(), cv::CAP_OPENCV_MJPEG);
        QCOMPARE(own.get(cv::CAP_PROP_FRAME_COUNT), double(avi.frameCount));
    }

    const QString good = dir.filePath("good.avi");
    const EngineRig::Span span = rig.record(good, 3);
    QVERIFY(span.first >= 0);
    rig.processing()->stopAvi();
    rig.resume();
    QTRY_COMPARE_WITH_TIMEOUT(rig.statuses.size(), 4, 10000);
    QCOMPARE(rig.statuses.last(), qMakePair(good, 0));
    QCOMPARE(rig.failures.size(), 1);
    QCOMPARE(readAvi(good).frameCount, span.end - span.first + 1);
}

void TestProcessingThread::fileThatLeavesItsPath_data()
{
    QTest::addColumn<bool>("removed");
    QTest::newRow("its folder removed") << true;
    QTest::newRow("its folder renamed") << false;
}

// The recording ends by itself within about a second, said so, and the
// file is to be listed where it is now, or not at all.
void TestProcessingThread::fileThatLeavesItsPath()
{
    QFETCH(bool, removed);
    EngineRig rig(atRecordingRate(smallCamera()));
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("videos"));
    const QString name = dir.filePath("videos/clip.avi");
    rig.start();
    QVERIFY(rig.record(name, 3).first >= 0);
    rig.resume();
    if (removed)
        QVERIFY(QDir(dir.filePath("videos")).removeRecursively());
    else
        QVERIFY(QDir(dir.path()).rename("videos", "renamed"));
    QTRY_COMPARE_WITH_TIMEOUT(rig.statuses.size(), 2, 20000);
    const QString whereNow = removed ? QString() : dir.filePath("renamed/clip.avi");
    QCOMPARE(rig.statuses.last(), qMakePair(whereNow, 0));
    const QVector<QStringList> said = {{name, whereNow}};
    QCOMPARE(rig.failures, said);
    if (!removed)
        QVERIFY(readAvi(whereNow).unbroken());
}

// Asked for just after a size change, before a frame of the new size came.
void TestProcessingThread::fileOpensAtTheSizeOfItsFirstFrame()
{
    Turns turns;
    QSignalSpy statuses(&turns, &ProcessingThread::captureStatus);
    QTemporaryDir dir;
    const QString name = dir.filePath("resized.avi");
    for (int n = 0; n < 3; ++n)
        turns.processFrame(scriptedFrame(QSize(320, 240), n), atFileRate(n, 160));
    turns.startAvi(name);
    for (int n = 3; n < 7; ++n)
        turns.processFrame(scriptedFrame(QSize(160, 120), n), atFileRate(n, 160));
    turns.stopAvi();
    turns.processFrame(scriptedFrame(QSize(160, 120), 7), atFileRate(7, 160));

    QCOMPARE(statuses.size(), 2);
    QCOMPARE(statuses.at(0), QVariantList({name, 1}));
    QCOMPARE(statuses.at(1), QVariantList({name, 0}));
    const AviContents avi = readAvi(name);
    QCOMPARE(avi.size, QSize(160, 120));
    QCOMPARE(avi.numbers, QVector<int>({3, 4, 5, 6, 7}));
    QCOMPARE(avi.fps, 19200.0 / 160);
}

void TestProcessingThread::frameOfAnotherSizeEndsFile_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QSize>("newSize");
    QTest::newRow("size change after ending the recording") << "end, then resize" << QSize(160, 120);
    QTest::newRow("size change while recording") << "resize" << QSize(160, 120);
    QTest::newRow("camera back, refusing the size now") << "replug" << QSize(160, 120);
}

void TestProcessingThread::frameOfAnotherSizeEndsFile()
{
    QFETCH(QString, change);
    QFETCH(QSize, newSize);
    EngineRig rig(atRecordingRate(smallCamera(), 320), QSize(320, 240));
    QTemporaryDir dir;
    const QString name = dir.filePath("sized.avi");
    rig.start();
    QTRY_VERIFY_WITH_TIMEOUT(rig.frames.size() >= 2, 10000);
    QVERIFY(rig.record(name, 3).first >= 0);
    rig.resume();

    if (change == "replug") {
        auto device = CameraBench::instance().device(0);
        CameraScript script = atRecordingRate(smallCamera(), 320);
        script.sizes.clear();
        device->setScript(script);
        CameraBench::instance().unplug(0);
        QTest::qWait(50);
        CameraBench::instance().plug(0, device);
    } else {
        if (change.startsWith("end"))
            rig.processing()->endRecording();
        rig.engine().captureThread()->changeResolution(newSize.width(), newSize.height());
    }
    QTRY_COMPARE_WITH_TIMEOUT(rig.statuses.size(), 2, 10000);
    QCOMPARE(rig.statuses.last(), qMakePair(name, 0));
    QTRY_COMPARE_WITH_TIMEOUT(rig.frames.last().size(), newSize, 10000);

    // The recording is over: later frames neither reopen nor report anything.
    const int shown = rig.frames.size();
    QTRY_VERIFY_WITH_TIMEOUT(rig.frames.size() >= shown + 3, 10000);
    QCOMPARE(rig.statuses.size(), 2);
    rig.stop();

    const AviContents avi = readAvi(name);
    QVERIFY(avi.frameCount >= 3);
    QCOMPARE(avi.size, QSize(320, 240));
    QVERIFY(avi.unbroken());
}

void TestProcessingThread::replugAtTheSameSizeKeepsTheFile()
{
    EngineRig rig(atRecordingRate(smallCamera(), 320), QSize(320, 240));
    QTemporaryDir dir;
    const QString name = dir.filePath("across the gap.avi");
    rig.start();
    QTRY_VERIFY_WITH_TIMEOUT(rig.frames.size() >= 2, 10000);
    QVERIFY(rig.record(name, 3).first >= 0);
    DebugLog log;
    rig.resume();
    auto device = CameraBench::instance().device(0);
    CameraBench::instance().unplug(0);
    QTRY_VERIFY_WITH_TIMEOUT(log.count("can not update frames") >= 1, 10000);
    const int beforeGap = device->framesDelivered();
    CameraBench::instance().plug(0, device);
    QTRY_VERIFY_WITH_TIMEOUT(device->framesDelivered() >= beforeGap + 5, 10000);
    QVERIFY(rig.drain());
    QCOMPARE(rig.statuses.size(), 1);
    rig.processing()->stopAvi();
    rig.resume();
    QTRY_COMPARE_WITH_TIMEOUT(rig.statuses.size(), 2, 10000);
    QCOMPARE(rig.statuses.last(), qMakePair(name, 0));
    rig.stop();

    const AviContents avi = readAvi(name);
    QCOMPARE(avi.size, QSize(320, 240));
    QVERIFY(avi.numbers.first() < beforeGap);
    QVERIFY(avi.numbers.last() >= beforeGap + 5);
    // The camera's absence lasts in the file as its last picture.
    QVERIFY(avi.pictures().unbroken());
}

void TestProcessingThread::oddFrames_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("shown");
    QTest::newRow("grey") << CV_8UC1 << true;
    QTest::newRow("four channels") << CV_8UC4 << true;
    QTest::newRow("16-bit colour") << CV_16UC3 << true;
    QTest::newRow("16-bit grey") << CV_16UC1 << true;
    QTest::newRow("two channels") << CV_8UC2 << false;
    QTest::newRow("float colour") << CV_32FC3 << false;
    QTest::newRow("signed 16-bit") << CV_16SC3 << false;
}

// Frames the camera should not send: shown and recorded in 8-bit BGR when
// they can be, dropped with one debug line when not, and the loop goes on.
void TestProcessingThread::oddFrames()
{
    QFETCH(int, type);
    QFETCH(bool, shown);
    CameraScript script = atRecordingRate(smallCamera());
    script.frameType = type;
    DebugLog log("vevovad.capture");
    EngineRig rig(script);
    QTemporaryDir dir;
    const QString name = dir.filePath("odd.avi");
    rig.start();
    if (shown) {
        const EngineRig::Span span = rig.record(name, 4);
        QVERIFY(span.first >= 0);
        for (const QImage &image : qAsConst(rig.frames)) {
            QCOMPARE(image.format(), QImage::Format_RGB888);
            QCOMPARE(image.size(), QSize(160, 120));
        }
        QCOMPARE(frameNumber(rig.frames.last()), span.end - 1);
        rig.processing()->stopAvi();
        rig.resume();
        QTRY_COMPARE_WITH_TIMEOUT(rig.statuses.size(), 2, 10000);
        rig.stop();
        const AviContents avi = readAvi(name);
        QCOMPARE(avi.size, QSize(160, 120));
        QCOMPARE(avi.numbers.first(), span.first);
        QCOMPARE(avi.numbers.size(), span.end - span.first + 1);
        return;
    }
    const QString line = QString("can not show frames of type %1")
                             .arg(QString::fromStdString(cv::typeToString(type)));
    QTRY_VERIFY_WITH_TIMEOUT(rig.camera().framesDelivered() >= 10, 10000);
    rig.processing()->startAvi(name);
    QTest::qWait(100);
    QVERIFY(rig.frames.isEmpty());
    QVERIFY(rig.statuses.isEmpty());
    QCOMPARE(log.count(line), 1);

    // Frames it can show are shown again, and the file opens with them.
    script.frameType = CV_8UC3;
    rig.camera().setScript(script);
    QTRY_VERIFY_WITH_TIMEOUT(rig.frames.size() >= 3, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(rig.statuses.size(), 1, 10000);
    QCOMPARE(rig.statuses.first(), qMakePair(name, 1));
}

// What the engine's teardown does with a file still open.
void TestProcessingThread::finishRecordingReportsTheEnd()
{
    EngineRig rig(atRecordingRate(smallCamera()));
    QTemporaryDir dir;
    const QString name = dir.filePath("finished.avi");
    rig.start();
    const EngineRig::Span span = rig.record(name, 3);
    QVERIFY(span.first >= 0);
    rig.engine().shutDownProcessingThread();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(rig.statuses.size(), 1);
    rig.processing()->finishRecording();
    rig.processing()->finishRecording();
    QCoreApplication::sendPostedEvents();
    const QVector<QPair<QString, int>> expected = {{name, 1}, {name, 0}};
    QCOMPARE(rig.statuses, expected);
    QCOMPARE(readAvi(name).frameCount, span.end - span.first);
}

void TestProcessingThread::stopWhileCameraIsSilent()
{
    EngineRig rig(smallCamera());
    rig.start();
    QTRY_VERIFY_WITH_TIMEOUT(rig.frames.size() >= 2, 10000);
    QVERIFY(rig.drain());
    QElapsedTimer timer;
    timer.start();
    rig.engine().shutDownProcessingThread();
    QVERIFY(timer.elapsed() < 5000);
    QVERIFY(rig.processing()->isFinished());
}

void TestProcessingThread::recordsTheCamerasOwnPictures_data()
{
    QTest::addColumn<bool>("huffmanTables");
    QTest::addColumn<bool>("motionJpeg");
    QTest::newRow("Motion-JPEG") << true << true;
    QTest::newRow("Motion-JPEG without Huffman tables") << false << true;
    QTest::newRow("YUYV, no Motion-JPEG at this size") << true << false;
}

// Each frame's chunk holds the camera's own picture, with the standard
// Huffman tables where it came without; a YUYV frame is encoded.
void TestProcessingThread::recordsTheCamerasOwnPictures()
{
    QFETCH(bool, huffmanTables);
    QFETCH(bool, motionJpeg);
    CameraScript script = atRecordingRate(smallCamera());
    script.huffmanTables = huffmanTables;
    if (!motionJpeg)
        script.withoutMotionJpeg = {script.defaultSize};
    EngineRig rig(script);
    QTemporaryDir dir;
    const QString name = dir.filePath("own pictures.avi");
    rig.start();
    const EngineRig::Span span = rig.record(name, 5);
    QVERIFY(span.first >= 0);
    rig.processing()->stopAvi();
    rig.resume();
    QTRY_COMPARE_WITH_TIMEOUT(rig.statuses.size(), 2, 10000);
    rig.stop();
    QVERIFY(rig.camera().lastFourcc() == mjpgFourcc && !rig.camera().lastConvertRgb());

    const QVector<QByteArray> chunks = aviChunks(name);
    QCOMPARE(chunks.size(), span.end - span.first + 1);
    for (int i = 0; i < chunks.size(); ++i) {
        const QByteArray &chunk = chunks.at(i);
        const int number = frameNumber(jpegRow(chunk));
        QCOMPARE(number, span.first + i);
        const QByteArray camera = jpegBytes(script.defaultSize, number, huffmanTables);
        if (!motionJpeg) {
            QVERIFY(chunk != jpegBytes(script.defaultSize, number));
            continue;
        }
        QCOMPARE(chunk, huffmanTables ? camera : completedJpeg(camera));
        // The picture as the camera would have sent it with its tables.
        QCOMPARE(chunk, jpegBytes(script.defaultSize, number));
    }
    const AviContents avi = readAvi(name);
    QCOMPARE(avi.fourcc, mjpg);
    QVERIFY(avi.unbroken());
}

// Cut short by the USB, not a JPEG, or not the camera's size: not shown,
// not written, its place in the file showing the picture before it.
void TestProcessingThread::framesThatDoNotDecodeKeepTheirPlace()
{
    const QSize size(160, 120);
    Turns turns;
    QSignalSpy shown(&turns, &ProcessingThread::newFrame);
    QSignalSpy statuses(&turns, &ProcessingThread::captureStatus);
    DebugLog log("vevovad.capture");
    QTemporaryDir dir;
    const QString name = dir.filePath("damaged.avi");
    FrameForm form;
    form.kind = FrameForm::Jpeg;
    form.size = cv::Size(size.width(), size.height());
    turns.startAvi(name);
    // At the file's rate, 19200 / 160 frames a second.
    const double interval = 1000.0 / 120;
    for (int n = 0; n < 10; ++n) {
        QByteArray bytes = jpegBytes(size, n);
        if (n == 3)
            bytes.truncate(bytes.size() / 2);
        else if (n == 5)
            bytes = QByteArray(bytes.size(), 'x');
        else if (n == 7)
            bytes = jpegBytes(QSize(320, 240), n);
        FrameTiming timing;
        timing.cameraMsecs = scriptedStamp(n, interval);
        if (n == 9)
            turns.stopAvi();
        turns.processFrame(jpegRow(bytes), timing, form);
    }
    QCOMPARE(statuses.size(), 2);
    QCOMPARE(shown.size(), 7);
    QCOMPARE(log.count("can not decode frame"), 3);
    const AviContents avi = readAvi(name);
    QCOMPARE(avi.numbers, QVector<int>({0, 1, 2, 2, 4, 4, 6, 6, 8, 9}));
    QCOMPARE(avi.size, size);
}

// The window busy, taking no frame: none is made for it, and the file gets
// every one all the same.
void TestProcessingThread::liveViewTakesWhatItCan()
{
    CameraScript script = smallCamera();
    script.frameIntervalMs = 10;
    EngineRig rig(script);
    LatestFrame view;
    std::atomic<int> made{0};
    connect(rig.processing(), &ProcessingThread::newFrame, &view, &LatestFrame::post,
            Qt::DirectConnection);
    connect(rig.processing(), &ProcessingThread::newFrame, &view,
            [&made](const QImage &) { ++made; }, Qt::DirectConnection);
    int taken = 0;
    int lastTaken = -1;
    connect(&view, &LatestFrame::frameArrived, &view, [&taken, &lastTaken](const QImage &image) {
        ++taken;
        lastTaken = frameNumber(image);
    });
    rig.processing()->setLiveView(&view);
    QTemporaryDir dir;
    const QString name = dir.filePath("busy window.avi");
    rig.start();
    QTRY_VERIFY_WITH_TIMEOUT(taken >= 3, 10000);
    rig.processing()->startAvi(name);
    QTRY_COMPARE_WITH_TIMEOUT(rig.statuses.size(), 1, 10000);

    // No event is handled here meanwhile: the window has the last frame
    // made for it still to take.
    const int madeBefore = made;
    const int readBefore = rig.camera().framesRead();
    QElapsedTimer busy;
    busy.start();
    while (rig.camera().framesRead() < readBefore + 30 && busy.elapsed() < 30000)
        QThread::msleep(5);
    QVERIFY(rig.camera().framesRead() >= readBefore + 30);
    QVERIFY2(made - madeBefore <= 1, qPrintable(QString::number(made - madeBefore)));

    // Free again, it gets frames again, and later ones than those read
    // while it was busy.
    const int takenBefore = taken;
    QTRY_VERIFY_WITH_TIMEOUT(taken >= takenBefore + 3 && lastTaken >= readBefore + 30, 10000);
    rig.processing()->stopAvi();
    QTRY_COMPARE_WITH_TIMEOUT(rig.statuses.size(), 2, 10000);
    rig.stop();
    // Every frame read is in it, one after the other.
    const AviContents avi = readAvi(name).pictures();
    QVERIFY(avi.unbroken());
    QVERIFY(avi.numbers.first() < readBefore);
    QVERIFY(avi.numbers.last() >= readBefore + 30);
}

// Told apart in top and a debugger: the writer's thread too, not named
// after the loop that opened its file.
void TestProcessingThread::threadsHaveNamesOfTheirOwn()
{
    EngineRig rig(smallCamera());
    QTemporaryDir dir;
    rig.start();
    rig.processing()->startAvi(dir.filePath("named.avi"));
    QTRY_COMPARE_WITH_TIMEOUT(rig.statuses.size(), 1, 10000);
    const QStringList names = threadNames();
    rig.processing()->stopAvi();
    QTRY_COMPARE_WITH_TIMEOUT(rig.statuses.size(), 2, 10000);
    // OpenCV's pool threads take the name of the thread that first needed
    // them, so a name may stand more than once.
    for (const char *name : {"CaptureThread", "ProcessingLoop", "AviWriter"})
        QVERIFY2(names.contains(name), qPrintable(names.join(", ")));
    // Qt's own name for the loop's class, cut to fit, which the writer's
    // thread took over too.
    QVERIFY2(!names.contains("ProcessingThrea"), qPrintable(names.join(", ")));
}

QTEST_MAIN(TestProcessingThread)
#include "tst_processingthread.moc"
