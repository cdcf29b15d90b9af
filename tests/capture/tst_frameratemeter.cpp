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

} // namespace

class TestFrameRateMeter : public QObject
{
    Q_OBJECT

private slots:
    void rateOfGaps_data();
    void rateOfGaps();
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
    qint64 at = 123456789;
    meter.frameAt(at);
    for (int gap : gaps) {
        at += gap;
        meter.frameAt(at);
    }
    QCOMPARE(meter.framesPerSecond(), expected);
}

QTEST_MAIN(TestFrameRateMeter)
#include "tst_frameratemeter.moc"
