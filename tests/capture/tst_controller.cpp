/*
 * Checks Controller through EngineRig, which builds it with a capture thread, a processing thread
 * and a scripted camera. The tests cover the size it logs on construction and the order and
 * idempotence of teardown. They also cover the capture size after a change, a recording left open
 * at teardown, and queries made while the camera is in a read. Teardown is expected to stop
 * processing first, then capture, then release the camera. Once a teardown has run, a repeat of it
 * or of any single step logs nothing.
 */
#include "capturethread.h"
#include "controller.h"
#include "debuglog.h"
#include "enginerig.h"
#include "processingthread.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

class TestController : public QObject
{
    Q_OBJECT

private slots:
    void constructionReportsRealSize_data();
    void constructionReportsRealSize();
    void shutDownWithFullQueueAndProcessingStopped();
    void teardown_data();
    void teardown();
    void destroyingTwiceIsHarmless();
    void captureSizeAfterSizeChange_data();
    void captureSizeAfterSizeChange();
    void recordingOpenAtTeardownIsKept();
    void queriesAnswerWhileTheCameraReads_data();
    void queriesAnswerWhileTheCameraReads();
};

void TestController::constructionReportsRealSize_data()
{
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QSize>("asked");
    QTest::addColumn<QString>("line");
    QTest::newRow("granted") << true << QSize(320, 240) << "width=320,height=240";
    // 1280x1024 is not offered, so the logged size is the camera's default, 160x120.
    QTest::newRow("refused") << true << QSize(1280, 1024) << "width=160,height=120";
    QTest::newRow("does not open") << false << QSize(320, 240) << "width=0,height=0";
}

void TestController::constructionReportsRealSize()
{
    QFETCH(bool, opens);
    QFETCH(QSize, asked);
    QFETCH(QString, line);
    CameraScript script;
    script.defaultSize = QSize(160, 120);
    script.sizes = {QSize(320, 240)};
    script.opens = opens;
    DebugLog log;
    EngineRig rig(script, asked);
    QCOMPARE(log.count(line), 1);
    QCOMPARE(rig.engine().captureThread()->isCameraOpen(), opens);
    // Construction opens the camera but starts neither thread.
    QVERIFY(!rig.engine().captureThread()->isRunning());
    QVERIFY(!rig.processing()->isRunning());
    if (!opens)
        return;
    // The processing thread's files take the camera's real size.
    QTemporaryDir dir;
    const QString name = dir.filePath("first.avi");
    // The AVI is started and stopped before start, and still holds one frame once statuses show
    // both its start and its end.
    rig.processing()->startAvi(name);
    rig.processing()->stopAvi();
    rig.start();
    QTRY_COMPARE_WITH_TIMEOUT(rig.statuses.size(), 2, 10000);
    rig.stop();
    const AviContents avi = readAvi(name);
    QCOMPARE(avi.frameCount, 1);
    // Reads the width out of the expected line: "width=320,height=240" gives "320,height" after
    // the '=' split, then "320" before the comma.
    QCOMPARE(avi.size.width(), line.section('=', 1, 1).section(',', 0, 0).toInt());
}

void TestController::shutDownWithFullQueueAndProcessingStopped()
{
    constexpr int capacity = 3;
    CameraScript script;
    script.defaultSize = QSize(160, 120);
    script.frameIntervalMs = 1;
    EngineRig rig(script, QSize(), capacity);
    rig.start();
    QTRY_VERIFY_WITH_TIMEOUT(rig.frames.size() >= 3, 10000);
    rig.engine().shutDownProcessingThread();
    // Delivers queued frame events, so rig.frames stops growing before its size is read.
    QCoreApplication::sendPostedEvents();
    const int shown = rig.frames.size();
    // Queue full and one more frame waiting in the push.
    QTRY_COMPARE_WITH_TIMEOUT(rig.camera().framesDelivered(), shown + capacity + 1, 10000);
    // The capture thread must finish even though its push is blocked on a full queue.
    rig.engine().shutDownCaptureThread();
    QVERIFY(rig.engine().captureThread()->isFinished());
}

void TestController::teardown_data()
{
    QTest::addColumn<bool>("byDestructor");
    QTest::addColumn<int>("capacity");
    QTest::newRow("shutDown, then again") << false << 5;
    QTest::newRow("destructor alone") << true << 5;
    // The row name states the expectation: a capacity of 0 is treated as 1, and the teardown below
    // must still run in order.
    QTest::newRow("queue capacity 0, taken as 1") << true << 0;
}

// One teardown in its order, whoever runs it; a second one does nothing.
void TestController::teardown()
{
    QFETCH(bool, byDestructor);
    QFETCH(int, capacity);
    CameraScript script;
    script.defaultSize = QSize(160, 120);
    EngineRig rig(script, QSize(), capacity);
    rig.start();
    QTRY_VERIFY_WITH_TIMEOUT(rig.frames.size() >= 2, 10000);
    DebugLog log;
    if (byDestructor)
        rig.stop();
    else
        rig.engine().shutDown();
    // Taken after teardown: no further frame is read in the next 100 ms.
    const int delivered = rig.camera().framesDelivered();
    QTest::qWait(100);
    QCOMPARE(rig.camera().framesDelivered(), delivered);
    QStringList texts;
    for (const DebugLog::Line &line : log.lines())
        texts.append(line.text);
    const QStringList expected = {"About to stop processing thread...",
                                  "Stopping processing thread...",
                                  "Processing thread successfully stopped.",
                                  "About to stop capture thread...",
                                  "Stopping capture thread...",
                                  "Capture thread successfully stopped.",
                                  "Camera successfully disconnected."};
    QCOMPARE(texts, expected);
    if (byDestructor)
        return;

    // shutDown clears both thread pointers. Every later call below, whole or step by step, must
    // find nothing to do and log nothing.
    QVERIFY(!rig.engine().captureThread());
    QVERIFY(!rig.engine().processingThread());
    log.clear();
    rig.engine().shutDown();
    rig.engine().shutDownProcessingThread();
    rig.engine().shutDownCaptureThread();
    rig.engine().releaseCamera();
    QCOMPARE(rig.engine().captureWidth(), 0);
    QVERIFY(log.lines().isEmpty());
}

void TestController::destroyingTwiceIsHarmless()
{
    // Built without EngineRig, so the scripted cameras are installed and removed here.
    installScriptedCameras();
    CameraBench::instance().plug(0);
    {
        Controller controller(0, 5, 640, 480, EngineRig::vid, EngineRig::pid);
        controller.destroyProcessingThread();
        controller.destroyCaptureThread();
        controller.destroyProcessingThread();
        controller.destroyCaptureThread();
        QVERIFY(!controller.captureThread());
        QVERIFY(!controller.processingThread());
    }
    removeScriptedCameras();
}

void TestController::captureSizeAfterSizeChange_data()
{
    QTest::addColumn<QSize>("asked");
    QTest::addColumn<QSize>("delivered");
    QTest::newRow("granted") << QSize(320, 240) << QSize(320, 240);
    QTest::newRow("refused") << QSize(800, 600) << QSize(160, 120);
}

void TestController::captureSizeAfterSizeChange()
{
    QFETCH(QSize, asked);
    QFETCH(QSize, delivered);
    CameraScript script;
    script.defaultSize = QSize(160, 120);
    script.sizes = {QSize(320, 240), QSize(640, 480)};
    EngineRig rig(script, QSize(640, 480));
    rig.start();
    QTRY_VERIFY_WITH_TIMEOUT(rig.frames.size() >= 2, 10000);
    rig.engine().captureThread()->changeResolution(asked.width(), asked.height());
    // The new size is known as soon as changeResolution returns, not only once frames arrive.
    QCOMPARE(QSize(rig.engine().captureWidth(), rig.engine().captureHeight()), delivered);
    // Example: asked 800x600, which is not offered, so frames and size fall back to 160x120.
    QTRY_COMPARE_WITH_TIMEOUT(rig.frames.last().size(), delivered, 10000);
}

void TestController::recordingOpenAtTeardownIsKept()
{
    CameraScript script;
    script.defaultSize = QSize(160, 120);
    EngineRig rig(atRecordingRate(script));
    QTemporaryDir dir;
    const QString name = dir.filePath("kept.avi");
    rig.start();
    QTRY_VERIFY_WITH_TIMEOUT(rig.frames.size() >= 2, 10000);
    const EngineRig::Span span = rig.record(name, 5);
    QVERIFY(span.first >= 0);
    rig.stop();
    // Its end is reported, so that whoever listens can list it.
    QCoreApplication::sendPostedEvents();
    const QVector<QPair<QString, int>> statuses = {{name, 1}, {name, 0}};
    QCOMPARE(rig.statuses, statuses);
    const AviContents avi = readAvi(name);
    QVERIFY(avi.opened);
    // The file holds exactly the frames numbered span.first to span.end - 1, with none missing at
    // either end.
    QCOMPARE(avi.frameCount, span.end - span.first);
    QCOMPARE(avi.numbers.first(), span.first);
    QCOMPARE(avi.numbers.last(), span.end - 1);
}

void TestController::queriesAnswerWhileTheCameraReads_data()
{
    QTest::addColumn<bool>("stalled");
    QTest::newRow("a frame period inside the read") << false;
    QTest::newRow("a camera that holds its frame") << true;
}

// The window's thread asks while the loop waits in a read: the answer must
// not wait for the read, so it comes while that read is still under way.
void TestController::queriesAnswerWhileTheCameraReads()
{
    QFETCH(bool, stalled);
    constexpr int readMs = 4000;
    CameraScript script;
    script.defaultSize = QSize(320, 240);
    // Not stalled, a read lasts a 4000 ms frame period. Stalled, the camera holds its frame until
    // released.
    script.frameIntervalMs = stalled ? 5 : readMs;
    EngineRig rig(script);
    ScriptedDevice &camera = rig.camera();
    camera.setHeld(stalled);
    // Frees a held read a read time after it began, so that a query that
    // waits for it returns.
    QSemaphore finished;
    // Unholds the camera after readMs at the latest. A query that waited on the read would then
    // return, and the changed read counters would fail the check.
    const std::unique_ptr<QThread> release(QThread::create([&finished, &camera] {
        finished.tryAcquire(1, readMs);
        camera.setHeld(false);
    }));
    // Releasing the semaphore ends the helper early and joins it, also when a check fails.
    const auto joinRelease = qScopeGuard([&finished, &release] {
        finished.release();
        release->wait();
    });
    rig.start();
    // The first read has begun: numbered its frame, or waits for one.
    QVERIFY(QTest::qWaitFor([&camera, stalled] {
        // The first read has begun: its frame was already counted (not stalled) or none yet
        // (stalled).
        return camera.readsUnderWay() == 1 && camera.framesDelivered() == (stalled ? 0 : 1);
    }, 20000));
    release->start();

    const QVector<QPair<const char *, std::function<int()>>> queries = {
        {"captureWidth", [&rig] { return rig.engine().captureWidth(); }},
        {"captureHeight", [&rig] { return rig.engine().captureHeight(); }},
        {"isCameraOpen", [&rig] { return int(rig.engine().captureThread()->isCameraOpen()); }},
    };
    const QVector<int> expected = {320, 240, 1};
    for (int i = 0; i < queries.size(); ++i) {
        const int value = queries.at(i).second();
        // Checked after each query: the same single read is still under way, so the answer did not
        // wait for it.
        QVERIFY2(camera.readsUnderWay() == 1 && camera.framesDelivered() == (stalled ? 0 : 1),
                 queries.at(i).first);
        QCOMPARE(value, expected.at(i));
    }
    QCOMPARE(camera.framesDelivered(), stalled ? 0 : 1);
}

QTEST_MAIN(TestController)
#include "tst_controller.moc"
