/*
 * Checks Arrow's head corners, its bounding rectangle and that its painting stays inside that
 * rectangle. The head is checked as points. Painting is checked by rendering a scene onto a
 * transparent image and taking the box of its non-transparent pixels, over data rows that vary the
 * line, pen width and join.
 */
#include "arrow.h"
#include "itemimage.h"

#include <QGraphicsScene>
#include <QPen>
#include <QtTest>

// Lets addColumn and QFETCH carry pen join styles.
Q_DECLARE_METATYPE(Qt::PenJoinStyle)

namespace {

QPen penOfWidth(int width, Qt::PenJoinStyle join = Qt::RoundJoin)
{
    // Round caps in every case; only the paint rows vary the join, since a mitre reaches past the
    // corner points.
    return QPen(QBrush(Qt::green, Qt::SolidPattern), width, Qt::SolidLine, Qt::RoundCap, join);
}

} // namespace

class TestArrow : public QObject
{
    Q_OBJECT

private slots:
    void headOfAHorizontalArrow();
    void noHeadWhenTooShort();
    void boundingRect_data();
    void boundingRect();
    void paintsInsideItsBoundingRect_data();
    void paintsInsideItsBoundingRect();
};

void TestArrow::headOfAHorizontalArrow()
{
    const QPolygonF head = Arrow::headPolygon(QLineF(0, 0, 100, 0));
    QCOMPARE(head.size(), 3);
    // The tip is the line's end point, and the other two corners lie about 20 units back, near
    // (81.0, -6.25) and (80.95, 6.10) for this line.
    QCOMPARE(head.at(0), QPointF(100, 0));
    QVERIFY2(qAbs(head.at(1).x() - 81.0026) < 1e-4 && qAbs(head.at(1).y() + 6.2530) < 1e-4,
             qPrintable(QString("%1 %2").arg(head.at(1).x(), 0, 'f', 5).arg(head.at(1).y(), 0, 'f', 5)));
    QVERIFY2(qAbs(head.at(2).x() - 80.9534) < 1e-4 && qAbs(head.at(2).y() - 6.1015) < 1e-4,
             qPrintable(QString("%1 %2").arg(head.at(2).x(), 0, 'f', 5).arg(head.at(2).y(), 0, 'f', 5)));
    QCOMPARE(qRound(QLineF(head.at(0), head.at(1)).length() * 1000), 20000);
    QCOMPARE(qRound(QLineF(head.at(0), head.at(2)).length() * 1000), 20000);
    QVERIFY(Arrow().type() == 65540);
}

void TestArrow::noHeadWhenTooShort()
{
    // A zero-length line has no direction, so there is no head.
    QVERIFY(Arrow::headPolygon(QLineF(5, 5, 5, 5)).isEmpty());

    // A line of length 1 is painted as the bare line.
    QGraphicsScene arrowScene;
    auto *arrow = new Arrow;
    arrow->setPen(penOfWidth(2));
    arrow->setLine(QLineF(50, 50, 51, 50));
    arrowScene.addItem(arrow);
    QGraphicsScene lineScene;
    lineScene.addLine(arrow->line(), arrow->pen());
    const QRect area(0, 0, 100, 100);
    // A pixel-for-pixel match with a plain line item of the same pen shows that no head was drawn.
    QCOMPARE(renderScene(&arrowScene, area), renderScene(&lineScene, area));
}

void TestArrow::boundingRect_data()
{
    QTest::addColumn<QLineF>("line");
    QTest::addColumn<int>("width");
    QTest::addColumn<QRectF>("rect");
    // With pen 2 the box reaches 11 beyond the line on every side whatever the direction, so (0,
    // 0) to (100, 0) gives x from -11 to 111; pen 8 gives 14.
    QTest::newRow("right") << QLineF(0, 0, 100, 0) << 2 << QRectF(-11, -11, 122, 22);
    QTest::newRow("left") << QLineF(100, 0, 0, 0) << 2 << QRectF(-11, -11, 122, 22);
    QTest::newRow("down") << QLineF(0, 0, 0, 100) << 2 << QRectF(-11, -11, 22, 122);
    QTest::newRow("diagonal up") << QLineF(0, 100, 100, 0) << 2 << QRectF(-11, -11, 122, 122);
    QTest::newRow("pen 8") << QLineF(0, 0, 100, 0) << 8 << QRectF(-14, -14, 128, 28);
}

void TestArrow::boundingRect()
{
    QFETCH(QLineF, line);
    QFETCH(int, width);
    QFETCH(QRectF, rect);
    Arrow arrow;
    arrow.setPen(penOfWidth(width));
    arrow.setLine(line);
    QCOMPARE(arrow.boundingRect(), rect);
}

void TestArrow::paintsInsideItsBoundingRect_data()
{
    QTest::addColumn<QLineF>("line");
    QTest::addColumn<int>("width");
    QTest::addColumn<Qt::PenJoinStyle>("join");
    QTest::newRow("short") << QLineF(110, 110, 113, 114) << 2 << Qt::RoundJoin;
    QTest::newRow("short, wide pen") << QLineF(110, 110, 112, 111) << 8 << Qt::RoundJoin;
    QTest::newRow("short, mitred") << QLineF(110, 110, 104, 113) << 6 << Qt::MiterJoin;
    QTest::newRow("just long enough for a head") << QLineF(110, 110, 110, 111.5) << 2 << Qt::RoundJoin;
    QTest::newRow("long") << QLineF(40, 160, 180, 60) << 2 << Qt::RoundJoin;
    QTest::newRow("long, mitred") << QLineF(180, 60, 40, 160) << 8 << Qt::MiterJoin;
}

void TestArrow::paintsInsideItsBoundingRect()
{
    QFETCH(QLineF, line);
    QFETCH(int, width);
    QFETCH(Qt::PenJoinStyle, join);
    QGraphicsScene scene;
    auto *arrow = new Arrow;
    arrow->setPen(penOfWidth(width, join));
    arrow->setLine(line);
    scene.addItem(arrow);

    // Rendered from (0, 0) at 220 x 220, which holds every row's line with room around it, so
    // image pixels are scene pixels.
    const QRect ink = inkBounds(renderScene(&scene, QRect(0, 0, 220, 220)), QPoint(0, 0));
    // toAlignedRect rounds outward, so a partly covered edge pixel still falls inside.
    const QRect bounds = arrow->boundingRect().toAlignedRect();
    // With nothing drawn, the containment check below would prove nothing.
    QVERIFY(!ink.isEmpty());
    QVERIFY2(bounds.contains(ink), qPrintable(QString("ink %1 %2 %3 %4 outside %5 %6 %7 %8")
             .arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())
             .arg(bounds.x()).arg(bounds.y()).arg(bounds.width()).arg(bounds.height())));
}

QTEST_MAIN(TestArrow)
#include "tst_arrow.moc"
