/*
 * Drives CaptureThread against scripted cameras plugged into CameraBench. It checks what the
 * thread asks of a camera when it opens, the order and size of the frames it queues, retries after
 * an unplug, size changes, frame forms and timing, stops, drivers that throw, and stills. init and
 * cleanup give each test function fresh scripted cameras and a fresh SysfsFixture, so each test
 * plugs its own device. Frames are taken either by Consumer in its own thread or by popping the
 * FrameQueue directly, when the queue is large enough that capture never waits. DebugLog lets a
 * test count and time the lines logged while it lives.
 */
#include "capturethread.h"
#include "debuglog.h"
#include "enginetypes.h"
#include "framedecoder.h"
#include "framequeue.h"
#include "scriptedcamera.h"
#include "sysfsfixture.h"

#include <QFileInfo>
#include <QImageReader>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <memory>
#include <opencv2/imgcodecs.hpp>

namespace {

// Passed to every CaptureThread and written into the fixture's USB camera entries, so both sides
// agree on the camera's identity.
constexpr int vid = 0x0C45;
constexpr int pid = 0x6366;

// Takes frames off the queue in its own thread, as the processing thread would.
class Consumer
{
public:
    // The loop runs until the destructor sets finished. An empty frame from pop is taken as
    // nothing to take yet, and the 2 ms sleep keeps the loop from spinning while it retries.
    explicit Consumer(FrameQueue *queue)
        : thread(QThread::create([this, queue] {
              while (!finished) {
                  FrameForm form;
                  const cv::Mat frame = queue->pop(nullptr, &form);
                  if (frame.empty()) {
                      QThread::msleep(2);
                      continue;
                  }
                  QMutexLocker locker(&mutex);
                  // Number and size are appended under one lock, so the two vectors stay the same
                  // length and index i in each describes the same frame.
                  numbers.append(frameNumber(frame));
                  sizes.append(QSize(form.size.width, form.size.height));
              }
          }))
    {
        // Popping begins as soon as a Consumer exists, so it must be built after the queue and
        // destroyed before it.
        thread->start();
    }
    // The flag is seen at the top of the next pass, so the wait returns after at most the current
    // pop and one 2 ms sleep.
    ~Consumer()
    {
        finished = true;
        thread->wait();
    }
    int count() const
    {
        QMutexLocker locker(&mutex);
        return numbers.size();
    }
    QVector<int> frameNumbers() const
    {
        QMutexLocker locker(&mutex);
        return numbers;
    }
    QSize lastSize() const
    {
        QMutexLocker locker(&mutex);
        return sizes.isEmpty() ? QSize() : sizes.last();
    }

private:
    // Atomic because the test thread writes it and the consumer thread reads it.
    std::atomic<bool> finished{false};
    // Mutable so the const accessors can lock it.
    mutable QMutex mutex;
    QVector<int> numbers;
    QVector<QSize> sizes;
    // Declared last, so it is constructed after the fields the thread uses. It is also destroyed
    // first, after the destructor has already joined it.
    std::unique_ptr<QThread> thread;
};

// The single pop frees a queue slot in case the capture loop is blocked pushing into a full queue.
// Without it, wait would not return while the queue stayed full (see
// stopWhileQueueIsFullEndsOnceSlotIsFreed).
void stopThread(CaptureThread &thread, FrameQueue &queue)
{
    thread.requestStop();
    queue.pop();
    thread.wait();
}

} // namespace

class TestCaptureThread : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void openAsksForSizeAndMotionJpeg_data();
    void openAsksForSizeAndMotionJpeg();
    void framesFlowInOrder();
    void unplugAndPlugBack_data();
    void unplugAndPlugBack();
    void changeResolution_data();
    void changeResolution();
    void changeResolutionDropsStaleFrames();
    void framesDecodeToTheCamerasPicture_data();
    void framesDecodeToTheCamerasPicture();
    void framesCarryTheirTiming_data();
    void framesCarryTheirTiming();
    void stopWhileQueueIsFullEndsOnceSlotIsFreed();
    void stopWhileWaitingForFrameTakesEffectAfterIt();
    void cameraThatThrows_data();
    void cameraThatThrows();
    void closeCameraReportsOnlyWhenOpen();
    void grabStill_data();
    void grabStill();

private:
    std::unique_ptr<SysfsFixture> fixture;
};

void TestCaptureThread::init()
{
    // Scripted cameras are installed before the fixture is made, and cleanup undoes both in
    // reverse order.
    installScriptedCameras();
    fixture = std::make_unique<SysfsFixture>();
    // A QVERIFY failing in init fails the test function that follows it.
    QVERIFY(fixture->isValid());
}

void TestCaptureThread::cleanup()
{
    fixture.reset();
    removeScriptedCameras();
}

void TestCaptureThread::openAsksForSizeAndMotionJpeg_data()
{
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("opens") << true << QSize(320, 240);
    // A camera that does not open reports 0x0, not the size asked for or its default.
    QTest::newRow("does not open") << false << QSize(0, 0);
}

void TestCaptureThread::openAsksForSizeAndMotionJpeg()
{
    QFETCH(bool, opens);
    QFETCH(QSize, expected);
    CameraScript script;
    script.defaultSize = QSize(160, 120);
    script.sizes = {QSize(320, 240)};
    script.opens = opens;
    auto device = CameraBench::instance().plug(2, script);
    DebugLog log;
    FrameQueue queue(5);
    // The constructor opens the camera itself, so everything below is checked without the thread
    // ever starting.
    CaptureThread thread(&queue, 2, 320, 240, vid, pid);
    QCOMPARE(thread.isCameraOpen(), opens);
    QCOMPARE(QSize(thread.frameWidth(), thread.frameHeight()), expected);
    QCOMPARE(device->lastApiPreference(), int(cv::CAP_V4L2));
    // Motion-JPEG is asked for only once the camera has opened; a camera that fails to open sees
    // no fourcc request.
    QCOMPARE(device->lastFourcc(), opens ? double(mjpgFourcc) : 0.0);
    QCOMPARE(mjpgFourcc, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'));
    // Each construction logs the device index exactly once.
    QCOMPARE(log.count("device #2"), 1);
}

void TestCaptureThread::framesFlowInOrder()
{
    CameraScript script;
    script.defaultSize = QSize(160, 120);
    auto device = CameraBench::instance().plug(0, script);
    FrameQueue queue(5);
    CaptureThread thread(&queue, 0, 160, 120, vid, pid);
    {
        // Scoped so the consumer's thread is joined before the capture thread and queue, declared
        // outside, are destroyed.
        Consumer consumer(&queue);
        thread.start();
        QTRY_VERIFY_WITH_TIMEOUT(consumer.count() >= 20, 10000);
        stopThread(thread, queue);
        const QVector<int> numbers = consumer.frameNumbers();
        // The first 20 numbers must be exactly 0 to 19: no frame is dropped, duplicated or
        // reordered while the consumer keeps up.
        for (int i = 0; i < 20; ++i)
            QCOMPARE(numbers.at(i), i);
        QCOMPARE(consumer.lastSize(), QSize(160, 120));
    }
}

void TestCaptureThread::unplugAndPlugBack_data()
{
    QTest::addColumn<int>("node");
    QTest::addColumn<bool>("grantedBefore");
    QTest::addColumn<bool>("grantedNow");
    QTest::addColumn<QSize>("delivered");
    QTest::newRow("same index") << 0 << true << true << QSize(320, 240);
    QTest::newRow("another index") << 3 << true << true << QSize(320, 240);
    // The camera no longer offers 320x240, so after the replug it delivers its default 160x120.
    QTest::newRow("refuses the size now: its own") << 3 << true << false << QSize(160, 120);
    // A recording goes on at the size the camera gave, not the one asked for.
    QTest::newRow("refused it before, grants it now: the size it gave")
        << 3 << false << true << QSize(160, 120);
}

void TestCaptureThread::unplugAndPlugBack()
{
    QFETCH(int, node);
    QFETCH(bool, grantedBefore);
    QFETCH(bool, grantedNow);
    QFETCH(QSize, delivered);
    CameraScript script;
    script.defaultSize = QSize(160, 120);
    if (grantedBefore)
        script.sizes = {QSize(320, 240)};
    // Bus path "1-1" is the camera's place before the unplug; the replug below may use another.
    fixture->addUsbCamera(0, vid, pid, "Microscope", QString(), "1-1");
    auto device = CameraBench::instance().plug(0, script);
    FrameQueue queue(5);
    CaptureThread thread(&queue, 0, 320, 240, vid, pid);
    Consumer consumer(&queue);
    DebugLog log;
    thread.start();
    QTRY_VERIFY_WITH_TIMEOUT(consumer.count() >= 3, 10000);
    QCOMPARE(consumer.lastSize(), grantedBefore ? QSize(320, 240) : QSize(160, 120));

    CameraBench::instance().unplug(0);
    fixture->removeNode(0);
    // At least four failures are needed for three gaps. Each gap must be 180 ms or more but under
    // 2 s, so retries are paced: neither a busy loop nor a stall.
    QTRY_VERIFY_WITH_TIMEOUT(log.count("can not update frames") >= 4, 10000);
    const QVector<qint64> failures = log.times("can not update frames");
    for (int i = 1; i < failures.size(); ++i) {
        const qint64 gap = failures.at(i) - failures.at(i - 1);
        QVERIFY2(gap >= 180 && gap < 2000, qPrintable(QString::number(gap)));
    }
    QVERIFY(log.count("reopen device #0") >= 3);
    // While unplugged, the thread reports the camera closed and its width as 0.
    QVERIFY(!thread.isCameraOpen());
    QCOMPARE(thread.frameWidth(), 0);

    // The same device object is plugged back, so its request counters carry on; the script changes
    // only in rows where the grant changes.
    if (grantedNow != grantedBefore) {
        script.sizes = grantedNow ? QVector<QSize>{QSize(320, 240)} : QVector<QSize>{};
        device->setScript(script);
    }
    const int sizeRequests = device->sizeRequests();
    const int fourccRequests = device->fourccRequests();
    const int before = consumer.count();
    // For node 3 the bus path becomes "1-4", so in those rows the camera comes back under another
    // index and another path.
    fixture->addUsbCamera(node, vid, pid, "Microscope", QString(), QString("1-%1").arg(node + 1));
    CameraBench::instance().plug(node, device);
    QTRY_VERIFY_WITH_TIMEOUT(consumer.count() >= before + 5, 10000);
    // Asked for the size it delivered before, and for Motion-JPEG again.
    QCOMPARE(consumer.lastSize(), delivered);
    QVERIFY(thread.isCameraOpen());
    QCOMPARE(QSize(thread.frameWidth(), thread.frameHeight()), delivered);
    // The reopen makes exactly two size requests and one fourcc request beyond those made before
    // the unplug.
    QCOMPARE(device->sizeRequests(), sizeRequests + 2);
    QCOMPARE(device->fourccRequests(), fourccRequests + 1);
    QCOMPARE(device->lastFourcc(), double(mjpgFourcc));
    QCOMPARE(device->lastApiPreference(), int(cv::CAP_V4L2));
    stopThread(thread, queue);
    // Stopping logs its line once, even after the many failed reopens.
    QVERIFY(log.count("Stopping capture thread...") == 1);
}

void TestCaptureThread::changeResolution_data()
{
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("closedFirst");
    QTest::addColumn<QSize>("asked");
    QTest::addColumn<QSize>("delivered");
    QTest::addColumn<bool>("reopened");
    QTest::newRow("granted") << true << false << QSize(320, 240) << QSize(320, 240) << false;
    // 1280x1024 is not offered, so the camera falls back to its default 160x120, and the thread
    // reopens it to get that size.
    QTest::newRow("refused") << true << false << QSize(1280, 1024) << QSize(160, 120) << true;
    QTest::newRow("stopped thread") << false << false << QSize(320, 240) << QSize(320, 240)
                                    << false;
    // A closed camera is opened by the size change, which is why openCount rises in this row too.
    QTest::newRow("closed camera") << false << true << QSize(320, 240) << QSize(320, 240)
                                   << false;
}

void TestCaptureThread::changeResolution()
{
    QFETCH(bool, running);
    QFETCH(bool, closedFirst);
    QFETCH(QSize, asked);
    QFETCH(QSize, delivered);
    QFETCH(bool, reopened);
    CameraScript script;
    script.defaultSize = QSize(160, 120);
    script.sizes = {QSize(320, 240), QSize(640, 480)};
    auto device = CameraBench::instance().plug(1, script);
    FrameQueue queue(5);
    // Opened at 640x480, so every row starts from a size other than the one asked for.
    CaptureThread thread(&queue, 1, 640, 480, vid, pid);
    if (closedFirst)
        thread.closeCamera();
    Consumer consumer(&queue);
    if (running) {
        thread.start();
        QTRY_VERIFY_WITH_TIMEOUT(consumer.count() >= 3, 10000);
        QCOMPARE(consumer.lastSize(), QSize(640, 480));
    }
    // Taken after start, so only openings caused by changeResolution are counted.
    const int opens = device->openCount();
    DebugLog log;
    thread.changeResolution(asked.width(), asked.height());

    QCOMPARE(log.count("reopen camera!"), reopened ? 1 : 0);
    // Worked cases: "refused" reopens, and "closed camera" opens from closed, so each adds 1;
    // "granted" and "stopped thread" reuse the open camera and add 0.
    QCOMPARE(device->openCount(), opens + (reopened || closedFirst ? 1 : 0));
    QVERIFY(thread.isCameraOpen());
    QCOMPARE(QSize(thread.frameWidth(), thread.frameHeight()), delivered);
    // The change leaves the loop as it found it: running stays running and stopped stays stopped.
    QCOMPARE(thread.isRunning(), running);
    if (running) {
        const int before = consumer.count();
        QTRY_VERIFY_WITH_TIMEOUT(consumer.count() >= before + 3, 10000);
        QCOMPARE(consumer.lastSize(), delivered);
        // This line comes from the change itself, which halts the running loop before starting it
        // again. stopThread's own line is logged only after this check.
        QCOMPARE(log.count("Stopping capture thread..."), 1);
        stopThread(thread, queue);
    }
}

// Frames of the old size still queued are not passed on after the change.
void TestCaptureThread::changeResolutionDropsStaleFrames()
{
    CameraScript script;
    script.defaultSize = QSize(160, 120);
    script.sizes = {QSize(320, 240)};
    CameraBench::instance().plug(0, script);
    // Room enough that the loop never waits: nobody takes frames here.
    FrameQueue queue(1000);
    CaptureThread thread(&queue, 0, 160, 120, vid, pid);
    thread.start();
    // Several 160x120 frames are queued before the change, and nobody takes them.
    QTRY_VERIFY_WITH_TIMEOUT(queue.size() >= 5, 10000);

    thread.changeResolution(320, 240);
    // The drain below must see only 320x240 frames. So the frames queued before the change are
    // gone, not just outnumbered.
    QTRY_VERIFY_WITH_TIMEOUT(queue.size() >= 3, 10000);
    FrameForm form;
    for (cv::Mat frame = queue.pop(nullptr, &form); !frame.empty();
         frame = queue.pop(nullptr, &form))
        QCOMPARE(QSize(form.size.width, form.size.height), QSize(320, 240));
    stopThread(thread, queue);
}

void TestCaptureThread::framesDecodeToTheCamerasPicture_data()
{
    // The camera's format at 160x120 and at 320x240, and the form its frames
    // come in at each.
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("largerFormat");
    QTest::addColumn<int>("largerKind");
    // Plain ints, since the data columns are int and are compared with int(form.kind).
    const int jpeg = FrameForm::Jpeg;
    const int yuyv = FrameForm::Yuyv;
    const int pixels = FrameForm::Pixels;
    QTest::newRow("Motion-JPEG") << QByteArray("MJPG") << jpeg << QByteArray("MJPG") << jpeg;
    QTest::newRow("YUYV") << QByteArray("YUYV") << yuyv << QByteArray("YUYV") << yuyv;
    QTest::newRow("UYVY") << QByteArray("UYVY") << pixels << QByteArray("UYVY") << pixels;
    QTest::newRow("RGB24") << QByteArray("RGB3") << pixels << QByteArray("RGB3") << pixels;
    QTest::newRow("YUV420") << QByteArray("YU12") << pixels << QByteArray("YU12") << pixels;
    QTest::newRow("Motion-JPEG, UYVY at the larger size")
        << QByteArray("MJPG") << jpeg << QByteArray("UYVY") << pixels;
    QTest::newRow("RGB24, Motion-JPEG at the larger size")
        << QByteArray("RGB3") << pixels << QByteArray("MJPG") << jpeg;
}

// Motion-JPEG and YUYV come as the camera's bytes, which the engine decodes;
// the back end converts any other format. Either way each frame decodes to
// the camera's picture: after the opening, a size change and a reopen.
void TestCaptureThread::framesDecodeToTheCamerasPicture()
{
    QFETCH(QByteArray, format);
    QFETCH(int, kind);
    QFETCH(QByteArray, largerFormat);
    QFETCH(int, largerKind);
    const QSize small(160, 120);
    const QSize large(320, 240);
    CameraScript script;
    script.defaultSize = small;
    script.sizes = {large};
    // Each size whose format is not MJPG is listed in withoutMotionJpeg and sets otherFormat.
    // Example: "Motion-JPEG, UYVY at the larger size" lists only 320x240, with otherFormat "UYVY".
    // Rows with two non-MJPG sizes use one format for both, so a single otherFormat suffices.
    for (const auto &sized : {qMakePair(small, format), qMakePair(large, largerFormat)}) {
        if (sized.second != "MJPG") {
            script.withoutMotionJpeg.append(sized.first);
            script.otherFormat = sized.second;
        }
    }
    CameraBench::instance().plug(0, script);
    // Room enough that the loop never waits: frames are taken one at a time.
    FrameQueue queue(1000);
    CaptureThread thread(&queue, 0, small.width(), small.height(), vid, pid);
    thread.start();
    // Also when a step fails: a thread is not destroyed running.
    const auto stop = qScopeGuard([&thread, &queue] { stopThread(thread, queue); });

    struct Step
    {
        const char *name;
        QSize asked;
        QSize delivered;
        int kind;
    };
    // The third step asks for a size the camera refuses, so the thread reopens it at 160x120, and
    // the frames must come back in the first step's form.
    const Step steps[] = {{"opened", small, small, kind},
                          {"resized", large, large, largerKind},
                          {"refused, reopened", QSize(1280, 1024), small, kind}};
    for (const Step &step : steps) {
        // The first step asks for the size the thread opened at, so nothing is changed for it.
        if (step.asked != small)
            thread.changeResolution(step.asked.width(), step.asked.height());
        QTRY_VERIFY_WITH_TIMEOUT(queue.size() >= 1, 10000);
        FrameForm form;
        const cv::Mat frame = queue.pop(nullptr, &form);
        QVERIFY2(int(form.kind) == step.kind, step.name);
        const cv::Mat picture = FrameDecoder().pixels(frame, form, FrameDecoder::Bgr);
        QVERIFY2(QSize(picture.cols, picture.rows) == step.delivered, step.name);
        // The number read from the decoded picture lets the camera's own frame for that number be
        // rebuilt for comparison.
        const int number = frameNumber(picture);
        QVERIFY2(number >= 0, step.name);
        // Within what YUYV's shared chroma and the camera's JPEG lose; red
        // and blue swapped, or grey, are far off.
        const cv::Mat camera = scriptedFrame(step.delivered, number);
        // Mean absolute difference per channel value: for 160x120 the L1 norm is divided by 57600
        // values, so the threshold of 8 is an average of 8 levels out of 255.
        const double error = cv::norm(picture, camera, cv::NORM_L1) / (picture.total() * 3);
        QVERIFY2(error < 8, qPrintable(QString("%1: %2").arg(step.name).arg(error)));
    }
}

void TestCaptureThread::framesCarryTheirTiming_data()
{
    QTest::addColumn<double>("stampInterval");
    // About 66.7 ms between camera stamps; 0 stands for a back end that gives no stamps, so each
    // frame's camera time is expected to be 0.
    QTest::newRow("the camera's times") << 1000.0 / 15;
    QTest::newRow("a back end without times") << 0.0;
}

// Each frame comes with the camera's time of it and the camera's opening;
// a size change and a replug each open it anew.
void TestCaptureThread::framesCarryTheirTiming()
{
    QFETCH(double, stampInterval);
    CameraScript script;
    script.defaultSize = QSize(160, 120);
    script.sizes = {QSize(320, 240)};
    script.stampIntervalMs = stampInterval;
    // The fixture entry is made before the camera is plugged, and it stays through the unplug, so
    // the replug below finds the same node.
    fixture->addUsbCamera(0, vid, pid, "Microscope", QString(), "1-1");
    auto device = CameraBench::instance().plug(0, script);
    // Room enough that the loop never waits: nobody takes frames here.
    FrameQueue queue(1000);
    CaptureThread thread(&queue, 0, 160, 120, vid, pid);
    DebugLog log;
    // The openings of the frames queued from now on, each frame's time checked.
    const auto openings = [&queue, stampInterval] {
        QSet<int> found;
        if (!QTest::qWaitFor([&queue] { return queue.size() >= 3; }, 10000))
            return found;
        FrameTiming timing;
        for (cv::Mat frame = queue.pop(&timing); !frame.empty(); frame = queue.pop(&timing)) {
            const double expected =
                stampInterval > 0 ? scriptedStamp(frameNumber(frame), stampInterval) : 0.0;
            if (timing.cameraMsecs != expected)
                return QSet<int>();
            found.insert(timing.opening);
        }
        return found;
    };
    thread.start();
    const QSet<int> first = openings();
    // All frames since start share one opening.
    QCOMPARE(first.size(), 1);

    thread.changeResolution(320, 240);
    const QSet<int> resized = openings();
    QCOMPARE(resized.size(), 1);
    // A size change opens the camera anew, so its opening is numbered higher.
    QVERIFY(*resized.begin() > *first.begin());

    CameraBench::instance().unplug(0);
    // Waiting for a failed read makes sure the unplug has been noticed. Clearing the queue then
    // discards frames from before it, so the next set holds only openings from after the replug.
    QTRY_VERIFY_WITH_TIMEOUT(log.count("can not update frames") >= 1, 10000);
    queue.clear();
    CameraBench::instance().plug(0, device);
    const QSet<int> replugged = openings();
    QCOMPARE(replugged.size(), 1);
    QVERIFY(*replugged.begin() > *resized.begin());
    stopThread(thread, queue);
}

void TestCaptureThread::stopWhileQueueIsFullEndsOnceSlotIsFreed()
{
    CameraScript script;
    script.defaultSize = QSize(160, 120);
    // No frame interval, so the camera fills the 2-slot queue at once and the next push blocks.
    script.frameIntervalMs = 0;
    CameraBench::instance().plug(0, script);
    FrameQueue queue(2);
    CaptureThread thread(&queue, 0, 160, 120, vid, pid);
    DebugLog log;
    thread.start();
    QTRY_COMPARE_WITH_TIMEOUT(queue.size(), 2, 10000);
    thread.requestStop();
    // The stop request alone cannot end the thread while its push is blocked.
    QVERIFY(!thread.wait(300));
    // Freeing one slot lets the blocked push complete. Then the loop sees the stop, and the queue
    // is back to 2 frames.
    queue.pop();
    QVERIFY(thread.wait(10000));
    QCOMPARE(log.count("Stopping capture thread..."), 1);
    QCOMPARE(queue.size(), 2);
}

void TestCaptureThread::stopWhileWaitingForFrameTakesEffectAfterIt()
{
    CameraScript script;
    script.defaultSize = QSize(160, 120);
    auto device = CameraBench::instance().plug(0, script);
    FrameQueue queue(5);
    CaptureThread thread(&queue, 0, 160, 120, vid, pid);
    // Held, the camera's read blocks without delivering, so the loop sits inside a read.
    device->setHeld(true);
    thread.start();
    QTest::qWait(100);
    QCOMPARE(device->framesDelivered(), 0);

    thread.requestStop();
    // A stop request does not interrupt the read under way.
    QVERIFY(!thread.wait(300));
    device->setHeld(false);
    QVERIFY(thread.wait(10000));
    // The read under way ends, and its frame is passed on before the stop.
    QCOMPARE(device->framesDelivered(), 1);
    QCOMPARE(queue.size(), 1);
    // The frame passed on is the first the camera made.
    QCOMPARE(frameNumber(queue.pop()), 0);
}

void TestCaptureThread::cameraThatThrows_data()
{
    QTest::addColumn<int>("throwsFrom");
    QTest::addColumn<bool>("loopEnds");
    QTest::addColumn<bool>("changeStopsLoop");
    // After the size change: a camera that cannot tell its size delivers
    // nothing known.
    QTest::addColumn<QSize>("reported");
    // A throwing read ends the loop on its own, with no stop request.
    QTest::newRow("read: the loop ends") << int(CameraScript::Read) << true << false
                                         << QSize(160, 120);
    QTest::newRow("set: the size change returns, the loop stays stopped")
        << int(CameraScript::Set) << false << true << QSize(160, 120);
    // The size query throws, so nothing is known: 0x0 is reported, yet the loop keeps running.
    QTest::newRow("get: no size known") << int(CameraScript::Get) << false << false << QSize(0, 0);
}

// A driver that throws ends what it fails in, never the program.
void TestCaptureThread::cameraThatThrows()
{
    QFETCH(int, throwsFrom);
    QFETCH(bool, loopEnds);
    QFETCH(bool, changeStopsLoop);
    QFETCH(QSize, reported);
    CameraScript script;
    script.defaultSize = QSize(160, 120);
    script.sizes = {QSize(320, 240)};
    auto device = CameraBench::instance().plug(0, script);
    FrameQueue queue(5);
    CaptureThread thread(&queue, 0, 160, 120, vid, pid);
    Consumer consumer(&queue);
    thread.start();
    QTRY_VERIFY_WITH_TIMEOUT(consumer.count() >= 3, 10000);

    // Throwing begins only after frames have flowed, by swapping the script on the live device.
    script.throwsFrom = throwsFrom;
    device->setScript(script);
    // What it said when it opened.
    QCOMPARE(QSize(thread.frameWidth(), thread.frameHeight()), QSize(160, 120));
    if (loopEnds) {
        QVERIFY(thread.wait(10000));
        // The loop ended, but the camera is still reported open.
        QVERIFY(thread.isCameraOpen());
        return;
    }
    thread.changeResolution(320, 240);
    // Example: with "set" the change returns with the loop stopped, and with "get" it returns
    // running.
    QCOMPARE(thread.isRunning(), !changeStopsLoop);
    QCOMPARE(QSize(thread.frameWidth(), thread.frameHeight()), reported);
    if (thread.isRunning()) {
        const int before = consumer.count();
        QTRY_VERIFY_WITH_TIMEOUT(consumer.count() >= before + 3, 10000);
        stopThread(thread, queue);
    }
}

void TestCaptureThread::closeCameraReportsOnlyWhenOpen()
{
    // Plugged without a script, so the camera keeps the bench's default behaviour.
    CameraBench::instance().plug(0);
    FrameQueue queue(5);
    CaptureThread thread(&queue, 0, 640, 480, vid, pid);
    DebugLog log;
    thread.closeCamera();
    QVERIFY(!thread.isCameraOpen());
    QCOMPARE(thread.frameWidth(), 0);
    // A second close on a closed camera logs nothing, so the log holds exactly one line.
    thread.closeCamera();
    QCOMPARE(log.count("Camera successfully disconnected."), 1);
    QCOMPARE(log.lines().size(), 1);
}

void TestCaptureThread::grabStill_data()
{
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("written");
    QTest::newRow("between two reads of the loop") << true << false << "still.bmp" << true;
    QTest::newRow("loop at rest") << false << false << "still.bmp" << true;
    QTest::newRow("closed camera") << false << true << "still.bmp" << false;
    // The folder does not exist, so grabStill returns false and writes no file, even with the
    // camera open.
    QTest::newRow("missing folder") << true << false << "absent/still.bmp" << false;
}

void TestCaptureThread::grabStill()
{
    QFETCH(bool, running);
    QFETCH(bool, closed);
    QFETCH(QString, name);
    QFETCH(bool, written);
    CameraScript script;
    script.defaultSize = QSize(160, 120);
    auto device = CameraBench::instance().plug(0, script);
    FrameQueue queue(5);
    CaptureThread thread(&queue, 0, 160, 120, vid, pid);
    if (closed)
        thread.closeCamera();
    Consumer consumer(&queue);
    if (running) {
        thread.start();
        QTRY_VERIFY_WITH_TIMEOUT(consumer.count() >= 3, 10000);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    // Frames are numbered from 0, so after N deliveries any number of N or more belongs to a frame
    // read after this point. Example: 5 delivered means the still must be frame 5 or later, not
    // one already taken.
    const int delivered = device->framesDelivered();

    QCOMPARE(thread.grabStill(path), written);
    QCOMPARE(QFileInfo::exists(path), written);
    if (written) {
        const cv::Mat still = cv::imread(path.toStdString());
        QCOMPARE(QSize(still.cols, still.rows), QSize(160, 120));
        // Exact: a BMP keeps every pixel, so the frame's own number reads back.
        QVERIFY(frameNumber(still) >= delivered);
        // The content is checked too, not just the file name.
        QCOMPARE(QImageReader(path).format(), QByteArray("bmp"));
    }
    if (running) {
        const int before = consumer.count();
        // Grabbing a still leaves the loop running: frames keep reaching the consumer.
        QTRY_VERIFY_WITH_TIMEOUT(consumer.count() >= before + 3, 10000);
        stopThread(thread, queue);
    }
}

QTEST_MAIN(TestCaptureThread)
#include "tst_capturethread.moc"
