/*
 * Tests the clock that places captured frames on a recording's time line. Each row lists frames by
 * receipt time, camera time and opening. frameGap() is checked on pairs for the gap it picks and
 * for whether that gap came from the camera's clock or from receipt. A fresh RecordingClock is fed
 * each list through frameAt() and checked for the positions it returns. The rows cover missing,
 * negative, NaN, repeated, backward and jumping camera times, late receipts and a camera opened
 * anew.
 */
#include "recordingclock.h"

#include <QtTest>

namespace {

// Of a steady clock, as a driver's are: an hour on.
constexpr double anHour = 3600000;

// One captured frame as a row describes it; timingOf() turns it into the FrameTiming the clock
// takes.
struct Frame
{
    qint64 received;
    double camera; // 0: none
    // Which opening of the camera took the frame; reopenedFrom() moves frames to opening 2.
    int opening;
};
using Frames = QVector<Frame>;

// Taken at the camera times given (0: none), received at the receipts given,
// of the camera's first opening.
Frames frames(const QVector<qint64> &received, const QVector<double> &camera)
{
    Frames all;
    for (int n = 0; n < received.size(); ++n)
        all.append({received.at(n) + 123456789, camera.at(n), 1});
    return all;
}

// Marks every frame from index on as taken after the camera was opened a second time.
Frames reopenedFrom(Frames all, int index)
{
    for (int n = index; n < all.size(); ++n)
        all[n].opening = 2;
    return all;
}

FrameTiming timingOf(const Frame &frame)
{
    FrameTiming timing;
    timing.receivedMsecs = frame.received;
    timing.cameraMsecs = frame.camera;
    timing.opening = frame.opening;
    return timing;
}

} // namespace

// Lets Frames and FrameGap::Source be QTest data columns.
Q_DECLARE_METATYPE(Frames)
Q_DECLARE_METATYPE(FrameGap::Source)

class TestRecordingClock : public QObject
{
    Q_OBJECT

private slots:
    void gapBetweenTwoFrames_data();
    void gapBetweenTwoFrames();
    void framesOnTheLine_data();
    void framesOnTheLine();
};

void TestRecordingClock::gapBetweenTwoFrames_data()
{
    QTest::addColumn<Frames>("pair");
    QTest::addColumn<double>("msecs");
    QTest::addColumn<FrameGap::Source>("source");

    const double h = anHour;
    // The camera's gap of 66.5 is used even though the two frames arrived only 5 ms apart.
    QTest::newRow("a burst: the camera's") << frames({0, 5}, {h, h + 66.5}) << 66.5 << FrameGap::Camera;
    QTest::newRow("a late frame: the camera's") << frames({0, 2000}, {h, h + 66.5}) << 66.5
                                                << FrameGap::Camera;
    // A zero, negative or NaN camera time on either frame, or two frames from different openings,
    // fall back to the receipt gap.
    QTest::newRow("no camera time: receipt") << frames({0, 50}, {h, 0}) << 50.0 << FrameGap::Receipt;
    QTest::newRow("none before: receipt") << frames({0, 50}, {0, h}) << 50.0 << FrameGap::Receipt;
    QTest::newRow("negative times: receipt") << frames({0, 50}, {-h, -h + 66}) << 50.0
                                             << FrameGap::Receipt;
    QTest::newRow("not a number: receipt") << frames({0, 50}, {h, qQNaN()}) << 50.0
                                           << FrameGap::Receipt;
    QTest::newRow("another opening: receipt") << reopenedFrom(frames({0, 50}, {h, h + 66}), 1)
                                              << 50.0 << FrameGap::Receipt;
    // A camera time that repeats or goes back gives the receipt gap and marks the camera as
    // stalled.
    QTest::newRow("a time repeated: stalled") << frames({0, 50}, {h, h}) << 50.0
                                              << FrameGap::ReceiptCameraStalled;
    QTest::newRow("a time stepping back: stalled") << frames({0, 50}, {h, h - 66}) << 50.0
                                                   << FrameGap::ReceiptCameraStalled;
    // The camera's gap may pass the receipt gap by at most a second: 1100 against 100 is kept, and
    // 1101 against 100 is a jump.
    QTest::newRow("ahead of receipt by a second: the camera's")
        << frames({0, 100}, {h, h + 1100}) << 1100.0 << FrameGap::Camera;
    QTest::newRow("ahead by more: a jump, receipt") << frames({0, 100}, {h, h + 1101}) << 100.0
                                                    << FrameGap::Receipt;
    // Receipts of 50 and then 0 give a gap of 0 rather than a negative one.
    QTest::newRow("a receipt going back is no gap") << frames({50, 0}, {0, 0}) << 0.0
                                                    << FrameGap::Receipt;
}

void TestRecordingClock::gapBetweenTwoFrames()
{
    QFETCH(Frames, pair);
    QFETCH(double, msecs);
    QFETCH(FrameGap::Source, source);
    const FrameGap gap = frameGap(timingOf(pair.at(0)), timingOf(pair.at(1)));
    QCOMPARE(gap.msecs, msecs);
    QCOMPARE(gap.source, source);
}

void TestRecordingClock::framesOnTheLine_data()
{
    QTest::addColumn<Frames>("taken");
    QTest::addColumn<QVector<double>>("expected");

    const double h = anHour;
    QTest::newRow("the first frame at 0") << frames({0}, {h}) << QVector<double>{0};
    QTest::newRow("a burst, by the camera's times")
        << frames({0, 5, 10, 80}, {h, h + 66.5, h + 133, h + 199.5})
        << QVector<double>{0, 66.5, 133, 199.5};
    QTest::newRow("no camera times: by receipt") << frames({0, 50, 120}, {0, 0, 0})
                                                 << QVector<double>{0, 50, 120};
    // The time from the frame before the repeat, not from the repeat.
    QTest::newRow("a time repeated counts nothing twice")
        << frames({0, 30, 60}, {h, h, h + 100}) << QVector<double>{0, 30, 100};
    // h + 50 steps back, so it takes the receipt gap, 100 + 50 = 150; h + 200 then counts from h +
    // 100 at 100, which gives 200.
    QTest::newRow("a time stepping back") << frames({0, 100, 150, 200}, {h, h + 100, h + 50, h + 200})
                                          << QVector<double>{0, 100, 150, 200};
    // The repeat is placed by receipt at 100, while h + 20 counted from h would be only 20, behind
    // it, so the frame stays at 100.
    QTest::newRow("never back on the line") << frames({0, 100, 120}, {h, h, h + 20})
                                            << QVector<double>{0, 100, 100};
    // A camera gap of 10100 against a receipt gap of 100 is a jump, so that frame is placed at 200
    // by receipt, and the next one counts 100 from the new camera time.
    QTest::newRow("the camera's clock jumps ahead")
        << frames({0, 100, 200, 300}, {h, h + 100, h + 10200, h + 10300})
        << QVector<double>{0, 100, 200, 300};
    // The 1500 ms delay in receipt is ignored; camera gaps of 100 give 200 and 300.
    QTest::newRow("a late frame keeps its camera time")
        << frames({0, 100, 1600, 1610}, {h, h + 100, h + 200, h + 300})
        << QVector<double>{0, 100, 200, 300};
    // The new opening's first gap by receipt, then its own clock.
    QTest::newRow("a camera opened anew")
        << reopenedFrom(frames({0, 100, 200, 260}, {h, h + 100, 5000, 5100}), 2)
        << QVector<double>{0, 100, 200, 300};
    // The untimed frame is placed by receipt, 66 + 54 = 120.
    QTest::newRow("a frame without a time between timed ones")
        << frames({0, 66, 120, 200}, {h, h + 66, 0, h + 200}) << QVector<double>{0, 66, 120, 200};
}

void TestRecordingClock::framesOnTheLine()
{
    QFETCH(Frames, taken);
    QFETCH(QVector<double>, expected);
    // One clock serves the whole row, because each position depends on the frames before it.
    RecordingClock clock;
    QVector<double> positions;
    for (const Frame &frame : qAsConst(taken))
        positions.append(clock.frameAt(timingOf(frame)));
    QCOMPARE(positions, expected);
}

QTEST_APPLESS_MAIN(TestRecordingClock)
#include "tst_recordingclock.moc"
