/*
 * Qt tests for two widget actions: one offers pen styles in a combo box, and the other a pen width
 * in a spin box with a label. Each test makes an action under a parent object. It then checks the
 * embedded widget's entries, range and layout, the signal sent when the choice changes, and that
 * deleting the parent also deletes the action and its widget. One test puts the style action into
 * a shown menu and compares the drawn list entries at the menu's width with the same entries in a
 * list made far wider. An entry cut short would draw differently.
 */
#include "penstyleaction.h"
#include "penwidthaction.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

namespace {

// The entries of the box's list as it draws them, the list opened and closed
// for the picture.
QImage listPicture(QComboBox *combo)
{
    // The list is opened before the grab so its view is laid out at the size the user sees, and it
    // is closed again so the next call starts from a closed box.
    combo->showPopup();
    const QImage picture = combo->view()->viewport()->grab().toImage();
    combo->hidePopup();
    return picture;
}

} // namespace

// Each private slot is a QtTest case, and each _data slot supplies the rows its namesake is run
// once for.
class TestPenActions : public QObject
{
    Q_OBJECT

private slots:
    void styleEntries();
    void styleEntriesShowWhole_data();
    void styleEntriesShowWhole();
    void styleChoiceIsReported();
    void widthRange_data();
    void widthRange();
    void widthStepsAreReported();
    void actionsGoWithTheirParent();
};

void TestPenActions::styleEntries()
{
    QObject owner;
    // The parent object owns the action, so it is deleted when the parent leaves scope at the end
    // of the test.
    auto *action = new PenStyleAction(&owner);
    QComboBox *combo = action->comboBox();
    const QStringList texts = {"Solid line", "Dash line", "Dot line", "Dash dot line", "Dash dot dot line"};
    QCOMPARE(combo->count(), texts.size());
    for (int index = 0; index < texts.size(); ++index) {
        QCOMPARE(combo->itemText(index), texts.at(index));
        // Each entry must have an icon that yields a picture at 16 pixels, so no style is offered
        // as text alone.
        QVERIFY(!combo->itemIcon(index).pixmap(16).isNull());
    }
    QCOMPARE(combo->currentIndex(), 0);
    // The combo box sits inside the action's default widget rather than being that widget.
    QCOMPARE(action->defaultWidget(), combo->parentWidget());
}

void TestPenActions::styleEntriesShowWhole_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("Solid line") << 0;
    QTest::newRow("Dash line") << 1;
    QTest::newRow("Dot line") << 2;
    QTest::newRow("Dash dot line") << 3;
    QTest::newRow("Dash dot dot line") << 4;
}

// An entry cut short draws otherwise than in a list with room to spare.
void TestPenActions::styleEntriesShowWhole()
{
    QFETCH(int, index);
    QMenu menu;
    auto *action = new PenStyleAction(&menu);
    menu.addAction(action);
    // Showing the menu gives the embedded combo box the width the menu's layout sets, and the wait
    // makes sure it is on screen before anything is grabbed.
    menu.popup(QPoint(40, 40));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    QComboBox *combo = action->comboBox();
    const QImage shown = listPicture(combo);
    // The minimum is raised by the whole width of the first list plus 200, so the second list must
    // come out more than 200 pixels wider, as the next line checks.
    combo->setMinimumWidth(combo->width() + shown.width() + 200);
    const QImage roomy = listPicture(combo);
    QVERIFY(roomy.width() > shown.width() + 200);

    // The entry's rectangle in the view gives the rows to compare, and it is the same rectangle in
    // both pictures because only the width changed.
    const QRect entry = combo->view()->visualRect(combo->model()->index(index, 0));
    // Without the list's right edge, which the highlight of the current
    // entry follows.
    const QRect compared(0, entry.top(), shown.width() - 6, entry.height());
    // Pixel-for-pixel equality over the narrow list's span means each entry is drawn whole and not
    // cut short at the menu's width.
    QVERIFY(shown.copy(compared) == roomy.copy(compared));
}

void TestPenActions::styleChoiceIsReported()
{
    QObject owner;
    auto *action = new PenStyleAction(&owner);
    // The spy keeps the arguments of each emission, and the first argument is the index reported.
    QSignalSpy changed(action, &PenStyleAction::PenStyleChanged);
    action->comboBox()->setCurrentIndex(2);
    action->comboBox()->setCurrentIndex(0);
    // No entry stands for a pen without a line.
    action->comboBox()->setCurrentIndex(-1);
    // Each of the three index changes is reported once and in order, the -1 as it is.
    QCOMPARE(changed.count(), 3);
    QCOMPARE(changed.at(0).first().toInt(), 2);
    QCOMPARE(changed.at(1).first().toInt(), 0);
    QCOMPARE(changed.at(2).first().toInt(), -1);
}

void TestPenActions::widthRange_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("shown");
    // Each row gives the width passed to the constructor and the value the spin box must then
    // show.
    QTest::newRow("2") << 2 << 2;
    QTest::newRow("8") << 8 << 8;
    // The range is 1 to 8, so 12 is shown as 8 and 0 as 1.
    QTest::newRow("wider than the box") << 12 << 8;
    QTest::newRow("0") << 0 << 1;
}

void TestPenActions::widthRange()
{
    QFETCH(int, width);
    QFETCH(int, shown);
    QObject owner;
    auto *action = new PenWidthAction(width, &owner);
    QSpinBox *spin = action->spinBox();
    QCOMPARE(spin->minimum(), 1);
    QCOMPARE(spin->maximum(), 8);
    QCOMPARE(spin->value(), shown);
    // Equal minimum and maximum widths fix the spin box at 32 pixels.
    QCOMPARE(spin->minimumWidth(), 32);
    QCOMPARE(spin->maximumWidth(), 32);

    // The spin box, and the label to its right.
    auto *layout = qobject_cast<QHBoxLayout *>(action->defaultWidget()->layout());
    QVERIFY(layout);
    QCOMPARE(layout->itemAt(0)->widget(), spin);
    auto *label = qobject_cast<QLabel *>(layout->itemAt(1)->widget());
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("Line Width"));
}

void TestPenActions::widthStepsAreReported()
{
    QObject owner;
    auto *action = new PenWidthAction(2, &owner);
    QSignalSpy changed(action, &PenWidthAction::PenWidthChanged);
    // From 2, a step up gives 3 and setValue(8) gives 8. A step up at the maximum leaves the value
    // at 8, so nothing is emitted and four calls yield three reports.
    action->spinBox()->stepUp();
    action->spinBox()->setValue(8);
    action->spinBox()->stepUp();
    action->spinBox()->setValue(1);
    QCOMPARE(changed.count(), 3);
    QCOMPARE(changed.at(0).first().toInt(), 3);
    QCOMPARE(changed.at(1).first().toInt(), 8);
    QCOMPARE(changed.at(2).first().toInt(), 1);
}

void TestPenActions::actionsGoWithTheirParent()
{
    // A unique_ptr lets the test delete the owner partway through and then look at what went with
    // it.
    auto owner = std::make_unique<QObject>();
    QPointer<PenStyleAction> style = new PenStyleAction(owner.get());
    QPointer<PenWidthAction> width = new PenWidthAction(3, owner.get());
    // The QPointers become null when the objects they watch are deleted, so they show whether the
    // widgets went with the actions.
    QPointer<QWidget> styleWidget = style->defaultWidget();
    QPointer<QWidget> widthWidget = width->defaultWidget();
    owner.reset();
    QVERIFY(style.isNull() && width.isNull());
    QVERIFY(styleWidget.isNull() && widthWidget.isNull());
}

QTEST_MAIN(TestPenActions)
#include "tst_penactions.moc"
