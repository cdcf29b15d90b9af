#include "keptframesurface.h"
#include "modalanswerer.h"
#include "player.h"
#include "playercontrols.h"
#include "recordedvideo.h"
#include "scriptedcamera.h"
#include "videowidget.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QMediaPlayer>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

constexpr int playTimeout = 20000;
// The test videos' frame rate.
constexpr int framesPerSecond = 30;

QImage iconImage(const QIcon &icon)
{
    return icon.pixmap(16, 16).toImage();
}

// Where the slider's own style draws its handle.
QPoint handleCentre(const QSlider *slider)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.state |= QStyle::State_Horizontal;
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    return slider->style()
        ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)
        .center();
}

} // namespace

class TestPlayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void window();
    void playsToTheEnd();
    void unplayableFile_data();
    void unplayableFile();
    void costlyPicturesAreRefused_data();
    void costlyPicturesAreRefused();
    void pauseResumesAndStopRewinds();
    void playAfterTheEndStartsAgain_data();
    void playAfterTheEndStartsAgain();
    void heldSliderStaysPut();
    void onlyTheUsersMovesSeek();
    void handleShowsWhereThePlayerIs_data();
    void handleShowsWhereThePlayerIs();
    void seekToTheVeryEndShowsTheLastFrame();
    void frameTakenLateByTheWindow_data();
    void frameTakenLateByTheWindow();
    void rateChoice();
    void fullScreenFollowsTheVideo_data();
    void fullScreenFollowsTheVideo();
    void closeStopsAndFrees();

private:
    // A player for the file, shown; it deletes itself when closed.
    Player *open(const QString &path);
    QMediaPlayer *media() const { return player->findChild<QMediaPlayer *>(); }
    QSlider *slider() const { return player->findChild<QSlider *>(); }
    QLabel *timeLabel() const { return player->findChild<QLabel *>(); }
    QPushButton *fullScreenButton() const { return player->findChild<QPushButton *>(); }
    VideoWidget *video() const { return player->findChild<VideoWidget *>(); }
    PlayerControls *controls() const { return player->findChild<PlayerControls *>(); }
    // The row of the controls: stop, previous, play, next, rate box.
    QToolButton *controlButton(int position) const;
    // Moves the held slider handle to the point and lets it go there.
    void dragSlider(const QPoint &to) const;
    QComboBox *rateBox() const { return controls()->findChild<QComboBox *>(); }
    // The number of the frame the video widget shows, as the user sees it;
    // 0 for a black picture.
    int shownFrame() const;
    // The frame shown once it is one the test wants, or the last one shown
    // when none came. Looked at as the back end presents each, not all the
    // while: a look holds the window's thread, and a frame that the back end
    // cannot hand over to it in time is lost.
    int waitForShownFrame(const std::function<bool(int)> &wanted) const;

    QTemporaryDir folder;
    QString video25;   // 2.5 s: 75 frames at 30 per second
    QPointer<Player> player;
};

void TestPlayer::initTestCase()
{
    QVERIFY(folder.isValid());
    video25 = folder.filePath("250101120000000.avi");
    QVERIFY(recordVideo(video25, 75));
}

void TestPlayer::cleanup()
{
    delete player;
}

Player *TestPlayer::open(const QString &path)
{
    player = new Player(nullptr, path);
    player->show();
    if (!QTest::qWaitForWindowExposed(player))
        return nullptr;
    return player;
}

QToolButton *TestPlayer::controlButton(int position) const
{
    return qobject_cast<QToolButton *>(controls()->layout()->itemAt(position)->widget());
}

int TestPlayer::shownFrame() const
{
    // The frames in proportion, in the middle of the widget.
    QRect picture(QPoint(), QSize(640, 480).scaled(video()->size(), Qt::KeepAspectRatio));
    picture.moveCenter(video()->rect().center());
    const QImage shown = video()->grab(picture).toImage();
    return frameNumber(shown.scaled(640, 480, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

int TestPlayer::waitForShownFrame(const std::function<bool(int)> &wanted) const
{
    const QSignalSpy presented(video()->findChild<KeptFrameSurface *>(), &KeptFrameSurface::framePresented);
    int looked = 0;
    int frame = shownFrame();
    const auto shownWanted = [&] {
        if (!wanted(frame) && presented.count() != looked) {
            looked = presented.count();
            frame = shownFrame();
        }
        return wanted(frame);
    };
    // The caller tells which frame it found instead.
    static_cast<void>(QTest::qWaitFor(shownWanted, playTimeout));
    return frame;
}

void TestPlayer::dragSlider(const QPoint &to) const
{
    // Sent, not moved to: the test's pointer moves carry no held button.
    QMouseEvent drag(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(slider(), &drag);
    QTest::mouseRelease(slider(), Qt::LeftButton, {}, to);
}

void TestPlayer::window()
{
    QVERIFY(open(video25));

    QCOMPARE(player->sizeHint(), QSize(640, 480));
    QCOMPARE(iconImage(player->windowIcon()),
             iconImage(player->style()->standardIcon(QStyle::SP_MediaPlay)));
    QVERIFY(player->testAttribute(Qt::WA_DeleteOnClose));

    auto *grid = qobject_cast<QGridLayout *>(player->centralWidget()->layout());
    QVERIFY(grid);
    QCOMPARE(grid->rowCount(), 3);
    QCOMPARE(grid->columnCount(), 1);
    QCOMPARE(grid->itemAtPosition(0, 0)->widget(), video());
    QLayout *sliderRow = grid->itemAtPosition(1, 0)->layout();
    QCOMPARE(sliderRow->itemAt(0)->widget(), slider());
    QCOMPARE(sliderRow->itemAt(1)->widget(), timeLabel());
    QLayout *controlRow = grid->itemAtPosition(2, 0)->layout();
    QCOMPARE(controlRow->itemAt(0)->widget(), controls());
    QCOMPARE(controlRow->itemAt(1)->widget(), fullScreenButton());
    QCOMPARE(grid->rowStretch(0), 30);
    QCOMPARE(grid->rowStretch(1), 1);
    QCOMPARE(grid->rowStretch(2), 0);
    QVERIFY(video()->height() > player->height() / 2);

    QCOMPARE(slider()->orientation(), Qt::Horizontal);
    QPushButton *button = fullScreenButton();
    QVERIFY(!button->isVisible());
    QVERIFY(button->isCheckable());
    QCOMPARE(button->text(), QStringLiteral("FullScreen mode"));
    QCOMPARE(iconImage(button->icon()), iconImage(QIcon(":/new/res/32/fullscreen.png")));
    QVERIFY(!button->icon().isNull());
}

void TestPlayer::playsToTheEnd()
{
    QVERIFY(open(video25));
    // Loading started while the window was made.
    QCOMPARE(player->windowTitle(), video25 + " | Loading...");
    QCOMPARE(player->cursor().shape(), Qt::BusyCursor);

    QStringList titles{player->windowTitle()};
    QList<Qt::CursorShape> cursors{player->cursor().shape()};
    connect(player, &QWidget::windowTitleChanged, this, [&](const QString &title) {
        titles.append(title);
        cursors.append(player->cursor().shape());
    });
    QSignalSpy positions(media(), &QMediaPlayer::positionChanged);
    QSignalSpy statuses(media(), &QMediaPlayer::mediaStatusChanged);
    QStringList labels;
    QStringList expectedLabels;
    connect(media(), &QMediaPlayer::positionChanged, this, [&](qint64 reported) {
        // Nothing before the video has a length.
        const auto label = [this](qint64 position) {
            return position < 1000 && media()->duration() < 1000
                       ? QString()
                       : QStringLiteral("00:%1 / 00:%2")
                             .arg(position / 1000, 2, 10, QChar('0'))
                             .arg(media()->duration() / 1000, 2, 10, QChar('0'));
        };
        // The window reads the position when it is told, which a busy
        // machine may have taken past the one reported.
        const QString shown = timeLabel()->text();
        labels.append(shown);
        expectedLabels.append(shown == label(media()->position()) ? shown : label(reported));
    });

    QTRY_COMPARE_WITH_TIMEOUT(media()->state(), QMediaPlayer::PlayingState, playTimeout);
    QVERIFY(controlButton(0)->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(media()->mediaStatus(), QMediaPlayer::EndOfMedia, playTimeout);

    QCOMPARE(media()->duration(), qint64(2500));
    QCOMPARE(slider()->maximum(), 2);
    QVERIFY(positions.count() >= 2);
    for (int i = 1; i < positions.count(); ++i)
        QVERIFY(positions.at(i).at(0).toLongLong() >= positions.at(i - 1).at(0).toLongLong());
    QVERIFY(positions.last().at(0).toLongLong() >= 2000);
    QCOMPARE(labels, expectedLabels);
    QCOMPARE(timeLabel()->text(), QStringLiteral("00:02 / 00:02"));
    QCOMPARE(slider()->value(), 2);

    QList<int> seen;
    for (const QList<QVariant> &status : qAsConst(statuses))
        seen.append(status.at(0).toInt());
    QVERIFY(seen.contains(QMediaPlayer::BufferedMedia));
    QCOMPARE(seen.last(), int(QMediaPlayer::EndOfMedia));

    // The file has no title of its own: its name stays, and the end of the
    // video changes nothing in it.
    QCOMPARE(titles, (QStringList{video25 + " | Loading...", video25}));
    QCOMPARE(cursors, (QList<Qt::CursorShape>{Qt::BusyCursor, Qt::ArrowCursor}));
    QCOMPARE(player->cursor().shape(), Qt::ArrowCursor);
    QTRY_COMPARE_WITH_TIMEOUT(media()->state(), QMediaPlayer::StoppedState, playTimeout);
    QVERIFY(!controlButton(0)->isEnabled());

    // The time followed the video within a frame or two, not a second.
    int close = 0;
    for (int i = 1; i < positions.count(); ++i) {
        if (positions.at(i).at(0).toLongLong() - positions.at(i - 1).at(0).toLongLong() <= 2000 / framesPerSecond)
            ++close;
    }
    QVERIFY2(close >= (positions.count() - 1) * 4 / 5,
             qPrintable(QString("%1 of %2 within two frames").arg(close).arg(positions.count() - 1)));

    // The last frame stays, also once the back end has stopped its output
    // (the last but a few where a loaded machine dropped the late ones).
    const int last = waitForShownFrame([](int frame) { return frame >= 70; });
    QVERIFY2(last >= 70, qPrintable(QString::number(last)));
    QTRY_VERIFY_WITH_TIMEOUT(!video()->findChild<KeptFrameSurface *>()->isActive(), playTimeout);
    QVERIFY2(shownFrame() >= 70, qPrintable(QString::number(shownFrame())));
}

void TestPlayer::unplayableFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("exists");

    QByteArray noise(8192, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    QTest::newRow("noise") << noise << true;
    QTest::newRow("text") << QByteArray("not a video at all\n") << true;
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("missing") << QByteArray() << false;
}

void TestPlayer::unplayableFile()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, exists);

    const QString path = folder.filePath(QStringLiteral("%1.avi").arg(QTest::currentDataTag()));
    if (exists) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), qint64(content.size()));
    }
    QStringList boxTexts;
    QStringList boxTitles;
    ModalAnswerer answerer({ModalAnswerer::acceptEveryMessageBox(&boxTexts, &boxTitles)});

    QVERIFY(open(path));
    QTRY_VERIFY_WITH_TIMEOUT(!media()->errorString().isEmpty(), playTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(player->windowTitle(), path + " | " + media()->errorString(), playTimeout);

    QTest::qWait(200);
    QCOMPARE(player->windowTitle(), path + " | " + media()->errorString());
    QCOMPARE(boxTexts, QStringList());
    QCOMPARE(player->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(media()->state(), QMediaPlayer::StoppedState);
}

void TestPlayer::costlyPicturesAreRefused_data()
{
    QTest::addColumn<int>("costlyFrom");   // the first costly picture; -1: none
    QTest::newRow("from the first picture") << 0;
    QTest::newRow("from the tenth picture") << 9;
    QTest::newRow("none: the video plays") << -1;
}

// Its decoder cannot be stopped inside a picture, and the window would not
// close until it is done: 45 s for each of these.
void TestPlayer::costlyPicturesAreRefused()
{
    QFETCH(int, costlyFrom);
    QList<QByteArray> pictures;
    for (int n = 0; n < 20; ++n)
        pictures.append(costlyFrom >= 0 && n >= costlyFrom ? emptyScansJpeg(4100) : cameraPicture(n));
    const QString path = folder.filePath(QStringLiteral("costly%1.avi").arg(costlyFrom));
    QVERIFY(writeMotionJpegAvi(path, pictures, QSize(640, 480)));

    QVERIFY(open(path));
    if (costlyFrom < 0) {
        QTRY_VERIFY_WITH_TIMEOUT(media()->position() > 300, playTimeout);
        QCOMPARE(media()->error(), QMediaPlayer::NoError);
        return;
    }
    QCOMPARE(player->windowTitle(), path + " | The pictures of this video cannot be read.");
    QCOMPARE(media()->mediaStatus(), QMediaPlayer::NoMedia);
    QVERIFY(!controls()->isEnabled());
    QVERIFY(!slider()->isEnabled());
    QTest::qWait(200);
    QCOMPARE(media()->state(), QMediaPlayer::StoppedState);
    QVERIFY(player->close());
    QTRY_VERIFY(player.isNull());
}

void TestPlayer::pauseResumesAndStopRewinds()
{
    QVERIFY(open(video25));
    QTRY_VERIFY_WITH_TIMEOUT(media()->position() >= 700, playTimeout);

    QTest::mouseClick(controlButton(2), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(media()->state(), QMediaPlayer::PausedState, playTimeout);
    QCOMPARE(controls()->state(), QMediaPlayer::PausedState);
    QVERIFY(controlButton(0)->isEnabled());
    const qint64 pausedAt = media()->position();
    QVERIFY(pausedAt >= 700);
    QTest::qWait(300);
    QVERIFY(qAbs(media()->position() - pausedAt) < 100);

    QTest::mouseClick(controlButton(2), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(media()->state(), QMediaPlayer::PlayingState, playTimeout);
    QVERIFY2(media()->position() >= pausedAt - 100,
             qPrintable(QString("%1 after %2").arg(media()->position()).arg(pausedAt)));
    QTRY_VERIFY_WITH_TIMEOUT(media()->position() > pausedAt + 100, playTimeout);

    QTest::mouseClick(controlButton(0), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(media()->state(), QMediaPlayer::StoppedState, playTimeout);
    QCOMPARE(media()->position(), qint64(0));
    QTRY_COMPARE_WITH_TIMEOUT(slider()->value(), 0, playTimeout);
    QCOMPARE(timeLabel()->text(), QStringLiteral("00:00 / 00:02"));
    QVERIFY(!controlButton(0)->isEnabled());
}

void TestPlayer::playAfterTheEndStartsAgain_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("from");
    QTest::newRow("play") << QString() << 0;
    QTest::newRow("previous, then play") << QStringLiteral("previous") << 0;
    QTest::newRow("a drag to 1 s, then play") << QStringLiteral("drag") << 1000;
}

void TestPlayer::playAfterTheEndStartsAgain()
{
    QFETCH(QString, before);
    QFETCH(int, from);
    QVERIFY(open(video25));

    for (int round = 0; round < 2; ++round) {
        QTRY_COMPARE_WITH_TIMEOUT(media()->mediaStatus(), QMediaPlayer::EndOfMedia, playTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(controls()->state(), QMediaPlayer::StoppedState, playTimeout);
        if (before == "previous")
            QTest::mouseClick(controlButton(1), Qt::LeftButton);
        else if (before == "drag")
            emit slider()->sliderMoved(1);
        // Where it starts to play, read as it starts: a busy machine may
        // take it on to the end before the test looks again.
        qint64 startedAt = -1;
        const QMetaObject::Connection started =
            connect(media(), &QMediaPlayer::stateChanged, this, [&](QMediaPlayer::State state) {
                if (state == QMediaPlayer::PlayingState && startedAt < 0)
                    startedAt = media()->position();
            });
        // How far it played, as reported while it plays: a busy machine may
        // take it to the end and back to the start between two looks.
        qint64 furthest = -1;
        const QMetaObject::Connection played =
            connect(media(), &QMediaPlayer::positionChanged, this, [&](qint64 position) {
                if (startedAt >= 0)
                    furthest = qMax(furthest, position);
            });
        QTest::mouseClick(controlButton(2), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(startedAt >= 0, playTimeout);
        disconnect(started);
        QVERIFY2(qAbs(startedAt - from) <= 100, qPrintable(QString::number(startedAt)));
        QTRY_VERIFY_WITH_TIMEOUT(qMax(furthest, media()->position()) > from + 300, playTimeout);
        disconnect(played);
        QCOMPARE(media()->error(), QMediaPlayer::NoError);
        QTRY_COMPARE_WITH_TIMEOUT(player->windowTitle(), video25, playTimeout);
    }
}

void TestPlayer::heldSliderStaysPut()
{
    QVERIFY(open(video25));
    QTRY_COMPARE_WITH_TIMEOUT(media()->state(), QMediaPlayer::PlayingState, playTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(slider()->maximum(), 2, playTimeout);
    media()->pause();
    QTRY_COMPARE_WITH_TIMEOUT(media()->state(), QMediaPlayer::PausedState, playTimeout);
    slider()->setValue(0);

    slider()->setSliderDown(true);
    media()->setPosition(2000);
    QTRY_COMPARE_WITH_TIMEOUT(timeLabel()->text(), QStringLiteral("00:02 / 00:02"), playTimeout);
    QCOMPARE(slider()->value(), 0);

    slider()->setSliderDown(false);
    media()->setPosition(1000);
    QTRY_COMPARE_WITH_TIMEOUT(slider()->value(), 1, playTimeout);
    QCOMPARE(timeLabel()->text(), QStringLiteral("00:01 / 00:02"));
}

void TestPlayer::onlyTheUsersMovesSeek()
{
    QVERIFY(open(video25));
    QTRY_COMPARE_WITH_TIMEOUT(media()->state(), QMediaPlayer::PlayingState, playTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(slider()->maximum(), 2, playTimeout);
    media()->pause();
    QTRY_COMPARE_WITH_TIMEOUT(media()->state(), QMediaPlayer::PausedState, playTimeout);
    const qint64 before = media()->position();

    slider()->setValue(1);
    QTest::qWait(200);
    QCOMPARE(media()->position(), before);

    slider()->setSliderDown(true);
    slider()->setSliderPosition(2);
    slider()->setSliderDown(false);
    QTRY_VERIFY_WITH_TIMEOUT(media()->position() >= 1900, playTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(timeLabel()->text(), QStringLiteral("00:02 / 00:02"), playTimeout);
}

void TestPlayer::handleShowsWhereThePlayerIs_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("move");
    QTest::addColumn<int>("second");

    // The slider's page step is 10 s: a step would take the handle to the end.
    QTest::newRow("a click on the groove") << "paused" << QStringLiteral("click") << 1;
    QTest::newRow("a click on the groove after the end") << "finished" << QStringLiteral("click") << 1;
    QTest::newRow("a click on the groove after Stop") << "stopped" << QStringLiteral("click") << 1;
    QTest::newRow("a press on the groove, dragged on") << "paused" << QStringLiteral("press and drag")
                                                       << 2;
    QTest::newRow("a drag after the end") << "finished" << QStringLiteral("drag") << 1;
    QTest::newRow("a drag after Stop") << "stopped" << QStringLiteral("drag") << 1;
    QTest::newRow("the left key after the end") << "finished" << QStringLiteral("left key") << 1;
    // The window's thread held after the move, as on a busy machine, for
    // longer than the back end waits for it to take the frame sought.
    QTest::newRow("a click on the groove, the window busy") << "paused" << QStringLiteral("click, busy")
                                                          << 1;
    QTest::newRow("a click on the groove after the end, the window busy")
        << "finished" << QStringLiteral("click, busy") << 1;
    QTest::newRow("a click on the groove after Stop, the window busy")
        << "stopped" << QStringLiteral("click, busy") << 1;
}

void TestPlayer::handleShowsWhereThePlayerIs()
{
    QFETCH(QString, before);
    QFETCH(QString, move);
    QFETCH(int, second);

    QVERIFY(open(video25));
    if (before == "finished") {
        QTRY_COMPARE_WITH_TIMEOUT(media()->mediaStatus(), QMediaPlayer::EndOfMedia, playTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(controls()->state(), QMediaPlayer::StoppedState, playTimeout);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(slider()->maximum(), 2, playTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(media()->position() > 300, playTimeout);
        if (before == "paused") {
            media()->pause();
            QTRY_COMPARE_WITH_TIMEOUT(media()->state(), QMediaPlayer::PausedState, playTimeout);
        } else {
            QTest::mouseClick(controlButton(0), Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(controls()->state(), QMediaPlayer::StoppedState, playTimeout);
        }
    }
    QSlider *bar = slider();
    // The middle of the groove is the middle second of the three.
    const QPoint middle = bar->rect().center();
    if (move == "click") {
        QTest::mouseClick(bar, Qt::LeftButton, {}, middle);
    } else if (move == "click, busy") {
        QTest::mouseClick(bar, Qt::LeftButton, {}, middle);
        QThread::msleep(1000);
    } else if (move == "drag") {
        QTest::mousePress(bar, Qt::LeftButton, {}, handleCentre(bar));
        dragSlider(middle);
    } else if (move == "press and drag") {
        QTest::mousePress(bar, Qt::LeftButton, {}, middle);
        dragSlider(QPoint(bar->width() - 1, middle.y()));
    } else {
        QTest::keyClick(bar, Qt::Key_Left);
    }

    const QString label = QStringLiteral("00:%1 / 00:02").arg(second, 2, 10, QChar('0'));
    QTRY_COMPARE_WITH_TIMEOUT(media()->position(), qint64(second) * 1000, playTimeout);
    // Paused on the frame sought once it is loaded.
    QTRY_COMPARE_WITH_TIMEOUT(media()->state(), QMediaPlayer::PausedState, playTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(media()->mediaStatus(), QMediaPlayer::BufferedMedia, playTimeout);
    // The frame sought is shown.
    const int sought = second * framesPerSecond;
    const int shown = waitForShownFrame([sought](int frame) { return qAbs(frame - sought) <= 1; });
    QVERIFY2(qAbs(shown - sought) <= 1, qPrintable(QString::number(shown)));
    // What the media player reports once it has settled changes none of it.
    QTest::qWait(300);
    QCOMPARE(media()->position(), qint64(second) * 1000);
    QCOMPARE(bar->value(), second);
    QCOMPARE(timeLabel()->text(), label);
    // Nothing went wrong that the user was told of.
    QCOMPARE(player->windowTitle(), video25);
    QVERIFY2(qAbs(shownFrame() - sought) <= 1, qPrintable(QString::number(shownFrame())));
}

// The end of a video of whole seconds is where its last frame ends.
void TestPlayer::seekToTheVeryEndShowsTheLastFrame()
{
    const QString video2 = folder.filePath("250101120000002.avi");
    QVERIFY(recordVideo(video2, 2 * framesPerSecond));
    QVERIFY(open(video2));
    QTRY_VERIFY_WITH_TIMEOUT(media()->position() > 300, playTimeout);
    QTest::mouseClick(controlButton(0), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(controls()->state(), QMediaPlayer::StoppedState, playTimeout);
    QCOMPARE(slider()->maximum(), 2);

    QTest::mouseClick(slider(), Qt::LeftButton, {}, QPoint(slider()->width() - 1, slider()->height() / 2));
    const int shown = waitForShownFrame([](int frame) { return frame >= 2 * framesPerSecond - 2; });
    QVERIFY2(shown >= 2 * framesPerSecond - 2, qPrintable(QString::number(shown)));
    // The handle and the time then tell that frame's time.
    QTRY_COMPARE_WITH_TIMEOUT(timeLabel()->text(), QStringLiteral("00:01 / 00:02"), playTimeout);
    QCOMPARE(slider()->value(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(player->windowTitle(), video2, playTimeout);
}

void TestPlayer::frameTakenLateByTheWindow_data()
{
    QTest::addColumn<bool>("finished");
    QTest::addColumn<int>("from");   // the second it goes on from
    QTest::newRow("while it plays") << false << 1;
    QTest::newRow("the first frame when played again after the end") << true << 0;
}

// The window's thread held as it takes a frame until just after the back
// end has stopped waiting for it, as a busy machine may hold it.
void TestPlayer::frameTakenLateByTheWindow()
{
    QFETCH(bool, finished);
    QFETCH(int, from);
    QVERIFY(open(video25));
    if (finished)
        QTRY_COMPARE_WITH_TIMEOUT(media()->mediaStatus(), QMediaPlayer::EndOfMedia, playTimeout);
    else
        QTRY_VERIFY_WITH_TIMEOUT(media()->position() > 1100, playTimeout);
    bool held = false;
    connect(video()->findChild<KeptFrameSurface *>(), &KeptFrameSurface::framePresented, this,
            [&held] {
                if (!held) {
                    held = true;
                    QThread::msleep(400);
                }
            });
    // The seconds the user sees from the hold on.
    QList<int> seconds;
    connect(slider(), &QSlider::valueChanged, this, [&](int second) {
        if (held)
            seconds.append(second);
    });
    if (finished)
        QTest::mouseClick(controlButton(2), Qt::LeftButton);

    QTRY_VERIFY_WITH_TIMEOUT(held, playTimeout);
    // It goes on to the end from where it was.
    QTRY_COMPARE_WITH_TIMEOUT(media()->mediaStatus(), QMediaPlayer::EndOfMedia, playTimeout);
    QString seen;
    QDebug(&seen) << seconds;
    QVERIFY2(seconds.contains(from + 1), qPrintable(seen));
    QVERIFY2(*std::min_element(seconds.begin(), seconds.end()) >= from, qPrintable(seen));
    QTRY_COMPARE_WITH_TIMEOUT(player->windowTitle(), video25, playTimeout);
}

void TestPlayer::rateChoice()
{
    QVERIFY(open(video25));
    QTRY_COMPARE_WITH_TIMEOUT(media()->state(), QMediaPlayer::PlayingState, playTimeout);
    QCOMPARE(media()->playbackRate(), 1.0);

    QComboBox *box = rateBox();
    box->showPopup();
    QTRY_VERIFY(box->view()->isVisible());
    box->view()->setCurrentIndex(box->model()->index(2, 0));
    QTest::keyClick(box->view(), Qt::Key_Return);

    QCOMPARE(box->currentText(), QStringLiteral("2.0x"));
    QCOMPARE(media()->playbackRate(), 2.0);
    QTRY_COMPARE_WITH_TIMEOUT(media()->mediaStatus(), QMediaPlayer::EndOfMedia, playTimeout);
}

void TestPlayer::fullScreenFollowsTheVideo_data()
{
    QTest::addColumn<bool>("closed");
    QTest::newRow("escape") << false;
    // As the window manager closes it, through its window.
    QTest::newRow("the full-screen window closed") << true;
}

void TestPlayer::fullScreenFollowsTheVideo()
{
    QFETCH(bool, closed);
    QVERIFY(open(video25));
    QTRY_VERIFY_WITH_TIMEOUT(media()->isVideoAvailable(), playTimeout);
    media()->pause();

    for (int round = 0; round < 2; ++round) {
        QTest::mouseDClick(video(), Qt::LeftButton);
        QVERIFY(video()->isFullScreen());
        QVERIFY(fullScreenButton()->isChecked());
        QVERIFY(QTest::qWaitForWindowExposed(video()));

        if (closed)
            QVERIFY(video()->windowHandle()->close());
        else
            QTest::keyClick(video(), Qt::Key_Escape);
        QTRY_VERIFY(!video()->isFullScreen());
        QVERIFY(!fullScreenButton()->isChecked());
        QCOMPARE(video()->window(), player.data());
        QVERIFY(video()->isVisible());
    }
}

void TestPlayer::closeStopsAndFrees()
{
    QVERIFY(open(video25));
    QTRY_COMPARE_WITH_TIMEOUT(media()->state(), QMediaPlayer::PlayingState, playTimeout);
    QSignalSpy states(media(), &QMediaPlayer::stateChanged);

    QVERIFY(player->close());

    QCOMPARE(states.count(), 1);
    QCOMPARE(states.at(0).at(0).value<QMediaPlayer::State>(), QMediaPlayer::StoppedState);
    QTRY_VERIFY(player.isNull());
}

QTEST_MAIN(TestPlayer)
#include "tst_player.moc"
