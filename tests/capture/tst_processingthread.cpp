#include "capturethread.h"
#include "controller.h"
#include "debuglog.h"
#include "enginerig.h"
#include "processingthread.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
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

QImage expectedImage(const QSize &size, int number)
{
    cv::Mat rgb;
    cv::cvtColor(scriptedFrame(size, number), rgb, cv::COLOR_BGR2RGB);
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

} // namespace

class TestProcessingThread : public QObject
{
    Q_OBJECT

private slots:
    void framesFlowInOrderAsRgb();
    void dateTimeStamp();
    void recordingFrameRate_data();
    void recordingFrameRate();
    void stopWritesExactlyOneMoreFrame();
    void secondStartClosesFirstFile();
    void writerThatDoesNotOpen_data();
    void writerThatDoesNotOpen();
    void frameOfAnotherSizeEndsFile_data();
    void frameOfAnotherSizeEndsFile();
    void stopWhileCameraIsSilent();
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

void TestProcessingThread::stopWritesExactlyOneMoreFrame()
{
    EngineRig rig(smallCamera());
    QTemporaryDir dir;
    const QString name = dir.filePath("one more.avi");
    rig.start();
    QTRY_VERIFY_WITH_TIMEOUT(rig.frames.size() >= 2, 10000);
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
    QTRY_COMPARE_WITH_TIMEOUT(rig.statuses.size(), 3, 10000);
    const QVector<QPair<QString, int>> expected = {{first, 1}, {second, 1}, {second, 0}};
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
    QTest::newRow("missing folder") << "absent/clip.avi";
    QTest::newRow("a folder in the way") << "folder.avi";
    QTest::newRow("read-only folder") << "locked/clip.avi";
}

void TestProcessingThread::writerThatDoesNotOpen()
{
    QFETCH(QString, where);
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
    DebugLog log;
    rig.processing()->startAvi(name);
    QTRY_COMPARE_WITH_TIMEOUT(rig.statuses.size(), 2, 10000);
    const QVector<QPair<QString, int>> expected = {{name, 1}, {QString(), 0}};
    QCOMPARE(rig.statuses, expected);
    QCOMPARE(log.count(QString("can not open video file \"%1\"").arg(name)), 1);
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

void TestProcessingThread::frameOfAnotherSizeEndsFile_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QSize>("newSize");
    QTest::newRow("size change after ending the recording") << "end, then resize" << QSize(160, 120);
    QTest::newRow("size change while recording") << "resize" << QSize(160, 120);
    QTest::newRow("camera back with another size") << "replug" << QSize(160, 120);
}

void TestProcessingThread::frameOfAnotherSizeEndsFile()
{
    QFETCH(QString, change);
    QFETCH(QSize, newSize);
    EngineRig rig(smallCamera(), QSize(320, 240));
    QTemporaryDir dir;
    const QString name = dir.filePath("sized.avi");
    rig.start();
    QTRY_VERIFY_WITH_TIMEOUT(rig.frames.size() >= 2, 10000);
    QVERIFY(rig.record(name, 3).first >= 0);
    rig.resume();

    if (change == "replug") {
        auto device = CameraBench::instance().device(0);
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
    for (int i = 1; i < avi.numbers.size(); ++i)
        QCOMPARE(avi.numbers.at(i), avi.numbers.at(i - 1) + 1);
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

QTEST_MAIN(TestProcessingThread)
#include "tst_processingthread.moc"
