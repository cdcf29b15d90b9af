/*
 * Drives the MyTimer dialog through its child widgets, found by object name, as a user would, and
 * records what it emits. Receiver connects directly to doCapture and doRecord and notes each
 * signal together with the LCD counter and the time elapsed. Every test opens a fresh modal dialog
 * over a shown parent window, and cleanup deletes that window and waits until the dialog is gone.
 * The tests cover photo and video sequences, a total of zero that runs until Stop, warnings for a
 * start time that is not in the future, interruption during a recording, and the sleepMilliseconds
 * helper.
 */
#include "eventwait.h"
#include "modalanswerer.h"
#include "mytimer.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QLCDNumber>
#include <QMessageBox>
#include <QPointer>
#include <QThread>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <functional>

namespace {

// Looks a child up by object name; findChild returns null when no child of that type has the name.
template<class T>
T *child(QObject *dialog, const char *name)
{
    return dialog->findChild<T *>(QString::fromLatin1(name));
}

// Stands in for the main window: takes the dialog's signals through direct
// connections and notes each one with the counter shown at that moment.
class Receiver : public QObject
{
public:
    // The LCD is looked up once here; holding it in a QPointer lets note write -1 instead of
    // reading a deleted widget.
    explicit Receiver(MyTimer *dialog)
        : lcd(child<QLCDNumber>(dialog, "lcdNumber"))
    {
        clock.start();
        // Direct connections note each signal at the moment it is emitted, so the LCD value
        // captured is the one shown at that instant, not one read later from the event queue.
        connect(dialog, &MyTimer::doCapture, this, [this] { note(QStringLiteral("photo")); },
                Qt::DirectConnection);
        connect(dialog, &MyTimer::doRecord, this, [this](bool start) {
            note(start ? QStringLiteral("on") : QStringLiteral("off"));
            // The hook runs only on a recording's start; interruptedRecording uses it to schedule
            // a Stop or a close.
            if (start && onRecordStart)
                onRecordStart();
        }, Qt::DirectConnection);
    }

    QStringList events;
    QVector<qint64> times;
    std::function<void()> onRecordStart;
    QElapsedTimer clock;

private:
    void note(const QString &what)
    {
        // Entries look like "photo 0" or "on 1": the signal's name followed by the counter.
        events << QStringLiteral("%1 %2").arg(what).arg(lcd ? lcd->intValue() : -1);
        // The time is in milliseconds since the Receiver was built, and the tests compare only
        // differences between entries.
        times << clock.elapsed();
    }

    QPointer<QLCDNumber> lcd;
};

void configure(MyTimer *dialog, bool photo, int total, int interval, int videoTime)
{
    // The mode radio button is checked first, and the three spin boxes are then set whatever the
    // mode.
    child<QRadioButton>(dialog, photo ? "radioPhoto" : "radioVideo")->setChecked(true);
    child<QSpinBox>(dialog, "spinTotalNumber")->setValue(total);
    child<QSpinBox>(dialog, "spinInterval")->setValue(interval);
    child<QSpinBox>(dialog, "spinVideoTime")->setValue(videoTime);
}

void startIn(MyTimer *dialog, int seconds)
{
    // The start time is set relative to now, and the click then starts the wait for it.
    child<QDateTimeEdit>(dialog, "dateTimeEdit")
        ->setDateTime(QDateTime::currentDateTime().addSecs(seconds));
    QTest::mouseClick(child<QPushButton>(dialog, "startButton"), Qt::LeftButton);
}

void stop(MyTimer *dialog)
{
    QTest::mouseClick(child<QPushButton>(dialog, "cancelButton"), Qt::LeftButton);
}

// Any active QTimer among the dialog's children counts as running, whatever that timer is for.
bool timerRuns(MyTimer *dialog)
{
    const auto timers = dialog->findChildren<QTimer *>();
    return std::any_of(timers.begin(), timers.end(),
                       [](const QTimer *timer) { return timer->isActive(); });
}

// Describes the reset state: Start enabled and unchecked, Cancel disabled, every input enabled,
// the LCD at zero and no timer active. Because == binds tighter than &&, the video time term is
// true only when spinVideoTime is enabled exactly when Video mode is checked.
bool isIdle(MyTimer *dialog)
{
    const auto *start = child<QPushButton>(dialog, "startButton");
    return start->isEnabled() && !start->isChecked()
        && !child<QPushButton>(dialog, "cancelButton")->isEnabled()
        && child<QDateTimeEdit>(dialog, "dateTimeEdit")->isEnabled()
        && child<QSpinBox>(dialog, "spinInterval")->isEnabled()
        && child<QSpinBox>(dialog, "spinTotalNumber")->isEnabled()
        && child<QRadioButton>(dialog, "radioPhoto")->isEnabled()
        && child<QRadioButton>(dialog, "radioVideo")->isEnabled()
        && child<QSpinBox>(dialog, "spinVideoTime")->isEnabled()
               == child<QRadioButton>(dialog, "radioVideo")->isChecked()
        && child<QLCDNumber>(dialog, "lcdNumber")->intValue() == 0
        && !timerRuns(dialog);
}

}

class TestMyTimer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sequence_data();
    void sequence();
    void totalZeroGoesOnUntilStop();
    void startsWhenHeldPastItsSecond();
    void lateStartWarns_data();
    void lateStartWarns();
    void stopWhileWaitingRecordsNothing();
    void interruptedRecording_data();
    void interruptedRecording();
    void videoTimeFollowsMode();
    void sleepProcessesEventsAndEndsEarly();

private:
    MyTimer *openDialog();

    std::unique_ptr<QWidget> window;
    QPointer<MyTimer> dialog;
};

void TestMyTimer::init()
{
    // A new shown window for each test, so that no dialog outlives its test.
    window = std::make_unique<QWidget>();
    window->show();
}

void TestMyTimer::cleanup()
{
    window.reset();
    // Resetting the window deletes the dialog as its child; QTRY_VERIFY also allows for a deletion
    // that is only posted.
    QTRY_VERIFY(dialog.isNull());
}

// Opened as the main window opens it: a new dialog with the window as
// parent, modal, shown without a local event loop.
MyTimer *TestMyTimer::openDialog()
{
    // Stored in a QPointer, so each test can tell when closing the dialog has deleted it.
    dialog = new MyTimer(window.get());
    dialog->setModal(true);
    dialog->show();
    return dialog;
}

void TestMyTimer::sequence_data()
{
    QTest::addColumn<bool>("photo");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("videoTime");
    QTest::addColumn<QStringList>("events");

    // The counter in photo mode starts at 0, and in video mode at 1, as the expected events show.
    QTest::newRow("three photos a second apart")
        << true << 3 << 1 << 0 << QStringList{"photo 0", "photo 1", "photo 2"};
    QTest::newRow("one photo") << true << 1 << 5 << 0 << QStringList{"photo 0"};
    QTest::newRow("two recordings of a second, a second apart")
        << false << 2 << 1 << 1 << QStringList{"on 1", "off 1", "on 2", "off 2"};
    // A video time of zero still gives a full "on" and "off" pair.
    QTest::newRow("one recording of no time")
        << false << 1 << 5 << 0 << QStringList{"on 1", "off 1"};
}

void TestMyTimer::sequence()
{
    QFETCH(bool, photo);
    QFETCH(int, total);
    QFETCH(int, interval);
    QFETCH(int, videoTime);
    QFETCH(QStringList, events);

    MyTimer *timer = openDialog();
    Receiver receiver(timer);
    configure(timer, photo, total, interval, videoTime);
    startIn(timer, 2);
    // The start lies two seconds ahead, so the click alone must emit nothing.
    QVERIFY(receiver.events.isEmpty());

    // The last capture resets the dialog and closes it, which deletes it.
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), 15000);
    QCOMPARE(receiver.events, events);

    // Each capture starts an interval after the previous one (photos) or
    // after the end of the previous recording (videos); each recording lasts
    // its video time.
    const int step = photo ? 1 : 2;
    for (int i = step; i < receiver.times.size(); i += step)
        QVERIFY(receiver.times[i] - receiver.times[i - 1] >= interval * 1000 - 100);
    if (!photo) {
        // Odd indices are the "off" entries, so each pair gives one recording's length, which must
        // be the full video time with no tolerance.
        for (int i = 1; i < receiver.times.size(); i += 2)
            QVERIFY(receiver.times[i] - receiver.times[i - 1] >= videoTime * 1000);
    }
}

void TestMyTimer::totalZeroGoesOnUntilStop()
{
    MyTimer *timer = openDialog();
    Receiver receiver(timer);
    // A total of zero with an interval of zero keeps capturing, and the test waits until there are
    // at least five captures.
    configure(timer, true, 0, 0, 0);
    startIn(timer, 2);

    QTRY_VERIFY_WITH_TIMEOUT(receiver.events.size() >= 5, 10000);
    stop(timer);
    // Captured after the Stop; the 200 ms wait that follows must add nothing, and the dialog must
    // stay open and idle.
    const QStringList seen = receiver.events;
    for (int i = 0; i < seen.size(); ++i)
        QCOMPARE(seen.at(i), QStringLiteral("photo %1").arg(i));

    QTest::qWait(200);
    QCOMPARE(receiver.events, seen);
    QVERIFY(!dialog.isNull());
    QVERIFY(isIdle(timer));
}

// The window's thread held over the second the sequence was to start in.
void TestMyTimer::startsWhenHeldPastItsSecond()
{
    MyTimer *timer = openDialog();
    Receiver receiver(timer);
    configure(timer, true, 1, 1, 0);
    startIn(timer, 2);
    // This blocks the dialog's thread for 3.5 s, past the start two seconds ahead, so the start
    // has to happen once events flow again, and it must happen exactly once.
    QThread::msleep(3500);
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), 15000);
    QCOMPARE(receiver.events, QStringList{"photo 0"});
}

void TestMyTimer::lateStartWarns_data()
{
    QTest::addColumn<int>("offset");
    // Both offsets give a start time that is not later than now.
    QTest::newRow("this second") << 0;
    QTest::newRow("an hour ago") << -3600;
}

void TestMyTimer::lateStartWarns()
{
    QFETCH(int, offset);

    MyTimer *timer = openDialog();
    Receiver receiver(timer);
    configure(timer, false, 2, 1, 1);
    child<QDateTimeEdit>(timer, "dateTimeEdit")
        ->setDateTime(QDateTime::currentDateTime().addSecs(offset));

    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
    // Answers the warning box by recording its title, text and buttons and then clicking Yes.
    const ModalAnswerer answer({ModalAnswerer::on<QMessageBox>([&](QMessageBox *box) {
        title = box->windowTitle();
        text = box->text();
        buttons = box->standardButtons();
        box->button(QMessageBox::Yes)->click();
    })});
    // Start runs on the press; the release would reach the message box.
    QTest::mousePress(child<QPushButton>(timer, "startButton"), Qt::LeftButton);

    QCOMPARE(title, QStringLiteral("Warning"));
    QCOMPARE(text, QStringLiteral("The start time must be later than the current system time!"));
    QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Yes));
    // After the warning the dialog is back in its reset state, and because Video mode is checked
    // the video time stays enabled.
    QVERIFY(isIdle(timer));
    QVERIFY(child<QSpinBox>(timer, "spinVideoTime")->isEnabled());
    QVERIFY(receiver.events.isEmpty());
}

void TestMyTimer::stopWhileWaitingRecordsNothing()
{
    MyTimer *timer = openDialog();
    Receiver receiver(timer);
    configure(timer, false, 3, 1, 1);
    // The start is 30 s ahead, so the Stop at 1.2 s lands well inside the wait.
    startIn(timer, 30);
    // While waiting, a timer runs, Cancel is enabled and Start is disabled.
    QVERIFY(timerRuns(timer));
    QVERIFY(child<QPushButton>(timer, "cancelButton")->isEnabled());
    QVERIFY(!child<QPushButton>(timer, "startButton")->isEnabled());

    QTest::qWait(1200);
    stop(timer);
    QVERIFY(isIdle(timer));
    QVERIFY(receiver.events.isEmpty());
}

void TestMyTimer::interruptedRecording_data()
{
    QTest::addColumn<bool>("closing");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("recording");
    QTest::addColumn<int>("videoTime");
    QTest::addColumn<QStringList>("events");

    // The first recording is long, so a wait that went on after the Stop or
    // close would hold the test up for its whole video time.
    const QStringList first{"on 1", "off 1"};
    const QStringList second{"on 1", "off 1", "on 2", "off 2"};
    // "recording" picks which recording the Stop or close falls in, counted from 1.
    QTest::newRow("stop in the first") << false << 3 << 1 << 30 << first;
    QTest::newRow("close in the first") << true << 3 << 1 << 30 << first;
    QTest::newRow("stop in the only one") << false << 1 << 1 << 30 << first;
    QTest::newRow("stop in the second") << false << 3 << 2 << 1 << second;
    QTest::newRow("close in the second") << true << 3 << 2 << 1 << second;
}

void TestMyTimer::interruptedRecording()
{
    QFETCH(bool, closing);
    QFETCH(int, total);
    QFETCH(int, recording);
    QFETCH(int, videoTime);
    QFETCH(QStringList, events);

    MyTimer *timer = openDialog();
    Receiver receiver(timer);
    configure(timer, false, total, 1, videoTime);
    int started = 0;
    // Counts record starts and, on the chosen one, schedules the interruption 300 ms into that
    // recording.
    receiver.onRecordStart = [&] {
        if (++started != recording)
            return;
        // Delivered while the dialog waits out the recording.
        QTimer::singleShot(300, dialog.data(), [&] {
            if (closing)
                dialog->close();
            else
                stop(dialog);
        });
    };
    startIn(timer, 2);

    QTRY_COMPARE_WITH_TIMEOUT(receiver.events.size(), events.size(), 15000);
    // The last two entries are the interrupted recording's "on" and "off"; with Stop after 300 ms,
    // their gap is far below the 1 s or 30 s video time.
    const qint64 interrupted = receiver.times.last() - receiver.times.at(receiver.times.size() - 2);
    QVERIFY2(interrupted < 1000, "the Stop or close ended the recording");
    if (closing)
        QTRY_VERIFY(dialog.isNull());
    else
        QVERIFY(isIdle(timer));

    // Nothing counted and no timer restarted: no further capture comes.
    QTest::qWait(1600);
    QCOMPARE(receiver.events, events);
    if (closing)
        return;

    // A sequence started afresh waits for its start time and counts from 1.
    receiver.events.clear();
    receiver.onRecordStart = nullptr;
    configure(timer, false, 1, 1, 0);
    startIn(timer, 2);
    // 300 ms is well before the start two seconds ahead.
    QTest::qWait(300);
    QVERIFY(receiver.events.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), 10000);
    QCOMPARE(receiver.events, QStringList({"on 1", "off 1"}));
}

void TestMyTimer::videoTimeFollowsMode()
{
    MyTimer *timer = openDialog();
    auto *videoTime = child<QSpinBox>(timer, "spinVideoTime");
    QVERIFY(child<QRadioButton>(timer, "radioPhoto")->isChecked());
    QVERIFY(!videoTime->isEnabled());
    // click() toggles the radio buttons as a user would, so the video time's enabled state has to
    // follow the signal they emit.
    child<QRadioButton>(timer, "radioVideo")->click();
    QVERIFY(videoTime->isEnabled());
    child<QRadioButton>(timer, "radioPhoto")->click();
    QVERIFY(!videoTime->isEnabled());
    timer->close();
}

void TestMyTimer::sleepProcessesEventsAndEndsEarly()
{
    bool fired = false;
    // The single shot at 50 ms falls inside the 300 ms sleep, so it fires only if the sleep
    // processes events, and the sleep must still last its full time.
    QTimer::singleShot(50, this, [&] { fired = true; });
    QElapsedTimer clock;
    clock.start();
    sleepMilliseconds(300);
    QVERIFY(clock.elapsed() >= 300);
    QVERIFY(fired);

    fired = false;
    QTimer::singleShot(50, this, [&] { fired = true; });
    clock.restart();
    // With a predicate, the sleep ends as soon as the predicate returns true, here after about 50
    // ms of a 30 s sleep.
    sleepMilliseconds(30000, [&] { return fired; });
    QVERIFY(clock.elapsed() < 5000);
}

QTEST_MAIN(TestMyTimer)
#include "tst_mytimer.moc"
