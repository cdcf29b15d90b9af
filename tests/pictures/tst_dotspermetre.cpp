/*
 * Tests the conversions between a microscope magnification and the dots per metre stored in a
 * picture, measured against a base resolution of the screen's dpi in dots per metre. Reading back
 * divides the stored value by the base, and writing multiplies the magnification by the base and
 * rounds. Any value that cannot be stored gives no result. Magnifications below 1 or beyond the
 * accepted range are not calibrated, and a photo then gets 1890 dots per metre, which reads back
 * as no magnification.
 */
#include "dotspermetre.h"

#include <QtTest>

#include <cmath>
#include <limits>

class TestDotsPerMetre : public QObject
{
    Q_OBJECT

private slots:
    void baseResolution_data();
    void baseResolution();
    void readBack_data();
    void readBack();
    void dotsPerMetre_data();
    void dotsPerMetre();
    void accepted_data();
    void accepted();
    void photo_data();
    void photo();
};

void TestDotsPerMetre::baseResolution_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<float>("base");
    // 96 dpi is 96 × 1000 / 25.4 dots per metre, held as a float; the exact float is compared.
    QTest::newRow("96") << 96 << 3779.527587890625f;
    QTest::newRow("120") << 120 << float(120 * 1000 / 25.4);
    // A dpi of zero or below gives a base of zero, not a negative one.
    QTest::newRow("0") << 0 << 0.0f;
    QTest::newRow("negative") << -96 << 0.0f;
}

void TestDotsPerMetre::baseResolution()
{
    QFETCH(int, dpi);
    QFETCH(float, base);
    // The scope operator is needed because the slot of the same name hides the free function.
    QCOMPARE(::baseResolution(dpi), base);
}

void TestDotsPerMetre::readBack_data()
{
    QTest::addColumn<double>("dotsPerMetre");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<double>("magnification");
    QTest::addColumn<bool>("calibrated");
    // 3780 / 3779.5276 gives 1.000125, just above 1, so a standard photo counts as calibrated.
    QTest::newRow("standard photo") << 3780.0 << 96 << 1.000125 << true;
    QTest::newRow("taken at 50") << 189000.0 << 96 << 50.00625 << true;
    QTest::newRow("taken without magnification") << 1890.0 << 96 << 0.0 << false;
    // Anything below the base reads as magnification 0, so 1890, 3779, zero and negative values
    // are all uncalibrated.
    QTest::newRow("just below the base") << 3779.0 << 96 << 0.0 << false;
    QTest::newRow("zero") << 0.0 << 96 << 0.0 << false;
    QTest::newRow("negative") << -189000.0 << 96 << 0.0 << false;
    QTest::newRow("unreadable picture") << 0.0 << 0 << 0.0 << false;
    QTest::newRow("no dpi") << 189000.0 << 0 << 0.0 << false;
    QTest::newRow("int limit") << double(std::numeric_limits<int>::max()) << 96
                               << std::numeric_limits<int>::max() / 3779.527587890625 << true;
}

void TestDotsPerMetre::readBack()
{
    QFETCH(double, dotsPerMetre);
    QFETCH(int, dpi);
    QFETCH(double, magnification);
    QFETCH(bool, calibrated);
    const double read = magnificationFromDotsPerMetre(dotsPerMetre, dpi);
    // A tolerance of 1e-6 absorbs the float base; the message prints the value read to 8 decimals.
    QVERIFY2(qAbs(read - magnification) < 1e-6, qPrintable(QString::number(read, 'f', 8)));
    QCOMPARE(isCalibrated(read), calibrated);
}

void TestDotsPerMetre::dotsPerMetre_data()
{
    const double inf = std::numeric_limits<double>::infinity();
    QTest::addColumn<double>("magnification");
    QTest::addColumn<double>("base");
    QTest::addColumn<int>("dots");    // -1: nothing a file can carry
    QTest::newRow("1") << 1.0 << 3780.0 << 3780;
    QTest::newRow("50") << 50.0 << 3780.0 << 189000;
    QTest::newRow("2.5") << 2.5 << 3780.0 << 9450;
    // 1.5 × 3779 = 5668.5, which rounds up to 5669.
    QTest::newRow("half up") << 1.5 << 3779.0 << 5669;
    // 50.006 × 3779.5276 is about 188999.06, which rounds to 188999, not the 189023 that 3780
    // would give.
    QTest::newRow("against the float base") << 50.006 << double(::baseResolution()) << 188999;
    // 568105 × 3780 = 2147436900 fits in an int; 568119 × 3780 = 2147489820 passes 2147483647, so
    // it gives no result.
    QTest::newRow("largest that fits") << 568105.0 << 3780.0 << 2147436900;
    QTest::newRow("beyond the int range") << 568119.0 << 3780.0 << -1;
    QTest::newRow("1e9") << 1e9 << 3780.0 << -1;
    QTest::newRow("inf") << inf << 3780.0 << -1;
    QTest::newRow("-inf") << -inf << 3780.0 << -1;
    QTest::newRow("nan") << std::nan("") << 3780.0 << -1;
    QTest::newRow("zero") << 0.0 << 3780.0 << -1;
    QTest::newRow("negative") << -2.0 << 3780.0 << -1;
}

void TestDotsPerMetre::dotsPerMetre()
{
    QFETCH(double, magnification);
    QFETCH(double, base);
    QFETCH(int, dots);
    const std::optional<int> result = dotsPerMetreFromMagnification(magnification, base);
    // value_or(-1) turns no result into the table's -1.
    QCOMPARE(result.value_or(-1), dots);
}

void TestDotsPerMetre::accepted_data()
{
    QTest::addColumn<double>("magnification");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("1") << 1.0 << true;
    QTest::newRow("50.006") << 50.006 << true;
    // 1.0 up to 1733.75 is accepted; both ends are included.
    QTest::newRow("largest") << 1733.75 << true;
    QTest::newRow("beyond the largest") << 1733.76 << false;
    QTest::newRow("2000") << 2000.0 << false;
    QTest::newRow("below 1") << 0.99 << false;
    QTest::newRow("zero") << 0.0 << false;
    QTest::newRow("inf") << std::numeric_limits<double>::infinity() << false;
    QTest::newRow("nan") << std::nan("") << false;
}

void TestDotsPerMetre::accepted()
{
    QFETCH(double, magnification);
    QFETCH(bool, accepted);
    QCOMPARE(isAcceptedMagnification(magnification), accepted);
}

void TestDotsPerMetre::photo_data()
{
    QTest::addColumn<double>("magnification");
    QTest::addColumn<int>("dots");
    QTest::newRow("none") << 0.0 << 1890;
    QTest::newRow("below 1") << 0.99 << 1890;
    QTest::newRow("exactly 1") << 1.0 << 3780;
    QTest::newRow("2.5") << 2.5 << 9450;
    QTest::newRow("50") << 50.0 << 189000;
    // 1733.75 × 3780 = 6553575; these rows match a base of 3780.
    QTest::newRow("largest") << 1733.75 << 6553575;
    // Rejected magnifications, infinities and NaN all fall back to 1890.
    QTest::newRow("beyond the largest") << 1733.76 << 1890;
    QTest::newRow("too large for a file") << 1e9 << 1890;
    QTest::newRow("inf") << double(std::numeric_limits<float>::infinity()) << 1890;
    QTest::newRow("nan") << std::nan("") << 1890;
}

void TestDotsPerMetre::photo()
{
    QFETCH(double, magnification);
    QFETCH(int, dots);
    QCOMPARE(photoDotsPerMetre(magnification), dots);
}

// These functions need no application object, so none is made.
QTEST_APPLESS_MAIN(TestDotsPerMetre)
#include "tst_dotspermetre.moc"
