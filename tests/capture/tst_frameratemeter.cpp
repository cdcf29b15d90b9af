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
