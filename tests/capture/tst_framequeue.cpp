/*
 * Exercises FrameQueue, a bounded queue of cv::Mat frames passed from a producer thread to a
 * consumer. push waits while the queue is full and ignores empty frames; pop returns an empty Mat
 * at once when nothing is queued; pop and clear each make room that releases a waiting push;
 * waitForFrame sleeps until a frame is there. Frames are told apart by a number written into their
 * first pixel, and producers are QThread::create lambdas joined with generous timeouts.
 */
#include "framequeue.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <memory>

namespace {

cv::Mat numbered(int n)
{
    // The number is split over two channels, low byte in blue and high byte in green: 300 gives 44
    // and 1, so numbers up to 65535 survive.
    return cv::Mat(2, 2, CV_8UC3, cv::Scalar(n % 256, n / 256, 0));
}

int numberOf(const cv::Mat &m)
{
    const cv::Vec3b p = m.at<cv::Vec3b>(0, 0);
    // Reverses numbered: 44 + 256 * 1 gives back 300.
    return p[0] + 256 * p[1];
}

} // namespace

class TestFrameQueue : public QObject
{
    Q_OBJECT

private slots:
    void producerAndConsumerKeepOrderAndBound();
    void blockedPushIsReleased_data();
    void blockedPushIsReleased();
    void emptyFramesAreIgnored_data();
    void emptyFramesAreIgnored();
    void popOnEmptyQueueReturnsAtOnce();
    void waitForFrame_data();
    void waitForFrame();
    void framesShareTheirPixels();
    void capacityBelowOneHoldsOne_data();
    void capacityBelowOneHoldsOne();
};

void TestFrameQueue::producerAndConsumerKeepOrderAndBound()
{
    constexpr int capacity = 3;
    constexpr int count = 400;
    FrameQueue queue(capacity);
    std::atomic<int> largest{0};
    std::unique_ptr<QThread> producer(QThread::create([&] {
        for (int n = 0; n < count; ++n) {
            queue.push(numbered(n));
            // Sampled by both threads after each step, to catch the queue ever holding more than
            // its capacity.
            largest = std::max(largest.load(), queue.size());
        }
    }));
    producer->start();

    QVector<int> received;
    QElapsedTimer timer;
    timer.start();
    while (received.size() < count && timer.elapsed() < 20000) {
        const cv::Mat frame = queue.pop();
        if (frame.empty()) {
            // pop does not wait, so an empty result only means the producer is behind; the short
            // sleep keeps the loop from spinning.
            QThread::usleep(50);
            continue;
        }
        received.append(numberOf(frame));
        largest = std::max(largest.load(), queue.size());
    }
    QVERIFY(producer->wait(20000));
    QCOMPARE(received.size(), count);
    // Every frame arrives once, in the order it was pushed.
    for (int n = 0; n < count; ++n)
        QCOMPARE(received.at(n), n);
    QVERIFY(largest <= capacity);
}

void TestFrameQueue::blockedPushIsReleased_data()
{
    QTest::addColumn<bool>("byClear");
    QTest::addColumn<int>("expectedSize");
    // After a pop, frames 2 and 3 remain; after a clear, only frame 3, pushed once room appeared.
    QTest::newRow("pop") << false << 2;
    QTest::newRow("clear") << true << 1;
}

void TestFrameQueue::blockedPushIsReleased()
{
    QFETCH(bool, byClear);
    QFETCH(int, expectedSize);
    FrameQueue queue(2);
    queue.push(numbered(1));
    queue.push(numbered(2));
    std::atomic<bool> done{false};
    std::unique_ptr<QThread> producer(QThread::create([&] {
        queue.push(numbered(3));
        done = true;
    }));
    producer->start();
    // Gives the producer time to reach its push and block on the full queue.
    QTest::qWait(150);
    QVERIFY(!done);
    QCOMPARE(queue.size(), 2);

    if (byClear) {
        queue.clear();
    } else {
        QCOMPARE(numberOf(queue.pop()), 1);
    }
    QVERIFY(producer->wait(10000));
    QVERIFY(done);
    QCOMPARE(queue.size(), expectedSize);
    if (byClear)
        QCOMPARE(numberOf(queue.pop()), 3);
}

void TestFrameQueue::emptyFramesAreIgnored_data()
{
    QTest::addColumn<int>("queued");
    QTest::newRow("empty queue") << 0;
    QTest::newRow("full queue") << 2;
}

void TestFrameQueue::emptyFramesAreIgnored()
{
    QFETCH(int, queued);
    FrameQueue queue(2);
    for (int n = 0; n < queued; ++n)
        queue.push(numbered(n));
    // Nothing takes from the queue: a push that waited for room would
    // never return.
    std::unique_ptr<QThread> pusher(QThread::create([&queue] { queue.push(cv::Mat()); }));
    pusher->start();
    QVERIFY(pusher->wait(20000));
    QCOMPARE(queue.size(), queued);
}

void TestFrameQueue::popOnEmptyQueueReturnsAtOnce()
{
    FrameQueue queue(1);
    QVERIFY(queue.pop().empty());
    queue.push(numbered(7));
    QCOMPARE(numberOf(queue.pop()), 7);
    QVERIFY(queue.pop().empty());
    QCOMPARE(queue.size(), 0);
}

void TestFrameQueue::waitForFrame_data()
{
    QTest::addColumn<bool>("queuedBefore");
    QTest::newRow("a frame queued while it waits") << false;
    QTest::newRow("a frame already queued") << true;
}

// A consumer sleeps on the queue instead of polling it, and wakes with the
// frame: long before its limit, however busy the machine.
void TestFrameQueue::waitForFrame()
{
    QFETCH(bool, queuedBefore);
    FrameQueue queue(5);
    if (queuedBefore)
        queue.push(numbered(1));
    std::unique_ptr<QThread> producer(QThread::create([&queue] {
        QThread::msleep(50);
        queue.push(numbered(2));
    }));
    // With a frame already queued the producer is never started, so waitForFrame must return on
    // the frame that is there; wait() on a thread never started returns at once.
    if (!queuedBefore)
        producer->start();
    // A wait that missed the frame would run to its limit, and ctest's
    // timeout ends it.
    queue.waitForFrame(600000);
    QCOMPARE(queue.size(), 1);
    QCOMPARE(numberOf(queue.pop()), queuedBefore ? 1 : 2);
    producer->wait();
}

void TestFrameQueue::framesShareTheirPixels()
{
    FrameQueue queue(1);
    cv::Mat frame = numbered(5);
    queue.push(frame);
    const cv::Mat out = queue.pop();
    // The same data pointer: the queue passes on the Mat header, sharing the pixels rather than
    // cloning them.
    QCOMPARE(out.data, frame.data);
}

void TestFrameQueue::capacityBelowOneHoldsOne_data()
{
    QTest::addColumn<int>("capacity");
    QTest::newRow("0") << 0;
    QTest::newRow("-3") << -3;
}

void TestFrameQueue::capacityBelowOneHoldsOne()
{
    QFETCH(int, capacity);
    FrameQueue queue(capacity);
    // Zero and negative capacities are raised to one.
    QCOMPARE(queue.capacity(), 1);
    std::atomic<int> pushed{0};
    std::unique_ptr<QThread> producer(QThread::create([&] {
        for (int n = 0; n < 2; ++n) {
            queue.push(numbered(n));
            ++pushed;
        }
    }));
    producer->start();
    QTRY_COMPARE_WITH_TIMEOUT(pushed.load(), 1, 10000);
    // A further pause shows the second push is still blocked, not merely slow.
    QTest::qWait(100);
    QCOMPARE(pushed.load(), 1);
    QCOMPARE(queue.size(), 1);
    QCOMPARE(numberOf(queue.pop()), 0);
    // The pop made room, so the second push completes and the producer ends.
    QVERIFY(producer->wait(10000));
    QCOMPARE(numberOf(queue.pop()), 1);
}

QTEST_GUILESS_MAIN(TestFrameQueue)
#include "tst_framequeue.moc"
