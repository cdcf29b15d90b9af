/*
 * Drives a freshly shown PlayerControls through Qt Test. Each test reaches the widget's parts only
 * by their place in its layout, sets states and rates through its public setters, and watches its
 * signals with lambdas or a QSignalSpy. init builds and shows a new widget before every test
 * function and cleanup destroys it, so no state, connection or appended rate carries over from one
 * row to the next. Icons are compared as 16x16 images against the style's standard icons, because
 * QIcon offers no equality on looks.
 */
#include "playercontrols.h"

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QComboBox>
#include <QSignalSpy>
#include <QStyle>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Renders at one fixed size so that two icons compare pixel by pixel through QImage equality.
QImage iconImage(const QIcon &icon)
{
    return icon.pixmap(16, 16).toImage();
}

// The style's own icon, rendered the same way, serves as the expected side of every icon
// comparison.
QImage standardImage(QStyle::StandardPixmap pixmap)
{
    return iconImage(QApplication::style()->standardIcon(pixmap));
}

// Collects every item text in order so a whole list compares in one QCOMPARE; an empty box gives
// an empty list.
QStringList itemTexts(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts.append(box->itemText(i));
    return texts;
}

} // namespace

// Every test reads the controls' children by layout position, so reordering the row in
// PlayerControls breaks all of them at once; layout() checks that order first.
class TestPlayerControls : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void layout();
    void fresh();
    void states_data();
    void states();
    void playClicked_data();
    void playClicked();
    void otherButtons_data();
    void otherButtons();
    void rateChoice_data();
    void rateChoice();
    void setPlaybackRate_data();
    void setPlaybackRate();
    void setPlaybackRateTwice();

private:
    // The row left to right: stop, previous, play, next, rate box.
    QToolButton *button(int position) const;
    QToolButton *stopButton() const { return button(0); }
    QToolButton *playButton() const { return button(2); }
    QComboBox *rateBox() const;
    void choose(int index);

    // Held here so cleanup can destroy the widget, and with it the lambda connections that
    // captured a test's local list.
    std::unique_ptr<PlayerControls> controls;
};

void TestPlayerControls::init()
{
    controls = std::make_unique<PlayerControls>();
    controls->show();
    // Waiting for exposure means mouse clicks and the rate box's popup reach a widget that is
    // really on screen, as they would for a user.
    QVERIFY(QTest::qWaitForWindowExposed(controls.get()));
}

void TestPlayerControls::cleanup()
{
    // Deleting the widget drops the lambdas that capture a finished test's locals by reference
    // before those locals are gone.
    controls.reset();
}

QToolButton *TestPlayerControls::button(int position) const
{
    // If the item at that place is some other kind of widget, this gives null, and layout() checks
    // for that with QVERIFY.
    return qobject_cast<QToolButton *>(controls->layout()->itemAt(position)->widget());
}

QComboBox *TestPlayerControls::rateBox() const
{
    return qobject_cast<QComboBox *>(controls->layout()->itemAt(4)->widget());
}

// As the user does it: open the box's list and press Return on an item.
void TestPlayerControls::choose(int index)
{
    QComboBox *box = rateBox();
    box->showPopup();
    QAbstractItemView *list = box->view();
    // QTRY_VERIFY spins the event loop until the list shows, so the key below never goes to a
    // hidden view.
    QTRY_VERIFY(list->isVisible());
    list->setCurrentIndex(box->model()->index(index, 0));
    // Return commits the highlighted row as a user would; rateChoice relies on this path emitting
    // changeRate, where setCurrentIndex does not.
    QTest::keyClick(list, Qt::Key_Return);
    // Waiting for the popup to close lets the choice finish before the caller checks the signals.
    QTRY_VERIFY(!list->isVisible());
}

void TestPlayerControls::layout()
{
    const QLayout *row = controls->layout();
    // The row must be a horizontal box with no margins.
    QVERIFY(qobject_cast<const QHBoxLayout *>(row));
    QCOMPARE(row->contentsMargins(), QMargins(0, 0, 0, 0));
    // Five items: four buttons and then the rate box. These are the places that button() and
    // rateBox() hard-code.
    QCOMPARE(row->count(), 5);
    const QList<QStyle::StandardPixmap> icons{QStyle::SP_MediaStop, QStyle::SP_MediaSkipBackward,
                                              QStyle::SP_MediaPlay, QStyle::SP_MediaSkipForward};
    for (int i = 0; i < icons.size(); ++i) {
        QVERIFY(button(i));
        QCOMPARE(iconImage(button(i)->icon()), standardImage(icons.at(i)));
        // The buttons show icons only, with no text and no tool tip.
        QVERIFY(button(i)->text().isEmpty());
        QVERIFY(button(i)->toolTip().isEmpty());
    }
    QVERIFY(rateBox());
}

void TestPlayerControls::fresh()
{
    // Before any setState the controls start stopped, with Stop disabled and Play showing the play
    // icon.
    QCOMPARE(controls->state(), QMediaPlayer::StoppedState);
    QVERIFY(!stopButton()->isEnabled());
    QCOMPARE(iconImage(playButton()->icon()), standardImage(QStyle::SP_MediaPlay));

    // Each item's text is paired with its rate as a qreal in the item data; 1.0x at index 1 is
    // selected, and the widget reports 1.0.
    QCOMPARE(itemTexts(rateBox()), (QStringList{"0.5x", "1.0x", "2.0x"}));
    QCOMPARE(rateBox()->itemData(0), QVariant(0.5));
    QCOMPARE(rateBox()->itemData(1), QVariant(1.0));
    QCOMPARE(rateBox()->itemData(2), QVariant(2.0));
    QCOMPARE(rateBox()->currentIndex(), 1);
    QCOMPARE(controls->playbackRate(), 1.0);
}

// Rows with different histories but the same last state, such as paused after playing and paused
// from stopped, expect the same look, so the look follows the final state alone.
void TestPlayerControls::states_data()
{
    QTest::addColumn<QList<int>>("sequence");
    QTest::addColumn<bool>("stopEnabled");
    QTest::addColumn<int>("playIcon");

    // The icons travel as ints to fit an int column; states() casts them back to StandardPixmap.
    const int play = QStyle::SP_MediaPlay;
    const int pause = QStyle::SP_MediaPause;
    QTest::newRow("stopped again changes nothing") << QList<int>{QMediaPlayer::StoppedState}
                                                   << false << play;
    QTest::newRow("playing") << QList<int>{QMediaPlayer::PlayingState} << true << pause;
    QTest::newRow("paused") << QList<int>{QMediaPlayer::PlayingState, QMediaPlayer::PausedState}
                            << true << play;
    QTest::newRow("paused from stopped") << QList<int>{QMediaPlayer::PausedState} << true << play;
    QTest::newRow("stopped after playing")
        << QList<int>{QMediaPlayer::PlayingState, QMediaPlayer::StoppedState} << false << play;
    // Setting the same state twice must not toggle the icon back.
    QTest::newRow("playing twice") << QList<int>{QMediaPlayer::PlayingState,
                                                 QMediaPlayer::PlayingState}
                                   << true << pause;
}

void TestPlayerControls::states()
{
    QFETCH(QList<int>, sequence);
    QFETCH(bool, stopEnabled);
    QFETCH(int, playIcon);

    for (int state : sequence)
        controls->setState(QMediaPlayer::State(state));

    // state() returns the last state that was set.
    QCOMPARE(controls->state(), QMediaPlayer::State(sequence.last()));
    QCOMPARE(stopButton()->isEnabled(), stopEnabled);
    QCOMPARE(iconImage(playButton()->icon()), standardImage(QStyle::StandardPixmap(playIcon)));
}

// For each state before the click, the single signal the play button should emit.
void TestPlayerControls::playClicked_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QStringList>("emitted");

    QTest::newRow("stopped plays") << int(QMediaPlayer::StoppedState) << QStringList{"play"};
    QTest::newRow("playing pauses") << int(QMediaPlayer::PlayingState) << QStringList{"pause"};
    // Resumes where it paused; only Stop goes back to the start.
    QTest::newRow("paused resumes") << int(QMediaPlayer::PausedState) << QStringList{"play"};
}

void TestPlayerControls::playClicked()
{
    QFETCH(int, state);
    QFETCH(QStringList, emitted);

    // Connecting after setState means only signals caused by the click itself are heard.
    controls->setState(QMediaPlayer::State(state));
    QStringList heard;
    // Stop is listened to as well, so a click that also emitted it would fail the comparison.
    connect(controls.get(), &PlayerControls::play, [&] { heard << "play"; });
    connect(controls.get(), &PlayerControls::pause, [&] { heard << "pause"; });
    connect(controls.get(), &PlayerControls::stop, [&] { heard << "stop"; });

    QTest::mouseClick(playButton(), Qt::LeftButton);

    QCOMPARE(heard, emitted);
    // The button waits for the player's own state.
    QCOMPARE(controls->state(), QMediaPlayer::State(state));
}

// Positions index the row directly; position 2, the play button, is covered by playClicked.
void TestPlayerControls::otherButtons_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("emitted");

    QTest::newRow("stop") << 0 << "stop";
    QTest::newRow("previous") << 1 << "previous";
    QTest::newRow("next") << 3 << "next";
}

void TestPlayerControls::otherButtons()
{
    QFETCH(int, position);
    QFETCH(QString, emitted);

    // Playing, so Stop is enabled; while stopped, Stop is disabled and a click on it would emit
    // nothing.
    controls->setState(QMediaPlayer::PlayingState);
    QStringList heard;
    connect(controls.get(), &PlayerControls::stop, [&] { heard << "stop"; });
    connect(controls.get(), &PlayerControls::previous, [&] { heard << "previous"; });
    connect(controls.get(), &PlayerControls::next, [&] { heard << "next"; });
    connect(controls.get(), &PlayerControls::play, [&] { heard << "play"; });
    // Play and pause are heard too, so a button beside Play that triggered either of them would
    // fail.
    connect(controls.get(), &PlayerControls::pause, [&] { heard << "pause"; });

    QTest::mouseClick(button(position), Qt::LeftButton);

    QCOMPARE(heard, QStringList{emitted});
}

void TestPlayerControls::rateChoice_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<qreal>("rate");

    QTest::newRow("0.5x") << 0 << qreal(0.5);
    // Choosing the item that is already current still counts as a user choice and emits once.
    QTest::newRow("the current 1.0x again") << 1 << qreal(1.0);
    QTest::newRow("2.0x") << 2 << qreal(2.0);
}

void TestPlayerControls::rateChoice()
{
    QFETCH(int, index);
    QFETCH(qreal, rate);

    // The spy starts before the changes made by code, so any emission from them would be counted.
    QSignalSpy changes(controls.get(), &PlayerControls::changeRate);
    // A choice made by code is no choice of the user's.
    rateBox()->setCurrentIndex(0);
    // Returning to 1.0x leaves index 1 current again, so the row choosing index 1 picks the item
    // that is already current.
    rateBox()->setCurrentIndex(1);
    QCOMPARE(changes.count(), 0);

    choose(index);

    // The click emits exactly one signal, it carries the chosen rate, and the widget's own rate
    // follows.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(0).value<qreal>(), rate);
    QCOMPARE(controls->playbackRate(), rate);
}

// For a rate set from code: the item that becomes current and the full list afterwards.
void TestPlayerControls::setPlaybackRate_data()
{
    QTest::addColumn<float>("rate");
    QTest::addColumn<int>("current");
    QTest::addColumn<QStringList>("items");

    const QStringList standard{"0.5x", "1.0x", "2.0x"};
    QTest::newRow("1.0 is listed") << 1.0f << 1 << standard;
    QTest::newRow("2.0 is listed") << 2.0f << 2 << standard;
    // A float a hair off a listed rate selects that item instead of adding a new one, so the match
    // is fuzzy rather than exact.
    QTest::newRow("near 0.5 is listed") << 0.500001f << 0 << standard;
    // A rate that is not listed is appended after the three standard items, not sorted among them,
    // and its label ends in x.
    QTest::newRow("1.5 is appended") << 1.5f << 3 << (standard + QStringList{"1.5x"});
    QTest::newRow("0.25 is appended") << 0.25f << 3 << (standard + QStringList{"0.25x"});
}

void TestPlayerControls::setPlaybackRate()
{
    QFETCH(float, rate);
    QFETCH(int, current);
    QFETCH(QStringList, items);

    QSignalSpy changes(controls.get(), &PlayerControls::changeRate);
    controls->setPlaybackRate(rate);

    QCOMPARE(itemTexts(rateBox()), items);
    QCOMPARE(rateBox()->currentIndex(), current);
    // The widget's rate is the data of the current item; for 0.500001 that is 0.5, which equals
    // the requested rate only fuzzily, hence the next check.
    QCOMPARE(float(controls->playbackRate()), float(rateBox()->itemData(current).toDouble()));
    QVERIFY(qFuzzyCompare(float(controls->playbackRate()), rate));
    // A rate set from code emits no changeRate.
    QCOMPARE(changes.count(), 0);
}

// An appended rate is kept and reused: setting 1.5 after going back to 1.0 selects the existing
// 1.5x item at index 3 rather than adding a second one.
void TestPlayerControls::setPlaybackRateTwice()
{
    controls->setPlaybackRate(1.5f);
    controls->setPlaybackRate(1.0f);
    controls->setPlaybackRate(1.5f);

    QCOMPARE(itemTexts(rateBox()), (QStringList{"0.5x", "1.0x", "2.0x", "1.5x"}));
    QCOMPARE(rateBox()->currentIndex(), 3);
    QCOMPARE(rateBox()->itemData(3), QVariant(1.5f));
    QCOMPARE(controls->playbackRate(), 1.5);
}

// The generated main creates the QApplication that the widgets need.
QTEST_MAIN(TestPlayerControls)
#include "tst_playercontrols.moc"
