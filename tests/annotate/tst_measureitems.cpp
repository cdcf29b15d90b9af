/*
 * Checks the measurement items on their own: their type numbers, the label text each computes from
 * the shared measurement style and the scene's magnification, where the label is painted, and that
 * every painted pixel falls inside the item's scene bounding rect. Each test gets a fresh SceneRig
 * in init, at magnification 0.99, and cleanup deletes it with every item it holds. Items are built
 * by makeItem, handed to the scene by add, and rendered with renderScene. The image is then read
 * back by colour: labelInk finds the blue label pixels, countInk counts one exact colour, and
 * crosses tests a line against a label box.
 */
#include "itemimage.h"
#include "measureangle.h"
#include "measurecircle.h"
#include "measurehalfcircle.h"
#include "measureline.h"
#include "scalecalibration.h"
#include "scenerig.h"

#include <QStyleOptionGraphicsItem>
#include <QtTest>

#include <memory>

// Lets MeasureUnit values sit in QTest data columns and be read back with QFETCH.
Q_DECLARE_METATYPE(MeasureUnit)

namespace {

// Picks which measurement item makeItem builds, and serves as a data column in the tests below.
enum class Shape { Line, Circle, HalfCircle, Angle };

// A measurement item of a shape over a line; for an angle the line is the
// first arm and the second arm runs from its apex to the given end.
std::unique_ptr<QGraphicsItem> makeItem(Shape shape, const DrawingStyle &style, const QLineF &line,
                                        const QPointF &secondEnd = QPointF())
{
    // Each of the four enumerators returns from its own case, so the final return is reached only
    // for a value outside them.
    switch (shape) {
    case Shape::Line: {
        auto item = std::make_unique<MeasureLine>(style);
        item->setLine(line);
        return item;
    }
    case Shape::Circle:
    case Shape::HalfCircle: {
        // A MeasureHalfCircle is held through a MeasureCircle pointer, so it derives from
        // MeasureCircle, and both take the same setLine call.
        std::unique_ptr<MeasureCircle> item = shape == Shape::Circle
                                                  ? std::make_unique<MeasureCircle>(style)
                                                  : std::make_unique<MeasureHalfCircle>(style);
        item->setLine(line);
        return item;
    }
    case Shape::Angle: {
        auto item = std::make_unique<MeasureAngle>(style);
        // Both arms share line.p1() as apex; with the default secondEnd of (0, 0), the second arm
        // runs from the apex to the scene origin.
        item->setArms(line, QLineF(line.p1(), secondEnd));
        return item;
    }
    }
    return nullptr;
}

// Opaque pixels of exactly that colour in a part of the image.
int countInk(const QImage &image, const QRect &part, const QColor &color)
{
    int count = 0;
    // Both bounds are inclusive because QRect::bottom() and right() name the last row and column;
    // QRect(0, 50, 200, 40) covers rows 50 to 89.
    for (int y = part.top(); y <= part.bottom(); ++y) {
        for (int x = part.left(); x <= part.right(); ++x) {
            if (image.pixelColor(x, y) == color)
                ++count;
        }
    }
    return count;
}

QString rectText(const QRect &rect)
{
    return QString("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// Where the label's own colour, blue, is drawn: the lines are red.
QRect labelInk(const QImage &image, const QPoint &origin)
{
    // Starts as a null rect, and a null rect joined with another with |= yields the other; the
    // result stays empty only when no pixel matched, which callers test with isEmpty(). The origin
    // shifts image pixels into scene coordinates: with an area at (-100, -100), pixel (100, 100)
    // is scene (0, 0).
    QRect label;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor ink = image.pixelColor(x, y);
            // Thresholds rather than one exact colour also catch the antialiased edge pixels of
            // the text: a pixel must be mostly opaque, strongly blue and low in red.
            if (ink.alpha() > 128 && ink.blue() > 128 && ink.red() < 64)
                label |= QRect(origin.x() + x, origin.y() + y, 1, 1);
        }
    }
    return label;
}

// True when the segment touches the box: either end lies in it, or the segment cuts one of its
// four edges. A segment wholly inside is caught by the first test, since both its ends are inside.
bool crosses(const QLineF &line, const QRectF &rect)
{
    if (rect.contains(line.p1()) || rect.contains(line.p2()))
        return true;
    const QLineF edges[] = {QLineF(rect.topLeft(), rect.topRight()), QLineF(rect.topRight(), rect.bottomRight()),
                            QLineF(rect.bottomRight(), rect.bottomLeft()),
                            QLineF(rect.bottomLeft(), rect.topLeft())};
    for (const QLineF &edge : edges) {
        // BoundedIntersection means the crossing lies on both segments, not on their extensions.
        if (line.intersects(edge, nullptr) == QLineF::BoundedIntersection)
            return true;
    }
    return false;
}

} // namespace

// Placed outside the anonymous namespace because Q_DECLARE_METATYPE specialises a template and
// must be used at global scope.
Q_DECLARE_METATYPE(Shape)

class TestMeasureItems : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void typeNumbers();
    void lineLabel_data();
    void lineLabel();
    void circleLabels_data();
    void circleLabels();
    void angleLabels_data();
    void angleLabels();
    void labelFollowsTheUnitAtOnce();
    void lineLabelIsCentredUnderTheLine();
    void paintsInsideItsBoundingRect_data();
    void paintsInsideItsBoundingRect();
    void circleLabelsStandClearOfTheLine_data();
    void circleLabelsStandClearOfTheLine();
    void labelsStayOnThePicture_data();
    void labelsStayOnThePicture();
    void itemsOutOfASceneKeepWorking();
    void measurementStyleWithoutALine();

private:
    // Gives the item to the scene. The returned raw pointer stays valid until cleanup deletes the
    // rig, and the scene with it.
    QGraphicsItem *add(std::unique_ptr<QGraphicsItem> item);

    // Recreated for every test function, so no item, style change or magnification carries over
    // from one test into the next.
    std::unique_ptr<SceneRig> rig;
};

void TestMeasureItems::initTestCase()
{
    // Set once for the whole run, before any rig exists. Label sizes and positions below depend on
    // the font's metrics, as lineLabelIsCentredUnderTheLine shows with QFontMetricsF.
    SceneRig::useProgramFont();
}

void TestMeasureItems::init()
{
    rig = std::make_unique<SceneRig>();
    // At 0.99, a 100 px line reads 0.882 mm, the same as the rows that set magnification 0.0. Rows
    // that need another value set it again.
    rig->scene.setMagnification(0.99);
}

void TestMeasureItems::cleanup()
{
    rig.reset();
}

QGraphicsItem *TestMeasureItems::add(std::unique_ptr<QGraphicsItem> item)
{
    // The scene takes ownership in addItem, so the unique_ptr must release the item rather than
    // delete it. The order matters: item.get() would be null after release().
    rig->scene.addItem(item.get());
    return item.release();
}

void TestMeasureItems::typeNumbers()
{
    const DrawingStyle &style = rig->styles.measureStyle;
    // QGraphicsItem::UserType is 65536, so these numbers are its offsets 10, 12, 13 and 14. Any
    // change to an item's Type enum shows up here.
    QCOMPARE(MeasureLine(style).type(), 65546);
    QCOMPARE(MeasureCircle(style).type(), 65548);
    QCOMPARE(MeasureHalfCircle(style).type(), 65549);
    QCOMPARE(MeasureAngle(style).type(), 65550);
}

void TestMeasureItems::lineLabel_data()
{
    QTest::addColumn<QLineF>("line");
    QTest::addColumn<double>("magnification");
    QTest::addColumn<MeasureUnit>("unit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    // Worked values: the first row's 100 px line gives 0.881943 mm, so one pixel is 0.00881943 mm.
    // The diagonal (0,0)-(60,80) is also 100 px long but reads 0.529166 mm at magnification 50. A
    // right-to-left line still gives a positive length, and UnitPixel gives the raw length, 50 for
    // (0,0)-(30,40).
    QTest::newRow("100 px uncalibrated") << QLineF(10, 50, 110, 50) << 0.0 << UnitMillimetre
                                         << "0.882 mm" << 0.881943;
    QTest::newRow("diagonal at 50") << QLineF(0, 0, 60, 80) << 50.0 << UnitMillimetre
                                    << "0.529 mm" << 0.529166;
    QTest::newRow("right to left in cm") << QLineF(300, 10, 200, 10) << 0.0 << UnitCentimetre
                                         << "0.088 cm" << 0.0881943;
    QTest::newRow("pixel") << QLineF(0, 0, 30, 40) << 50.0 << UnitPixel << "50.000 pixel" << 50.0;
    // A zero-length line still gets a label, with the value 0.000.
    QTest::newRow("length 0") << QLineF(5, 5, 5, 5) << 50.0 << UnitMillimetre << "0.000 mm" << 0.0;
}

void TestMeasureItems::lineLabel()
{
    QFETCH(QLineF, line);
    QFETCH(double, magnification);
    QFETCH(MeasureUnit, unit);
    QFETCH(QString, text);
    QFETCH(double, value);
    // The style is changed before makeItem, so the item is built with the row's unit.
    rig->styles.measureStyle.unit = unit;
    rig->scene.setMagnification(magnification);
    // Never painted: the value is the line's own.
    auto *item = static_cast<MeasureLine *>(add(makeItem(Shape::Line, rig->styles.measureStyle, line)));
    QCOMPARE(item->labelText(), text);
    // The value carries more digits than the label, so it is checked to within 5e-6, and a failure
    // prints it with seven decimals.
    QVERIFY2(qAbs(item->measuredValue() - value) < 5e-6, qPrintable(QString::number(item->measuredValue(), 'f', 7)));
}

void TestMeasureItems::circleLabels_data()
{
    QTest::addColumn<Shape>("shape");
    QTest::addColumn<double>("length");
    QTest::addColumn<double>("magnification");
    QTest::addColumn<MeasureUnit>("unit");
    QTest::addColumn<QString>("text");
    // The row values follow from the line: a diameter of 200 px is 1.764 mm, twice 0.882; C is pi
    // times D, 5.541; S is pi times R squared, 3.14159 x 0.882^2 = 2.444. The radius row reaches
    // the same circle from 100 px. In pixels, R = 10 gives C = 62.832 and S = 314.159.
    QTest::newRow("diameter 200 uncalibrated") << Shape::Circle << 200.0 << 0.0 << UnitMillimetre
                                               << "D=1.764 mm\nC=5.541 mm\nS=2.444 mm^2";
    QTest::newRow("radius 100 uncalibrated") << Shape::HalfCircle << 100.0 << 0.0 << UnitMillimetre
                                             << "R=0.882 mm\nC=5.541 mm\nS=2.444 mm^2";
    QTest::newRow("radius 100 at 50") << Shape::HalfCircle << 100.0 << 50.0 << UnitMillimetre
                                      << "R=0.529 mm\nC=3.325 mm\nS=0.880 mm^2";
    QTest::newRow("radius 10 in pixel") << Shape::HalfCircle << 10.0 << 50.0 << UnitPixel
                                        << "R=10.000 pixel\nC=62.832 pixel\nS=314.159 pixel^2";
    QTest::newRow("diameter 20 in pixel") << Shape::Circle << 20.0 << 50.0 << UnitPixel
                                          << "D=20.000 pixel\nC=62.832 pixel\nS=314.159 pixel^2";
}

void TestMeasureItems::circleLabels()
{
    QFETCH(Shape, shape);
    QFETCH(double, length);
    QFETCH(double, magnification);
    QFETCH(MeasureUnit, unit);
    QFETCH(QString, text);
    rig->styles.measureStyle.unit = unit;
    rig->scene.setMagnification(magnification);
    auto *item = static_cast<MeasureCircle *>(
        add(makeItem(shape, rig->styles.measureStyle, QLineF(150, 150, 150 + length, 150))));
    QCOMPARE(item->labelText(), text);
}

void TestMeasureItems::angleLabels_data()
{
    QTest::addColumn<QLineF>("firstArm");
    QTest::addColumn<QPointF>("secondEnd");
    QTest::addColumn<QString>("text");
    // Angles run counterclockwise on screen from the first arm to the second, in degrees. Scene y
    // grows downwards, so (0, -100) points straight up: right then up is 90, up then right is 270,
    // and down-right, 45 degrees below the first arm, is 360 - 45 = 315.
    QTest::newRow("right, then up") << QLineF(0, 0, 100, 0) << QPointF(0, -100) << "90.000";
    QTest::newRow("up, then right") << QLineF(0, 0, 0, -100) << QPointF(100, 0) << "270.000";
    QTest::newRow("opposite") << QLineF(0, 0, 100, 0) << QPointF(-50, 0) << "180.000";
    QTest::newRow("right, then down right") << QLineF(0, 0, 100, 0) << QPointF(100, 100) << "315.000";
    QTest::newRow("second arm of length 0") << QLineF(0, 0, 100, 0) << QPointF(0, 0) << "";
}

void TestMeasureItems::angleLabels()
{
    QFETCH(QLineF, firstArm);
    QFETCH(QPointF, secondEnd);
    QFETCH(QString, text);
    // The angle is never added to a scene and still gets its label, unlike a MeasureLine, whose
    // label stays empty out of a scene, as itemsOutOfASceneKeepWorking shows.
    auto item = makeItem(Shape::Angle, rig->styles.measureStyle, firstArm, secondEnd);
    QCOMPARE(static_cast<MeasureAngle *>(item.get())->labelText(), text);
}

void TestMeasureItems::labelFollowsTheUnitAtOnce()
{
    auto *item = static_cast<MeasureLine *>(
        add(makeItem(Shape::Line, rig->styles.measureStyle, QLineF(10, 50, 110, 50))));
    QCOMPARE(item->labelText(), QStringLiteral("0.882 mm"));
    // The unit is read from the style at each labelText() call, so changing it on the rig's style
    // relabels the existing item with no further call.
    rig->styles.measureStyle.unit = UnitCentimetre;
    QCOMPARE(item->labelText(), QStringLiteral("0.088 cm"));
    rig->scene.setMagnification(50);
    // Magnification 50 gives 0.529 mm per 100 px, which is 0.053 cm.
    QCOMPARE(item->labelText(), QStringLiteral("0.053 cm"));

    // The colour it was made with stays its own.
    rig->styles.measureStyle.color = Qt::darkGreen;
    // The second item is built after the colour change. Each band checked below is the 40 rows
    // under one line, where its label is drawn: blue appears only under the first line and dark
    // green only under the second.
    add(makeItem(Shape::Line, rig->styles.measureStyle, QLineF(10, 150, 110, 150)));
    const QImage image = renderScene(&rig->scene, QRect(0, 0, 200, 200));
    QVERIFY(countInk(image, QRect(0, 50, 200, 40), QColor(Qt::blue)) > 0);
    QCOMPARE(countInk(image, QRect(0, 50, 200, 40), QColor(Qt::darkGreen)), 0);
    QVERIFY(countInk(image, QRect(0, 150, 200, 40), QColor(Qt::darkGreen)) > 0);
}

void TestMeasureItems::lineLabelIsCentredUnderTheLine()
{
    // The line's centre is (200, 100), which the label's centre is compared against.
    const QLineF line(100, 100, 300, 100);
    auto *item = add(makeItem(Shape::Line, rig->styles.measureStyle, line));
    const QRect area(0, 0, 400, 300);
    const QImage image = renderScene(&rig->scene, area);

    const QRect label = labelInk(image, area.topLeft());
    QVERIFY(!label.isEmpty());
    // QRect::center() uses integer halves and names a pixel's top-left corner, so adding 0.5 moves
    // it to the pixel's middle; 1.5 px of slack allows for antialiasing.
    QVERIFY2(qAbs(label.center().x() + 0.5 - line.center().x()) <= 1.5, qPrintable(rectText(label)));
    // Under the line, in the box of the text's height and 4 more.
    const double boxHeight = QFontMetricsF(rig->styles.measureStyle.font).height() + 4;
    // label.top() > 100 keeps the text off the line at y = 100.
    QVERIFY2(label.top() > 100 && label.bottom() <= 100 + boxHeight, qPrintable(rectText(label)));
    const QRect bounds = item->sceneBoundingRect().toAlignedRect();
    // Everything painted, line and label, must lie in the item's bounding rect, or Qt may leave
    // stale pixels when it repaints the item.
    QVERIFY2(bounds.contains(inkBounds(image, area.topLeft())), qPrintable(rectText(bounds)));
}

void TestMeasureItems::paintsInsideItsBoundingRect_data()
{
    QTest::addColumn<Shape>("shape");
    QTest::addColumn<QLineF>("line");
    QTest::addColumn<QPointF>("secondEnd");
    QTest::addColumn<MeasureUnit>("unit");
    QTest::addColumn<int>("penWidth");
    const QPointF none;
    // The rows push the bounding rect's edge cases: a 5 px line under a long pixel label, an 8 px
    // pen, a 4 px circle with a pixel label, and angles whose arc or label may reach past their
    // arms.
    QTest::newRow("line") << Shape::Line << QLineF(100, 150, 300, 150) << none << UnitMillimetre << 2;
    QTest::newRow("short line, wide label") << Shape::Line << QLineF(200, 150, 205, 152) << none
                                            << UnitPixel << 2;
    QTest::newRow("right to left") << Shape::Line << QLineF(300, 100, 120, 140) << none << UnitInch << 2;
    QTest::newRow("straight down, wide pen") << Shape::Line << QLineF(200, 40, 200, 260) << none
                                             << UnitMillimetre << 8;
    QTest::newRow("circle") << Shape::Circle << QLineF(150, 150, 250, 170) << none << UnitMillimetre << 2;
    QTest::newRow("small circle, long label") << Shape::Circle << QLineF(200, 150, 204, 150) << none
                                              << UnitPixel << 8;
    QTest::newRow("radius circle") << Shape::HalfCircle << QLineF(200, 150, 260, 150) << none
                                   << UnitCentimetre << 2;
    QTest::newRow("angle with a wide arc") << Shape::Angle << QLineF(200, 150, 300, 150)
                                           << QPointF(300, 250) << UnitMillimetre << 2;
    QTest::newRow("angle, first arm down") << Shape::Angle << QLineF(200, 60, 200, 260)
                                           << QPointF(120, 60) << UnitMillimetre << 8;
    QTest::newRow("short first arm") << Shape::Angle << QLineF(200, 150, 204, 150)
                                     << QPointF(200, 100) << UnitMillimetre << 2;
}

void TestMeasureItems::paintsInsideItsBoundingRect()
{
    QFETCH(Shape, shape);
    QFETCH(QLineF, line);
    QFETCH(QPointF, secondEnd);
    QFETCH(MeasureUnit, unit);
    QFETCH(int, penWidth);
    rig->styles.measureStyle.unit = unit;
    // The pen width is set on the style before the item is built. With an 8 px pen, the stroke
    // extends 4 px past the geometry on each side.
    rig->styles.measureStyle.pen.setWidth(penWidth);
    QGraphicsItem *item = add(makeItem(shape, rig->styles.measureStyle, line, secondEnd));

    const QRect area(0, 0, 400, 300);
    const QRect ink = inkBounds(renderScene(&rig->scene, area), area.topLeft());
    const QRect bounds = item->sceneBoundingRect().toAlignedRect();
    QVERIFY(!ink.isEmpty());
    QVERIFY2(bounds.contains(ink), qPrintable(QString("ink %1 outside %2").arg(rectText(ink), rectText(bounds))));
}

void TestMeasureItems::circleLabelsStandClearOfTheLine_data()
{
    QTest::addColumn<Shape>("shape");
    QTest::addColumn<QLineF>("line");
    // The label must stay off the line whatever way the line runs (across, reversed, aslant or
    // upright) for both the diameter and the radius form.
    QTest::newRow("diameter across") << Shape::Circle << QLineF(80, 150, 320, 150);
    QTest::newRow("diameter right to left") << Shape::Circle << QLineF(320, 150, 80, 150);
    QTest::newRow("diameter aslant") << Shape::Circle << QLineF(110, 60, 290, 240);
    QTest::newRow("diameter upright") << Shape::Circle << QLineF(200, 30, 200, 270);
    QTest::newRow("radius") << Shape::HalfCircle << QLineF(200, 150, 330, 150);
    QTest::newRow("radius upwards") << Shape::HalfCircle << QLineF(200, 150, 200, 30);
    // Too small to hold the label: it stands outside the circle.
    QTest::newRow("small diameter") << Shape::Circle << QLineF(180, 150, 220, 150);
    QTest::newRow("small radius aslant") << Shape::HalfCircle << QLineF(200, 150, 214, 136);
}

void TestMeasureItems::circleLabelsStandClearOfTheLine()
{
    QFETCH(Shape, shape);
    QFETCH(QLineF, line);
    QGraphicsItem *item = add(makeItem(shape, rig->styles.measureStyle, line));
    const QRect area(0, 0, 400, 300);
    const QImage image = renderScene(&rig->scene, area);

    const QRect label = labelInk(image, area.topLeft());
    QVERIFY(!label.isEmpty());
    QVERIFY2(!crosses(line, QRectF(label)), qPrintable(rectText(label)));
    // Nor does the circle run through it: the label lies inside it or outside.
    const QRectF circle = static_cast<MeasureCircle *>(item)->circleRect(line);
    const QPointF centre = circle.center();
    const QRectF box(label);
    // If every corner is nearer the centre than the radius, the whole box lies inside the circle.
    // Clamping the centre into the box gives the box's nearest point; if that is beyond the
    // radius, the box lies wholly outside. For example, the row diameter across has centre (200,
    // 150) and radius 120.
    double farthest = 0;
    for (const QPointF &corner : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()})
        farthest = qMax(farthest, QLineF(centre, corner).length());
    const QPointF nearest(qBound(box.left(), centre.x(), box.right()), qBound(box.top(), centre.y(), box.bottom()));
    const double radius = circle.width() / 2;
    QVERIFY2(farthest < radius || QLineF(centre, nearest).length() > radius, qPrintable(rectText(label)));
    // Wherever the label is placed, it still has to lie inside the item's bounding rect.
    QVERIFY(item->sceneBoundingRect().toAlignedRect().contains(label));
}

void TestMeasureItems::labelsStayOnThePicture_data()
{
    QTest::addColumn<Shape>("shape");
    QTest::addColumn<QLineF>("line");
    QTest::addColumn<QPointF>("secondEnd");
    const QPointF none;
    // The picture is 400 x 300; the view shows the margin around it.
    QTest::newRow("line from the left margin") << Shape::Line << QLineF(-60, 100, 40, 100) << none;
    QTest::newRow("line out of the right edge") << Shape::Line << QLineF(350, 150, 450, 150) << none;
    QTest::newRow("line along the bottom edge") << Shape::Line << QLineF(100, 296, 300, 296) << none;
    QTest::newRow("line right to left along the top") << Shape::Line << QLineF(300, 4, 100, 4) << none;
    QTest::newRow("upright line at the right edge") << Shape::Line << QLineF(398, 50, 398, 250) << none;
    // The rows press lines, an angle and circles against each edge and a corner, so the label has
    // to be moved back inward; some lines start in the margin outside the picture.
    QTest::newRow("short line in the corner") << Shape::Line << QLineF(-10, -10, 3, 3) << none;
    QTest::newRow("angle along the bottom edge") << Shape::Angle << QLineF(100, 297, 300, 297)
                                                 << QPointF(100, 200);
    QTest::newRow("small circle at the bottom edge") << Shape::Circle << QLineF(180, 290, 220, 290) << none;
    QTest::newRow("circle over the left edge") << Shape::HalfCircle << QLineF(10, 150, 90, 150) << none;
}

// A label reaching past the picture's edge would be cut in a copy of the picture.
void TestMeasureItems::labelsStayOnThePicture()
{
    QFETCH(Shape, shape);
    QFETCH(QLineF, line);
    QFETCH(QPointF, secondEnd);
    // Gives the calibration a 400 x 300 picture, the size the label is checked against below.
    rig->scene.calibration()->readPicture(3780, 96, 400, 300);
    QGraphicsItem *item = add(makeItem(shape, rig->styles.measureStyle, line, secondEnd));

    // The render reaches 100 px past the picture on each side, so a label pushed into the margin
    // is still seen and fails the check instead of being cut off by the render.
    const QRect area(-100, -100, 600, 500);
    const QImage image = renderScene(&rig->scene, area);
    const QRect label = labelInk(image, area.topLeft());
    QVERIFY(!label.isEmpty());
    QVERIFY2(QRect(0, 0, 400, 300).contains(label), qPrintable(rectText(label)));
    const QRect bounds = item->sceneBoundingRect().toAlignedRect();
    // When the label is moved inward, the bounding rect must move with it.
    QVERIFY2(bounds.contains(inkBounds(image, area.topLeft())), qPrintable(rectText(bounds)));
}

void TestMeasureItems::itemsOutOfASceneKeepWorking()
{
    // Premultiplied ARGB cleared to transparent, as a plain target to paint on with no scene.
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Each shape is built and painted straight onto the painter, with a default style option and
    // no widget. A non-empty bounding rect and no crash are the pass conditions, since nothing
    // inspects the image.
    for (const Shape shape : {Shape::Line, Shape::Circle, Shape::HalfCircle, Shape::Angle}) {
        auto item = makeItem(shape, rig->styles.measureStyle, QLineF(50, 50, 150, 60), QPointF(60, 150));
        QVERIFY(!item->scene());
        QVERIFY(!item->boundingRect().isEmpty());
        QStyleOptionGraphicsItem option;
        item->paint(&painter, &option, nullptr);
    }
    // With no scene the line reports 0 and an empty label, where the same line in a scene reads
    // 0.882 mm.
    MeasureLine line(rig->styles.measureStyle);
    line.setLine(10, 10, 110, 10);
    QCOMPARE(line.measuredValue(), 0.0);
    QVERIFY(line.labelText().isEmpty());
}

void TestMeasureItems::measurementStyleWithoutALine()
{
    // NoPen is set on the shared style, and both items built next take it.
    rig->styles.measureStyle.pen.setStyle(Qt::NoPen);
    auto *line = add(makeItem(Shape::Line, rig->styles.measureStyle, QLineF(100, 50, 300, 50)));
    auto *circle = add(makeItem(Shape::Circle, rig->styles.measureStyle, QLineF(100, 200, 200, 200)));
    const QRect area(0, 0, 400, 300);
    const QImage image = renderScene(&rig->scene, area);

    bool redAtLine = false;
    bool redAtCircle = false;
    bool blueAtCircle = false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor ink = image.pixelColor(x, y);
            if (ink.alpha() == 0)
                continue;
            // Red marks line strokes and blue marks the label, as in labelInk. Transparent pixels
            // are skipped, and image pixels equal scene coordinates because the render starts at
            // (0, 0).
            const bool red = ink.red() > 128 && ink.blue() < 64;
            const bool blue = ink.blue() > 128 && ink.red() < 64;
            if (line->sceneBoundingRect().contains(x, y))
                redAtLine |= red;
            if (circle->sceneBoundingRect().contains(x, y)) {
                redAtCircle |= red;
                blueAtCircle |= blue;
            }
        }
    }
    // A measurement line still gets a solid pen; a circle draws no line but
    // still shows its value.
    QVERIFY(redAtLine);
    QVERIFY(!redAtCircle);
    QVERIFY(blueAtCircle);
}

QTEST_MAIN(TestMeasureItems)
#include "tst_measureitems.moc"
