/*
 * Tests VideoWidget inside a KeyCatcher that stands in for the player window and records the keys
 * that reach it. Each test gets a fresh window with the video in its top part, shown and exposed.
 * Full screen is entered by setFullScreenMode or a double click and left by a key, a double click
 * or closing. After leaving, the video must be a visible child of the window again and must have
 * announced the change through fullScreenChanged.
 */
#include "keycatcher.h"
#include "videowidget.h"

#include <QKeyEvent>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

class TestVideoWidget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void construction();
    void keys_data();
    void keys();
    void doubleClickToggles();
    void fullScreenMode();
    void closedFullScreenReturns_data();
    void closedFullScreenReturns();
    void closingEveryWindowGoesOn();

private:
    void makeFullScreen(bool on);

    // Stands for the player window.
    std::unique_ptr<KeyCatcher> window;
    // A child of window, so window.reset() in cleanup deletes it too.
    VideoWidget *video = nullptr;
};

void TestVideoWidget::init()
{
    window = std::make_unique<KeyCatcher>();
    video = new VideoWidget(window.get());
    window->resize(320, 240);
    video->setGeometry(0, 0, 320, 200);
    window->show();
    // Exposure is awaited so that keys, clicks and full-screen changes act on a real window.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void TestVideoWidget::cleanup()
{
    window.reset();
}

void TestVideoWidget::makeFullScreen(bool on)
{
    // Checked at once: full screen takes effect within setFullScreenMode itself.
    video->setFullScreenMode(on);
    QCOMPARE(video->isFullScreen(), on);
}

void TestVideoWidget::construction()
{
    // Ignored in both directions, so the video's size hint does not drive the window's layout.
    QCOMPARE(video->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
    QCOMPARE(video->sizePolicy().verticalPolicy(), QSizePolicy::Ignored);
    // Black behind the picture in every colour group, with opaque painting.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        QCOMPARE(video->palette().color(group, QPalette::Window), QColor(Qt::black));
    QVERIFY(video->testAttribute(Qt::WA_OpaquePaintEvent));
    QVERIFY(!video->isFullScreen());
    QVERIFY(!video->isWindow());
}

// For each starting mode and key press: the mode afterwards, and whether the video passes the key
// on to its window.
void TestVideoWidget::keys_data()
{
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("fullScreenAfter");
    QTest::addColumn<bool>("travelsOn");

    // Alt together with the keypad flag is how Alt plus keypad Enter arrives.
    const int keypadAlt = Qt::AltModifier | Qt::KeypadModifier;
    QTest::newRow("escape leaves full screen") << true << int(Qt::Key_Escape) << 0 << false
                                               << false;
    // In the window, Escape has nothing to leave, so it travels on to the parent.
    QTest::newRow("escape in the window") << false << int(Qt::Key_Escape) << 0 << false << true;
    QTest::newRow("alt keypad enter enters") << false << int(Qt::Key_Enter) << keypadAlt << true
                                             << false;
    QTest::newRow("alt keypad enter leaves") << true << int(Qt::Key_Enter) << keypadAlt << false
                                             << false;
    QTest::newRow("keypad enter without alt") << false << int(Qt::Key_Enter)
                                              << int(Qt::KeypadModifier) << false << true;
    // Only keypad Enter toggles with Alt; Alt with the main Return key is passed on.
    QTest::newRow("alt return") << false << int(Qt::Key_Return) << int(Qt::AltModifier) << false
                                << true;
    // An extra Ctrl alongside Alt and the keypad flag still toggles.
    QTest::newRow("alt ctrl keypad enter") << false << int(Qt::Key_Enter)
                                           << int(keypadAlt | Qt::ControlModifier) << true << false;
    QTest::newRow("other key") << false << int(Qt::Key_Space) << 0 << false << true;
}

void TestVideoWidget::keys()
{
    QFETCH(bool, fullScreen);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, fullScreenAfter);
    QFETCH(bool, travelsOn);

    if (fullScreen)
        makeFullScreen(true);

    // One press, as the keyboard sends it once the modifiers are down.
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
    // The event goes straight to the video; a key the video ignores propagates to the window,
    // where KeyCatcher records it.
    QApplication::sendEvent(video, &press);

    QCOMPARE(video->isFullScreen(), fullScreenAfter);
    QCOMPARE(window->keys, travelsOn ? QList<int>{key} : QList<int>());
    // Back from full screen it is the window's video again, not a window.
    if (!fullScreenAfter) {
        QVERIFY(!video->isWindow());
        QCOMPARE(video->parentWidget(), window.get());
    }
}

void TestVideoWidget::doubleClickToggles()
{
    // Spying from the start counts both changes, first true and then false.
    QSignalSpy changes(video, &QVideoWidget::fullScreenChanged);

    QTest::mouseDClick(video, Qt::LeftButton);
    QVERIFY(video->isFullScreen());
    QVERIFY(video->isWindow());

    QTest::mouseDClick(video, Qt::LeftButton);
    QVERIFY(!video->isFullScreen());
    QVERIFY(!video->isWindow());
    QVERIFY(video->isVisible());

    QCOMPARE(changes.count(), 2);
    QCOMPARE(changes.at(0).at(0).toBool(), true);
    QCOMPARE(changes.at(1).at(0).toBool(), false);
}

// Leaving through setFullScreenMode hands the video back to the same parent, shown.
void TestVideoWidget::fullScreenMode()
{
    makeFullScreen(true);
    makeFullScreen(false);
    QCOMPARE(video->parentWidget(), window.get());
    QVERIFY(video->isVisible());
}

void TestVideoWidget::closedFullScreenReturns_data()
{
    QTest::addColumn<bool>("byTheWindowSystem");
    // As the window manager closes it (Alt+F4), through its window.
    QTest::newRow("by the window system") << true;
    QTest::newRow("by the program") << false;
}

// Closing the full-screen window does not close the video for good: it returns to the window with
// one change reported, and it can go full screen again.
void TestVideoWidget::closedFullScreenReturns()
{
    QFETCH(bool, byTheWindowSystem);
    QTest::mouseDClick(video, Qt::LeftButton);
    QVERIFY(video->isWindow());
    // On screen, as it is by the time anyone can close it.
    QVERIFY(QTest::qWaitForWindowExposed(video));
    // The spy starts after entering, so only the return is counted.
    QSignalSpy changes(video, &QVideoWidget::fullScreenChanged);

    QVERIFY(byTheWindowSystem ? video->windowHandle()->close() : video->close());

    // Polled, because the return may finish after the close call.
    QTRY_VERIFY(!video->isWindow());
    QVERIFY(!video->isFullScreen());
    QCOMPARE(video->parentWidget(), window.get());
    QVERIFY(video->isVisible());
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(0).toBool(), false);
    // Back in its window, a double click takes it to full screen again.
    QTest::mouseDClick(video, Qt::LeftButton);
    QVERIFY(video->isFullScreen());
    QVERIFY(video->isVisible());
}

// With the video full screen as its own top-level window, closeAllWindows must still close the
// player window and another widget, and the video still comes back from full screen.
void TestVideoWidget::closingEveryWindowGoesOn()
{
    makeFullScreen(true);
    QWidget other;
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));

    QApplication::closeAllWindows();

    QVERIFY(!window->isVisible());
    QVERIFY(!other.isVisible());
    QTRY_VERIFY(!video->isWindow());
}

// The generated main creates the QApplication that widgets and events need.
QTEST_MAIN(TestVideoWidget)
#include "tst_videowidget.moc"
