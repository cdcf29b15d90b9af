/*
 * Checks how ScaleCalibration turns pixel lengths into readings in the style's unit, and how it
 * gets its magnification from an explicit value, from a picture's resolution or from a line of
 * known size. Each test makes a DrawingStyle, hands it to a ScaleCalibration and reads the result
 * through the style's formatValue, so the unit and its name come from the style. The data rows
 * carry worked numbers. With a magnification below 1 a length reads as a thirtieth of its length
 * at the base resolution. The base resolution is 96 dots per inch, expressed in pixels per metre.
 */
#include "drawingstyle.h"
#include "measureunit.h"
#include "scalecalibration.h"

#include <QPixmap>
#include <QtTest>

#include <cmath>
#include <limits>

class TestScaleCalibration : public QObject
{
    Q_OBJECT

private slots:
    void constructionValues();
    void units_data();
    void units();
    void unitNamesTable();
    void photoReadsTheSameOnEveryScreen_data();
    void photoReadsTheSameOnEveryScreen();
    void calibrationMakesTheLineReadItsSize_data();
    void calibrationMakesTheLineReadItsSize();
};

void TestScaleCalibration::constructionValues()
{
    // The style's default unit is millimetres, as the "12.500 mm" reading in unitNamesTable shows.
    DrawingStyle style;
    const ScaleCalibration calibration(&style);
    // The ratio of the default 3780 pixels per metre to the base resolution: 3780 / 3779.5276 ≈
    // 1.000125.
    QCOMPARE(calibration.magnification, 1.0001250505447388);
    QCOMPARE(calibration.dpi, 96);
    QCOMPARE(calibration.pixelsPerMetre, 3780.0f);
    QCOMPARE(calibration.imageWidth, 0);
    QCOMPARE(calibration.imageHeight, 0);
    QCOMPARE(calibration.measureStyle, &style);
    // 96 dots per inch over 0.0254 metres per inch, 3779.5276, held as a float.
    QCOMPARE(ScaleCalibration::baseResolution(), 3779.527587890625f);
}

void TestScaleCalibration::units_data()
{
    QTest::addColumn<double>("pixels");
    QTest::addColumn<double>("magnification");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("text");
    // Magnification 0 means uncalibrated. 100 pixels are 26.458 mm at the base resolution, and a
    // thirtieth of that reads 0.882 mm.
    QTest::newRow("uncalibrated mm") << 100.0 << 0.0 << int(UnitMillimetre) << "0.882 mm";
    QTest::newRow("uncalibrated cm") << 100.0 << 0.0 << int(UnitCentimetre) << "0.088 cm";
    QTest::newRow("uncalibrated pixel") << 100.0 << 0.0 << int(UnitPixel) << "100.000 pixel";
    QTest::newRow("uncalibrated inch") << 100.0 << 0.0 << int(UnitInch) << "0.035 inch";
    // At magnification 1 the reading is the plain base-resolution length: 1000 / 3779.5276 m =
    // 264.583 mm.
    QTest::newRow("at 1 mm") << 1000.0 << 1.0 << int(UnitMillimetre) << "264.583 mm";
    QTest::newRow("at 1 cm") << 1000.0 << 1.0 << int(UnitCentimetre) << "26.458 cm";
    QTest::newRow("at 1 inch") << 1000.0 << 1.0 << int(UnitInch) << "10.417 inch";
    // Any magnification below 1 counts as uncalibrated, so this reads 264.583 / 30 = 8.819 mm.
    QTest::newRow("at 0.99, not calibrated") << 1000.0 << 0.99 << int(UnitMillimetre) << "8.819 mm";
    // 26.458 mm / 50 = 0.529 mm.
    QTest::newRow("at 50 mm") << 100.0 << 50.0 << int(UnitMillimetre) << "0.529 mm";
    // Pixel readings never depend on the magnification.
    QTest::newRow("at 50 pixel") << 100.0 << 50.0 << int(UnitPixel) << "100.000 pixel";
    // A unit index past the table or below zero reads as zero, and the unit name after the space
    // is empty.
    QTest::newRow("unit outside the table") << 100.0 << 50.0 << 9 << "0.000 ";
    QTest::newRow("negative unit") << 100.0 << 50.0 << -1 << "0.000 ";
}

void TestScaleCalibration::units()
{
    QFETCH(double, pixels);
    QFETCH(double, magnification);
    QFETCH(int, unit);
    QFETCH(QString, text);
    DrawingStyle style;
    style.unit = unit;
    ScaleCalibration calibration(&style);
    calibration.setMagnification(magnification);
    QCOMPARE(style.formatValue(calibration.lengthInUnit(pixels)), text);
}

void TestScaleCalibration::unitNamesTable()
{
    // Six units. The fifth is the degree sign and the sixth has an empty name.
    QCOMPARE(unitNames.size(), std::size_t(6));
    const QStringList names = {"mm", "cm", "pixel", "inch", QString(QChar(0x00b0)), QString()};
    for (int unit = 0; unit < names.size(); ++unit)
        QCOMPARE(unitName(unit), names.at(unit));
    // One past the table's end gives an empty name, not a failure.
    QCOMPARE(unitName(6), QString());
    DrawingStyle style;
    QCOMPARE(style.formatValue(12.5), QString("12.500 mm"));
    style.unit = UnitPixel;
    // Three decimals are kept whatever the unit.
    QCOMPARE(style.formatValue(2), QString("2.000 pixel"));
}

void TestScaleCalibration::photoReadsTheSameOnEveryScreen_data()
{
    QTest::addColumn<int>("dotsPerMetre");
    QTest::addColumn<double>("magnification");
    QTest::addColumn<float>("pixelsPerMetre");
    QTest::addColumn<QString>("hundredPixels");
    // The magnification is dotsPerMetre over the base resolution: 189000 / 3779.5276 = 50.00625.
    // The 100 pixels read 100 / 189000 m = 0.529 mm.
    QTest::newRow("taken at 50") << 189000 << 50.00625 << 189000.0f << "0.529 mm";
    QTest::newRow("standard photo") << 3780 << 1.000125 << 3780.0f << "26.455 mm";
    // 1890 / 3779.5276 = 0.5, which is below 1, so the magnification is 0. The 100 pixels at 1890
    // dots per metre are 52.91 mm, and a thirtieth of that reads 1.764 mm.
    QTest::newRow("taken without magnification") << 1890 << 0.0 << 1890.0f << "1.764 mm";
    // Without a resolution the base resolution is taken, so the reading equals the uncalibrated
    // default of 0.882 mm.
    QTest::newRow("no resolution at all") << 0 << 0.0 << 3779.527587890625f << "0.882 mm";
}

void TestScaleCalibration::photoReadsTheSameOnEveryScreen()
{
    QFETCH(int, dotsPerMetre);
    QFETCH(double, magnification);
    QFETCH(float, pixelsPerMetre);
    QFETCH(QString, hundredPixels);
    // Whatever dots per inch the screen gives the picture's pixmap (the
    // offscreen platform reports 100), the base stays the standard 96 dpi's.
    const int screenDpi = QPixmap(10, 10).logicalDpiX();
    // The same picture is read at several screen dpi values. Only the stored dpi may change, never
    // the magnification or the reading.
    for (const int dpi : {96, 100, 120, 144, screenDpi}) {
        DrawingStyle style;
        ScaleCalibration calibration(&style);
        calibration.readPicture(dotsPerMetre, dpi, 640, 480);
        // A tolerance is used because the magnification is computed. On failure the message prints
        // nine decimals.
        QVERIFY2(qAbs(calibration.magnification - magnification) < 1e-6,
                 qPrintable(QString::number(calibration.magnification, 'f', 9)));
        QCOMPARE(calibration.pixelsPerMetre, pixelsPerMetre);
        QCOMPARE(calibration.dpi, dpi);
        QCOMPARE(calibration.imageWidth, 640);
        QCOMPARE(calibration.imageHeight, 480);
        QCOMPARE(style.formatValue(calibration.lengthInUnit(100)), hundredPixels);
    }
}

void TestScaleCalibration::calibrationMakesTheLineReadItsSize_data()
{
    const double inf = std::numeric_limits<double>::infinity();
    QTest::addColumn<int>("dotsPerMetre");    // -1: reset to no magnification
    QTest::addColumn<int>("unit");
    QTest::addColumn<double>("actual");
    QTest::addColumn<QString>("magnification");
    QTest::addColumn<QString>("reads");    // the 100-pixel line after the calibration
    // 100 pixels are 26.458 mm at the base resolution, and reading 0.1 mm takes 26.458 / 0.1 =
    // 264.58. The picture rows expect the same result whatever the picture's own resolution.
    QTest::newRow("reset picture, mm") << -1 << int(UnitMillimetre) << 0.1 << "264.58" << "0.100 mm";
    QTest::newRow("own photo without magnification") << 1890 << int(UnitMillimetre) << 0.1 << "264.58"
                                                     << "0.100 mm";
    QTest::newRow("taken at 50") << 189000 << int(UnitMillimetre) << 0.1 << "264.58" << "0.100 mm";
    QTest::newRow("cm") << 1890 << int(UnitCentimetre) << 0.01 << "264.58" << "0.010 cm";
    // 100 pixels are 1.0417 inch at the base resolution: 1.0417 / 0.001 = 1041.67.
    QTest::newRow("inch") << 189000 << int(UnitInch) << 0.001 << "1041.67" << "0.001 inch";
    // 26.458 / 30 = 0.88, which is below 1 and would count as uncalibrated, so no reading is
    // checked.
    QTest::newRow("larger than the picture gives") << 1890 << int(UnitMillimetre) << 30.0 << "0.88"
                                                   << "";
    // In pixels the result is the current magnification times 100/10: 30 when uncalibrated gives
    // 300, and 50.00625 gives 500.06. Pixel readings ignore the magnification, so no reading is
    // checked.
    QTest::newRow("pixel, no magnification") << 1890 << int(UnitPixel) << 10.0 << "300.00" << "";
    QTest::newRow("pixel at 50") << 189000 << int(UnitPixel) << 10.0 << "500.06" << "";
    // Zero, negative, infinite, NaN and denormal lengths all give 0.
    QTest::newRow("zero") << 1890 << int(UnitMillimetre) << 0.0 << "0.00" << "";
    QTest::newRow("negative") << 1890 << int(UnitMillimetre) << -0.1 << "0.00" << "";
    QTest::newRow("inf") << 1890 << int(UnitMillimetre) << inf << "0.00" << "";
    QTest::newRow("nan") << 1890 << int(UnitMillimetre) << std::nan("") << "0.00" << "";
    QTest::newRow("denormal") << 1890 << int(UnitMillimetre) << 1e-320 << "0.00" << "";
}

void TestScaleCalibration::calibrationMakesTheLineReadItsSize()
{
    QFETCH(int, dotsPerMetre);
    QFETCH(int, unit);
    QFETCH(double, actual);
    QFETCH(QString, magnification);
    QFETCH(QString, reads);
    DrawingStyle style;
    style.unit = unit;
    ScaleCalibration calibration(&style);
    // -1 takes the path without a picture: 0.99 leaves the calibration uncalibrated.
    if (dotsPerMetre < 0)
        calibration.setMagnification(0.99);
    else
        calibration.readPicture(dotsPerMetre, 96, 640, 480);
    // The measured length is the 100-pixel line read in the current unit and state.
    const double result = calibration.magnificationForLength(calibration.lengthInUnit(100), actual);
    // Comparing two-decimal text avoids an exact floating-point match.
    QCOMPARE(QString::number(result, 'f', 2), magnification);
    if (reads.isEmpty())
        return;
    // Setting the rounded two-decimal value still brings the reading to the target at three
    // decimals.
    calibration.setMagnification(magnification.toDouble());
    QCOMPARE(style.formatValue(calibration.lengthInUnit(100)), reads);
}

QTEST_MAIN(TestScaleCalibration)
#include "tst_scalecalibration.moc"
