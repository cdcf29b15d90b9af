/*
 * Checks centreOverWindow, which moves a window so that it sits centred over its opener's window,
 * held inside the primary screen's available area. Each case sets the opener's geometry and the
 * window's size, calls it, and compares the window's new top-left corner. Positions are counted
 * from the available area's top-left, so the cases hold on any screen layout.
 */
#include "windowplacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QtTest>

#include <memory>

class TestWindowPlacement : public QObject
{
    Q_OBJECT

private slots:
    void centredWithinTheScreen_data();
    void centredWithinTheScreen();
    void fromAWidgetInsideTheOpener();
    void withoutOpenerStaysWhereItIs();
};

namespace {

QRect available()
{
    // The area of the primary screen that windows may use, without the parts the desktop reserves
    // for its own panels.
    return QGuiApplication::primaryScreen()->availableGeometry();
}

} // namespace

void TestWindowPlacement::centredWithinTheScreen_data()
{
    QTest::addColumn<QRect>("opener");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("placed");
    const QRect screen = available();
    const QPoint corner = screen.topLeft();
    // The opener's centre is corner + (300, 250); half of 200 x 100 back from it gives corner +
    // (200, 200).
    QTest::newRow("centred over the opener") << QRect(corner + QPoint(100, 100), QSize(400, 300)) << QSize(200, 100)
                                             << corner + QPoint(200, 200);
    QTest::newRow("odd sizes") << QRect(corner + QPoint(100, 100), QSize(401, 301)) << QSize(201, 101)
                               << corner + QPoint(200, 200);
    // Centred, the window would start at corner + (-100, -50), outside the screen, so it is pushed
    // back to the corner.
    QTest::newRow("opener at the left edge, kept on the screen")
        << QRect(corner, QSize(100, 100)) << QSize(300, 200) << corner;
    // bottomRight() is the last pixel inside the area, so the opener ends on it, and a 300 x 200
    // window that ends there starts 299 and 199 before it.
    QTest::newRow("opener at the bottom right, kept on the screen")
        << QRect(screen.bottomRight() - QPoint(99, 99), QSize(100, 100)) << QSize(300, 200)
        << screen.bottomRight() - QPoint(299, 199);
    QTest::newRow("larger than the screen: its top left corner shows")
        << QRect(corner + QPoint(100, 100), QSize(200, 200)) << screen.size() + QSize(200, 100) << corner;
}

void TestWindowPlacement::centredWithinTheScreen()
{
    QFETCH(QRect, opener);
    QFETCH(QSize, size);
    QFETCH(QPoint, placed);
    QWidget from;
    from.setGeometry(opener);
    QWidget window;
    window.resize(size);
    // A widget that has never been shown has no frame, so its frame geometry equals the geometry
    // set; the expected positions depend on that.
    QCOMPARE(from.frameGeometry(), opener);
    centreOverWindow(&window, &from);
    QCOMPARE(window.pos(), placed);
}

// A button of the opener stands for its window.
void TestWindowPlacement::fromAWidgetInsideTheOpener()
{
    const QPoint corner = available().topLeft();
    QWidget from;
    from.setGeometry(QRect(corner + QPoint(100, 100), QSize(400, 300)));
    auto *button = new QWidget(&from);
    button->setGeometry(0, 0, 10, 10);
    QWidget window;
    window.resize(200, 100);
    // Centring on the 10 x 10 button itself would give another point, so matching the opener's own
    // result shows that the button's window is used.
    centreOverWindow(&window, button);
    QCOMPARE(window.pos(), corner + QPoint(200, 200));
}

void TestWindowPlacement::withoutOpenerStaysWhereItIs()
{
    QWidget window;
    window.setGeometry(QRect(available().topLeft() + QPoint(30, 40), QSize(200, 100)));
    centreOverWindow(&window, nullptr);
    QCOMPARE(window.pos(), available().topLeft() + QPoint(30, 40));
}

// QTEST_MAIN makes the application object that widgets need before any test runs.
QTEST_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
