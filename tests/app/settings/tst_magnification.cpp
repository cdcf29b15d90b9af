/*
 * Checks how magnification values become text and how capture names are built from a moment.
 * Values of 1 or more show with three decimals, and anything lower, or NaN, shows the placeholder
 * passed in. Capture names are fifteen digits taken from the date and time.
 */
#include "magnification.h"

#include <QtTest>

#include <cmath>

class TestMagnification : public QObject
{
    Q_OBJECT

private slots:
    void text_data();
    void text();
    void captureNameIsTheMoment();
};

void TestMagnification::text_data()
{
    QTest::addColumn<double>("magnification");
    QTest::addColumn<QString>("text");
    // Only three decimals are kept, so 50.00625 shows as 50.006.
    QTest::newRow("50.00625") << 50.00625 << "50.006";
    QTest::newRow("1") << 1.0 << "1.000";
    QTest::newRow("12.5") << 12.5 << "12.500";
    // Values just under 1, as well as 0 and NaN below, give back whatever placeholder was passed
    // as the second argument.
    QTest::newRow("0.99") << 0.99 << "Keine";
    QTest::newRow("0") << 0.0 << "Keine";
    QTest::newRow("nan") << std::nan("") << "Keine";
}

void TestMagnification::text()
{
    QFETCH(double, magnification);
    QFETCH(QString, text);
    QCOMPARE(magnificationText(magnification, "Keine"), text);
}

void TestMagnification::captureNameIsTheMoment()
{
    const QDateTime moment(QDate(2022, 12, 14), QTime(14, 30, 12, 345));
    // The digits run as two-digit year, month, day, hour, minute and second, then three-digit
    // milliseconds: 22 12 14 14 30 12 345.
    QCOMPARE(captureName(moment), QString("221214143012345"));
    const QDateTime morning(QDate(2023, 1, 2), QTime(3, 4, 5, 6));
    // Small fields are zero-padded, so the 6 milliseconds become 006 and the name keeps fifteen
    // digits.
    QCOMPARE(captureName(morning), QString("230102030405006"));
    const QString now = captureName();
    // Without an argument the current moment is used, so only the shape of the result can be
    // checked.
    QVERIFY(QRegularExpression("^\\d{15}$").match(now).hasMatch());
}

QTEST_APPLESS_MAIN(TestMagnification)
#include "tst_magnification.moc"
