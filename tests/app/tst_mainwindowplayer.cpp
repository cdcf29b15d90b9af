#include "globalsettings.h"
#include "mainwindow.h"
#include "mainwindowrig.h"
#include "photorecord.h"
#include "photoview.h"
#include "player.h"

#include <QAction>
#include <QMediaPlayer>
#include <QPointer>
#include <QStandardItemModel>
#include <QTimer>
#include <QtTest>

class TestMainWindowPlayer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void recordedVideoPlays();

private:
    QString recordVideo();
    Player *openPlayer(int row);
    PhotoView *videos() { return rig->list("VideolistView"); }

    std::unique_ptr<MainWindowRig> rig;
};

void TestMainWindowPlayer::init()
{
    rig = std::make_unique<MainWindowRig>();
}

void TestMainWindowPlayer::cleanup()
{
    rig.reset();
}

// Some frames of the scripted camera, as the user records them: counted,
// since a busy machine delivers fewer in a time.
QString TestMainWindowPlayer::recordVideo()
{
    QAction *video = rig->action("actionVideo");
    QTimer *blink = rig->timer("iconTimer");
    const auto device = CameraBench::instance().device(0);
    const int rows = videos()->model()->rowCount();
    video->setChecked(true);
    if (!QTest::qWaitFor([blink] { return blink->isActive(); }, 60000))
        return QString();
    const int started = device->framesDelivered();
    if (!QTest::qWaitFor([&] { return device->framesDelivered() >= started + 10; }, 60000))
        return QString();
    video->setChecked(false);
    if (!QTest::qWaitFor([this, rows] { return videos()->model()->rowCount() == rows + 1; }, 60000))
        return QString();
    return videos()->records.last()->filePath;
}

Player *TestMainWindowPlayer::openPlayer(int row)
{
    const QList<Player *> before = videos()->findChildren<Player *>();
    rig->doubleClickEntry("VideolistView", "videotab", row);
    for (Player *player : videos()->findChildren<Player *>()) {
        if (!before.contains(player))
            return player;
    }
    return nullptr;
}

void TestMainWindowPlayer::recordedVideoPlays()
{
    QVERIFY(rig->startCamera());
    const QString path = recordVideo();
    QVERIFY(!path.isEmpty());
    const int row = videos()->model()->rowCount() - 1;

    QPointer<Player> player = openPlayer(row);
    QVERIFY(player);
    QVERIFY(player->isVisible());
    QMediaPlayer *media = player->findChild<QMediaPlayer *>();
    QCOMPARE(media->media().request().url(), QUrl::fromLocalFile(path));
    QTRY_COMPARE_WITH_TIMEOUT(media->state(), QMediaPlayer::PlayingState, 20000);
    // Its length is the frames written at the rate measured before, which a
    // busy machine makes shorter than the time recorded.
    QTRY_VERIFY_WITH_TIMEOUT(media->duration() > 0, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(media->position() > 0, 20000);
    QCOMPARE(player->windowTitle(), path);
    QTRY_COMPARE_WITH_TIMEOUT(media->mediaStatus(), QMediaPlayer::EndOfMedia, 20000);

    // Closing gives the player back at once; the list and its file stay.
    QVERIFY(player->close());
    QTRY_VERIFY(player.isNull());
    QCOMPARE(videos()->records.last()->filePath, path);
    QVERIFY(QFile::exists(path));

    // A player still open when the main window closes goes with it.
    QPointer<Player> second = openPlayer(row);
    QVERIFY(second);
    QVERIFY(rig->window()->close());
    QTRY_VERIFY(second.isNull());
}

QTEST_MAIN(TestMainWindowPlayer)
#include "tst_mainwindowplayer.moc"
