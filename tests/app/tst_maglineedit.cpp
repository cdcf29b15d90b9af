/*
 * Checks when MagLineEdit emits focussed and with what value. init builds a new window holding a
 * plain QLineEdit and the field under test, then moves the focus to the plain one, so each test
 * starts with the field unfocused. cleanup deletes the window, and both children go with it. A
 * mouse press with any of the three buttons reports true, a keyboard focus-in reports nothing, and
 * losing the focus reports false.
 */
#include "maglineedit.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

// Registered so that QFETCH can carry a mouse button through the pressReports data table.
Q_DECLARE_METATYPE(Qt::MouseButton)

class TestMagLineEdit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pressReports_data();
    void pressReports();
    void keyboardFocusInIsSilent();
    void focusLossReports();

private:
    QWidget *window = nullptr;
    MagLineEdit *field = nullptr;
    QLineEdit *other = nullptr;
};

void TestMagLineEdit::init()
{
    window = new QWidget;
    auto *layout = new QVBoxLayout(window);
    other = new QLineEdit(window);
    field = new MagLineEdit(window);
    layout->addWidget(other);
    layout->addWidget(field);
    window->show();
    // hasFocus only turns true in the active window, so without this wait the focus checks below
    // would see nothing.
    QVERIFY(QTest::qWaitForWindowActive(window));
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
}

void TestMagLineEdit::cleanup()
{
    delete window;
}

void TestMagLineEdit::pressReports_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("left") << Qt::LeftButton;
    QTest::newRow("right") << Qt::RightButton;
    QTest::newRow("middle") << Qt::MiddleButton;
}

void TestMagLineEdit::pressReports()
{
    QFETCH(Qt::MouseButton, button);
    QSignalSpy focussed(field, &MagLineEdit::focussed);
    QTest::mousePress(field, button);
    QTest::mouseRelease(field, button);
    // This press lands on a field that already holds the focus from the first press, and the count
    // of 2 shows it still reports.
    QTest::mousePress(field, button);
    QTest::mouseRelease(field, button);
    // Every press reports, also once the field holds the focus.
    QCOMPARE(focussed.count(), 2);
    QCOMPARE(focussed.at(0).at(0).toBool(), true);
    QCOMPARE(focussed.at(1).at(0).toBool(), true);
}

void TestMagLineEdit::keyboardFocusInIsSilent()
{
    QSignalSpy focussed(field, &MagLineEdit::focussed);
    field->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(field->hasFocus());
    QCOMPARE(focussed.count(), 0);
}

void TestMagLineEdit::focusLossReports()
{
    field->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(field->hasFocus());
    // The spy is made only once the field holds the focus, so the focus-in is not counted and only
    // the loss remains.
    QSignalSpy focussed(field, &MagLineEdit::focussed);
    other->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(focussed.count(), 1);
    QCOMPARE(focussed.at(0).at(0).toBool(), false);
}

QTEST_MAIN(TestMagLineEdit)
#include "tst_maglineedit.moc"
