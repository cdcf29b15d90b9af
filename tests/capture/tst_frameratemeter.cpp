#include "frameratemeter.h"

#include <QtTest>

namespace {

QVector<int> repeated(const QVector<int> &gaps, int times)
{
    QVector<int> all;
    for (int n = 0; n < times; ++n)
        all += gaps;
    return all;
}

// One frame as the loop sees it.
struct Frame
{
    int receivedGap = 0;        // since the frame before
    double cameraMsecs = 0;     // 0: none
    bool cameraOpened = false;  // the first of a camera opened anew
};
using Frames = QVector<Frame>;

// count frames received with the gaps of the cycle received, and taken
// cameraGap apart from cameraStart on.
Frames taken(int count, const QVector<int> &received, double cameraStart, double cameraGap)
{
    Frames frames;
    for (int n = 0; n < count; ++n)
        frames.append({received.at(n % received.size()), cameraStart + n * cameraGap, false});
    return frames;
}

Frames opened(Frames frames)
{
    frames.first().cameraOpened = true;
    return frames;
}

Frames withoutTime(Frames frames, int index)
{
    frames[index].cameraMsecs = 0;
    return frames;
}

// The camera's clock jumps by msecs at frame index, and goes on from there.
Frames jumped(Frames frames, int index, double msecs)
{
    for (int n = index; n < frames.size(); ++n)
        frames[n].cameraMsecs += msecs;
    return frames;
}

// Frame index reached the loop msecs late, and the next one at once.
Frames delayed(Frames frames, int index, int msecs)
{
    frames[index].receivedGap += msecs;
    frames[index + 1].receivedGap = 0;
    return frames;
}

// A pause of msecs before frame index, in both clocks.
Frames paused(Frames frames, int index, int msecs)
{
    frames[index].receivedGap += msecs;
    return jumped(frames, index, msecs);
}

// Of a steady clock, as a driver's are: an hour on.
constexpr double cameraStart = 3600000;
constexpr double fifteenFps = 1000.0 / 15;

} // namespace

Q_DECLARE_METATYPE(Frames)

class TestFrameRateMeter : public QObject
{
    Q_OBJECT

private slots:
    void rateOfGaps_data();
    void rateOfGaps();
    void rateOfCameraTimes_data();
    void rateOfCameraTimes();
};

void TestFrameRateMeter::rateOfGaps_data()
{
    QTest::addColumn<QVector<int>>("gaps");
    QTest::addColumn<int>("expected");

    QTest::newRow("first frame only") << QVector<int>() << 0;
    QTest::newRow("one frame short of a block") << repeated({50}, 15) << 0;
    QTest::newRow("a block of 50 ms") << repeated({50}, 16) << 20;
    QTest::newRow("a gap of 0 is no frame") << QVector<int>{0} + repeated({50}, 15) << 0;
    QTest::newRow("blocks, not a sliding window") << repeated({100}, 16) + repeated({20}, 15) << 10;
    QTest::newRow("the next block") << repeated({100}, 16) + repeated({20}, 16) << 50;
    QTest::newRow("hour-long gaps") << repeated({3600 * 1000}, 16) << 0;
    // 16 frames in 1064 ms, not the mean of 33 and 9 frames per second.
    QTest::newRow("alternating 30 and 103 ms") << repeated({30, 103}, 8) << 15;
    // A 15 fps camera as a millisecond clock sees it.
    QTest::newRow("steady 66 and 67 ms") << repeated({66, 67}, 8) << 15;
    QTest::newRow("68 ms, 14.7 rounded up") << repeated({68}, 16) << 15;
    QTest::newRow("69 ms, 14.49 rounded down") << repeated({69}, 16) << 14;
}

void TestFrameRateMeter::rateOfGaps()
{
    QFETCH(QVector<int>, gaps);
    QFETCH(int, expected);
    FrameRateMeter meter;
    // Far from 0, as a steady clock's reading may be.
    FrameTiming timing;
    timing.receivedMsecs = 123456789;
    meter.frameAt(timing);
    for (int gap : gaps) {
        timing.receivedMsecs += gap;
        meter.frameAt(timing);
    }
    QCOMPARE(meter.framesPerSecond(), expected);
}

void TestFrameRateMeter::rateOfCameraTimes_data()
{
    QTest::addColumn<Frames>("frames");
    QTest::addColumn<int>("expected");

    // A 15 fps camera just opened: receipt alone would give 36.
    QTest::newRow("a burst, by the camera's times")
        << taken(17, {30, 11, 41}, cameraStart, fifteenFps) << 15;
    QTest::newRow("no camera times: by receipt") << taken(17, {50}, 0, 0) << 20;
    QTest::newRow("negative camera times: by receipt")
        << taken(17, {50}, -cameraStart, fifteenFps) << 20;
    QTest::newRow("camera times standing still: by receipt")
        << taken(17, {50}, cameraStart, 0) << 20;
    QTest::newRow("camera times going back: by receipt")
        << taken(17, {50}, cameraStart, -fifteenFps) << 20;
    // 14 gaps of 66.7 ms and the 2 beside the frame of 50 ms.
    QTest::newRow("a frame without a time")
        << withoutTime(taken(17, {50}, cameraStart, fifteenFps), 8) << 15;
    // Opened again after a pause, at 10 fps: 16 gaps of 100 ms, none across.
    QTest::newRow("a camera opened anew starts a block")
        << taken(10, {66}, cameraStart, fifteenFps)
               + opened(taken(17, {100}, cameraStart + 5000, 100)) << 10;
    // Not the last block's rate, which was the camera's as it was.
    QTest::newRow("until then, the frames since the opening")
        << taken(17, {66}, cameraStart, fifteenFps)
               + opened(taken(16, {100}, cameraStart + 5000, 100)) << 10;
    QTest::newRow("a few frames since the opening")
        << taken(17, {66}, cameraStart, fifteenFps)
               + opened(taken(3, {100}, cameraStart + 5000, 100)) << 10;
    QTest::newRow("a few frames since the opening, by receipt")
        << taken(17, {66}, 0, 0) + opened(taken(3, {200}, 0, 0)) << 5;
    // The start-up rule then holds, as before the first block.
    QTest::newRow("one frame since the opening: none")
        << taken(17, {66}, cameraStart, fifteenFps)
               + opened(taken(1, {100}, cameraStart + 5000, 100)) << 0;
    QTest::newRow("opened anew without camera times")
        << taken(10, {66}, 0, 0) + opened(taken(17, {100}, 0, 0)) << 10;
    // While frames still come at 15 fps: the gap of receipt, not 10 s.
    QTest::newRow("the camera's clock jumps ahead")
        << jumped(taken(17, {66, 67}, cameraStart, fifteenFps), 8, 10000) << 15;
    QTest::newRow("the camera's clock jumps ahead after an opening")
        << taken(17, {66}, cameraStart, fifteenFps)
               + opened(jumped(taken(5, {100}, cameraStart + 5000, 100), 2, 10000)) << 10;
    // Both clocks agree on a stall: 16 frames in 3 s.
    QTest::newRow("a pause in both clocks counts")
        << paused(taken(17, {66, 67}, cameraStart, fifteenFps), 8, 2000) << 5;
    // The frames waited while the loop was busy; the camera's times are true.
    QTest::newRow("a late frame: by the camera's times")
        << delayed(taken(17, {66, 67}, cameraStart, fifteenFps), 8, 2000) << 15;
}

void TestFrameRateMeter::rateOfCameraTimes()
{
    QFETCH(Frames, frames);
    QFETCH(int, expected);
    FrameRateMeter meter;
    FrameTiming timing;
    timing.receivedMsecs = 123456789;
    for (const Frame &frame : frames) {
        timing.receivedMsecs += frame.receivedGap;
        if (frame.cameraOpened) {
            // The pause while the camera opens.
            timing.receivedMsecs += 3000;
            meter.cameraOpened();
        }
        timing.cameraMsecs = frame.cameraMsecs;
        meter.frameAt(timing);
    }
    QCOMPARE(meter.framesPerSecond(), expected);
}

QTEST_MAIN(TestFrameRateMeter)
#include "tst_frameratemeter.moc"
