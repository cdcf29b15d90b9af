/*
 * Drives a FrameLabel with synthetic mouse, key and resize events and reads back its signals and
 * rendered pixels. Mouse steps are sent as raw events so buttons can be held during moves, and the
 * newMouseData reports are collected. Live frames are checked pixel for pixel against a second
 * label that scales the whole frame itself, using noisy test images that show any shortcut in
 * scaling. The background, cross-hair, selection box and full-screen hint are checked by sampling
 * colours from grab().
 */
#include "framelabel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>
#include <cmath>

Q_DECLARE_METATYPE(Qt::MouseButton)

namespace {

// One raw mouse event: press, move or release of a given button at a point in label coordinates.
struct Step
{
    enum Kind { Press, Move, Release } kind;
    Qt::MouseButton button;
    QPoint pos;
};

// Mouse moves need the buttons held, which QTest::mouseMove cannot give.
void send(QWidget *widget, const Step &step)
{
    // The kind picks the Qt event type: press, move or release.
    QEvent::Type type = step.kind == Step::Press ? QEvent::MouseButtonPress
                        : step.kind == Step::Move ? QEvent::MouseMove
                                                  : QEvent::MouseButtonRelease;
    // A move names no button of its own, and after a release no button is held; press and move
    // hold the step's button.
    const Qt::MouseButton button = step.kind == Step::Move ? Qt::NoButton : step.button;
    const Qt::MouseButtons held = step.kind == Step::Release ? Qt::NoButton : Qt::MouseButtons(step.button);
    QMouseEvent event(type, step.pos, widget->mapToGlobal(step.pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A whole drag: a press at the start, one move to the end and a release there.
QVector<Step> drag(Qt::MouseButton button, QPoint from, QPoint to)
{
    return {{Step::Press, button, from}, {Step::Move, button, to}, {Step::Release, button, to}};
}

class PaintCounter : public QObject
{
public:
    int count = 0;

protected:
    // Counts paint events only and returns false, so painting still goes ahead.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

bool isBlue(QRgb c)
{
    // A pixel counts as blue when red and green stay below 40 and blue is above 200.
    return qRed(c) < 40 && qGreen(c) < 40 && qBlue(c) > 200;
}

// Like a stained specimen under a camera: fine detail and sensor noise,
// which a scaling that skips pixels would show.
QImage specimen(const QSize &size, QImage::Format format)
{
    QImage image(size, QImage::Format_RGB888);
    // The seed depends only on the size, so each size gives the same image on every run.
    QRandomGenerator noise(size.width() * 7919 + size.height());
    for (int y = 0; y < size.height(); ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < size.width(); ++x) {
            const double detail = 60 * std::sin(x * 0.9) * std::cos(y * 0.7) + 40 * std::sin((x + 2 * y) * 0.05);
            for (int c = 0; c < 3; ++c) {
                // The detail term lies within ±100; adding 25 per channel and noise of -20 to +20,
                // e.g. detail 0, blue channel and a draw of 40 gives 128+0+50+40-20 = 198; results
                // are clamped to 0..255.
                const int level = int(128 + detail + 25 * c) + int(noise.bounded(41)) - 20;
                line[3 * x + c] = uchar(qBound(0, level, 255));
            }
        }
    }
    // Built in RGB888 and then converted, so the format column decides what the label receives.
    return image.convertToFormat(format);
}

// The frame as the label showed it when it was handed the frame whole and
// scaled it itself.
QImage shownWhole(const QImage &frame, const QSize &size, bool cross)
{
    // A separate label that has never been shown, given the whole frame as its pixmap; grab()
    // renders it at the requested size.
    FrameLabel label;
    label.setScaledContents(true);
    label.setCrossVisible(cross);
    label.resize(size);
    label.setPixmap(QPixmap::fromImage(frame));
    return label.grab().toImage();
}

} // namespace

Q_DECLARE_METATYPE(QVector<Step>)

class TestFrameLabel : public QObject
{
    Q_OBJECT

private slots:
    void mouseReports_data();
    void mouseReports();
    void liveFrameAtTheLabelsSize_data();
    void liveFrameAtTheLabelsSize();
    void liveFrameGoneWhenCleared();
    void backgroundIsDarkGrey();
    void crossHairThroughCentre_data();
    void crossHairThroughCentre();
    void crossHairShowsAtOnce();
    void boxIsDrawnWhileDragging();
    void keys_data();
    void keys();
    void doubleClickReports();
    void fullScreenHint();
};

void TestFrameLabel::mouseReports_data()
{
    QTest::addColumn<QVector<Step>>("steps");
    QTest::addColumn<int>("reports");
    QTest::addColumn<QRect>("box");
    QTest::addColumn<bool>("rightFlag");

    QTest::newRow("left drag down-right") << drag(Qt::LeftButton, {10, 20}, {60, 50}) << 1
                                          << QRect(10, 20, 50, 30) << false;
    // The box is anchored at the press point and its size is end minus start, here -60 by -60.
    QTest::newRow("left drag up-left gives negative size")
        << drag(Qt::LeftButton, {100, 90}, {40, 30}) << 1 << QRect(QPoint(100, 90), QSize(-60, -60)) << false;
    // A right click with no box yet reports a null rectangle, flagged as a right-button release.
    QTest::newRow("right click without box reports the null box")
        << QVector<Step>{{Step::Press, Qt::RightButton, {5, 5}}, {Step::Release, Qt::RightButton, {5, 5}}} << 1
        << QRect() << true;
    QVector<Step> abandoned = {{Step::Press, Qt::LeftButton, {10, 10}},
                               {Step::Move, Qt::LeftButton, {50, 50}},
                               {Step::Release, Qt::RightButton, {50, 50}}};
    // A right release during a left drag drops the box without any report.
    QTest::newRow("right click while dragging abandons the box") << abandoned << 0 << QRect() << false;
    QVector<Step> boxThenRight = drag(Qt::LeftButton, {1, 2}, {11, 12});
    boxThenRight << Step{Step::Press, Qt::RightButton, {70, 70}} << Step{Step::Release, Qt::RightButton, {70, 70}};
    // The drag reports the box once, and the right click reports the same box again: two reports,
    // the last flagged right.
    QTest::newRow("right click repeats the last box") << boxThenRight << 2 << QRect(1, 2, 10, 10) << true;
    QTest::newRow("left release without press reports nothing")
        << QVector<Step>{{Step::Release, Qt::LeftButton, {5, 5}}} << 0 << QRect() << false;
    QTest::newRow("middle button does nothing") << drag(Qt::MiddleButton, {5, 5}, {30, 30}) << 0 << QRect()
                                                << false;
}

void TestFrameLabel::mouseReports()
{
    QFETCH(QVector<Step>, steps);
    QFETCH(int, reports);
    QFETCH(QRect, box);
    QFETCH(bool, rightFlag);

    FrameLabel label;
    label.resize(200, 150);
    QVector<MouseData> seen;
    connect(&label, &FrameLabel::newMouseData, this, [&seen](MouseData data) { seen << data; });
    for (const Step &step : steps)
        send(&label, step);

    QCOMPARE(seen.size(), reports);
    // The cursor position follows the last step in every row, even those that report nothing.
    QCOMPARE(label.getMouseCursorPos(), steps.last().pos);
    if (reports == 0)
        return;
    const MouseData last = seen.last();
    QCOMPARE(last.selectionBox, box);
    QCOMPARE(last.rightButtonRelease, rightFlag);
    // Each report is flagged either left or right, never both.
    QCOMPARE(last.leftButtonRelease, !rightFlag);
}

void TestFrameLabel::liveFrameAtTheLabelsSize_data()
{
    QTest::addColumn<QSize>("frameSize");
    QTest::addColumn<int>("format");
    QTest::addColumn<QSize>("labelSize");
    QTest::addColumn<QSize>("resizedTo");   // empty: not resized
    QTest::addColumn<bool>("cross");

    const int rgb888 = QImage::Format_RGB888;
    QTest::newRow("a large frame, scaled down")
        << QSize(1296, 972) << rgb888 << QSize(500, 375) << QSize() << false;
    QTest::newRow("a small frame, stretched up")
        << QSize(160, 120) << rgb888 << QSize(500, 375) << QSize() << false;
    QTest::newRow("another aspect ratio, with the cross-hair")
        << QSize(1280, 720) << rgb888 << QSize(401, 299) << QSize() << true;
    QTest::newRow("a 32-bit frame") << QSize(800, 600) << int(QImage::Format_RGB32)
                                    << QSize(500, 375) << QSize() << false;
    // As when it goes full screen and back.
    QTest::newRow("resized after the frame came")
        << QSize(1296, 972) << rgb888 << QSize(500, 375) << QSize(640, 400) << true;
}

// The label holds a frame scaled to its own size, and shows what it showed
// when it held the frame whole and scaled it itself.
void TestFrameLabel::liveFrameAtTheLabelsSize()
{
    QFETCH(QSize, frameSize);
    QFETCH(int, format);
    QFETCH(QSize, labelSize);
    QFETCH(QSize, resizedTo);
    QFETCH(bool, cross);
    const QImage frame = specimen(frameSize, QImage::Format(format));

    // In a window, as in the main window: a hidden label is told of its
    // size only when it is shown.
    QWidget window;
    window.resize(800, 600);
    auto *shown = new FrameLabel(&window);
    FrameLabel &label = *shown;
    label.setScaledContents(true);
    label.setCrossVisible(cross);
    label.resize(labelSize);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The frame arrives after the window is shown, and any resize comes later, so the held frame
    // must be rescaled to the new size.
    label.setLiveFrame(frame);
    if (!resizedTo.isEmpty())
        label.resize(resizedTo);
    const QSize size = label.size();

    // The pixmap is held already scaled to the label's size in device pixels.
    QCOMPARE(label.pixmap(Qt::ReturnByValue).size(), size * label.devicePixelRatioF());
    QCOMPARE(label.grab().toImage(), shownWhole(frame, size, cross));
    // The photos' picture, and the size the layout sees, are the frame's.
    QCOMPARE(label.liveFrame(), frame);
    QCOMPARE(label.liveFrame().size(), frameSize);
    // The size hint comes from the frame, not from the label's current size.
    QCOMPARE(label.sizeHint(), frameSize);
}

void TestFrameLabel::liveFrameGoneWhenCleared()
{
    FrameLabel label;
    label.setScaledContents(true);
    label.resize(200, 150);
    label.setLiveFrame(specimen(QSize(320, 240), QImage::Format_RGB888));
    label.clear();
    // Resizing after clear must not bring back a scaled frame.
    label.resize(300, 200);
    QVERIFY(label.liveFrame().isNull());
    QVERIFY(label.pixmap(Qt::ReturnByValue).isNull());
}

void TestFrameLabel::backgroundIsDarkGrey()
{
    FrameLabel label;
    label.resize(64, 48);
    const QImage shot = label.grab().toImage();
    // A label with no picture fills with Qt's dark grey, sampled at (5,5).
    QCOMPARE(QColor(shot.pixel(5, 5)), QColor(Qt::darkGray));
}

void TestFrameLabel::crossHairThroughCentre_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("640x480") << QSize(640, 480);
    QTest::newRow("odd 301x199") << QSize(301, 199);
}

void TestFrameLabel::crossHairThroughCentre()
{
    QFETCH(QSize, size);
    FrameLabel label;
    label.resize(size);

    QImage plain = label.grab().toImage();
    // Before the cross is turned on, the top middle must not be blue, so later blue there comes
    // from the cross.
    QVERIFY(!isBlue(plain.pixel(size.width() / 2, 3)));

    label.setCrossVisible(true);
    const QImage shot = label.grab().toImage();
    const int cx = size.width() / 2;
    const int cy = size.height() / 2;
    // Looks at the pixel and its two neighbours across the line, so a line that lands one pixel
    // off at odd sizes, e.g. cx = 150 for 301, still passes.
    auto blueNear = [&shot](int x, int y, bool vertical) {
        for (int d = -1; d <= 1; ++d) {
            const QPoint p = vertical ? QPoint(x + d, y) : QPoint(x, y + d);
            if (shot.rect().contains(p) && isBlue(shot.pixel(p)))
                return true;
        }
        return false;
    };
    QVERIFY(blueNear(3, cy, false));
    QVERIFY(blueNear(size.width() - 4, cy, false));
    QVERIFY(blueNear(cx, 3, true));
    QVERIFY(blueNear(cx, size.height() - 4, true));
    // The corner stays free of blue, so the cross is made of lines through the centre, not a fill.
    QVERIFY(!isBlue(shot.pixel(3, 3)));
}

// Without a camera no new frame repaints the label, so the switch must.
void TestFrameLabel::crossHairShowsAtOnce()
{
    FrameLabel label;
    label.resize(200, 150);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    PaintCounter paints;
    label.installEventFilter(&paints);
    // Both turning the cross on and turning it off must schedule a repaint; the count is reset
    // each time, and QTRY lets the event loop deliver the paint.
    for (const bool visible : {true, false}) {
        paints.count = 0;
        label.setCrossVisible(visible);
        QCOMPARE(label.isCrossVisible(), visible);
        QTRY_VERIFY(paints.count > 0);
    }
}

void TestFrameLabel::boxIsDrawnWhileDragging()
{
    FrameLabel label;
    label.resize(200, 150);
    send(&label, {Step::Press, Qt::LeftButton, {20, 20}});
    send(&label, {Step::Move, Qt::LeftButton, {120, 100}});
    QImage shot = label.grab().toImage();
    // Press at (20,20) and move to (120,100): (70,20) lies on the top edge and (20,60) on the left
    // edge.
    QVERIFY(isBlue(shot.pixel(70, 20)));
    QVERIFY(isBlue(shot.pixel(20, 60)));
    // The inside of the box is not filled.
    QVERIFY(!isBlue(shot.pixel(70, 60)));

    // A right release during the drag drops the box, and its drawing goes with it.
    send(&label, {Step::Release, Qt::RightButton, {120, 100}});
    shot = label.grab().toImage();
    QVERIFY(!isBlue(shot.pixel(70, 20)));
}

void TestFrameLabel::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("exits");
    QTest::newRow("Esc") << int(Qt::Key_Escape) << 1;
    QTest::newRow("Space") << int(Qt::Key_Space) << 0;
    QTest::newRow("A") << int(Qt::Key_A) << 0;
}

void TestFrameLabel::keys()
{
    QFETCH(int, key);
    QFETCH(int, exits);
    FrameLabel label;
    QSignalSpy exit(&label, &FrameLabel::onExitFullScreen);
    // The event starts ignored, so isAccepted below shows that the label itself accepted it.
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    event.ignore();
    QApplication::sendEvent(&label, &event);
    // Only Escape asks to leave full screen.
    QCOMPARE(exit.count(), exits);
    // Every key stays with the label.
    QVERIFY(event.isAccepted());
}

void TestFrameLabel::doubleClickReports()
{
    FrameLabel label;
    label.resize(100, 100);
    QSignalSpy dbl(&label, &FrameLabel::onMouseDoubleClickE);
    QTest::mouseDClick(&label, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    // One double-click gives exactly one signal.
    QCOMPARE(dbl.count(), 1);
}

void TestFrameLabel::fullScreenHint()
{
    QWidget window;
    window.resize(400, 300);
    auto *label = new FrameLabel(&window);
    label->setGeometry(10, 10, 200, 150);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    auto hasDarkText = [label]() {
        // Dark pixels in the top strip stand for the hint text, which only full screen shows.
        const QImage shot = label->grab(QRect(0, 0, 300, 30)).toImage();
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (qGray(shot.pixel(x, y)) < 40)
                    return true;
        return false;
    };
    QVERIFY(!hasDarkText());

    label->enterFullScreen();
    QTRY_VERIFY(label->isFullScreen());
    QVERIFY(label->isWindow());
    // In full screen the label becomes a window of its own but keeps its parent, so it can return
    // into the layout.
    QCOMPARE(label->parentWidget(), &window);
    QVERIFY(hasDarkText());

    label->exitFullScreen();
    QTRY_VERIFY(!label->isFullScreen());
    QVERIFY(!label->isWindow());
    // Back in the window the label is embedded, visible and without the hint.
    QVERIFY(label->isVisible());
    QVERIFY(!hasDarkText());
}

QTEST_MAIN(TestFrameLabel)
#include "tst_framelabel.moc"
