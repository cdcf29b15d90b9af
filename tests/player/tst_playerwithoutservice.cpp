/*
 * Starts a Player with no Qt plugins reachable and checks how it copes with a media player that
 * has no service. It must show one warning box, which a ModalAnswerer reads and accepts, and it
 * must leave most of its controls disabled while still closing normally. initTestCase points the
 * library path at an empty temporary folder before the test builds the player.
 */
#include "modalanswerer.h"
#include "player.h"
#include "playercontrols.h"

#include <QMediaPlayer>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>

// Without its plugins Qt Multimedia has no media service to offer.
class TestPlayerWithoutService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void warnsAndDisablesTheControls();
};

void TestPlayerWithoutService::initTestCase()
{
    // Static so the empty folder, and with it the only library path, lives for the rest of the
    // run.
    static QTemporaryDir noPlugins;
    QVERIFY(noPlugins.isValid());
    // Replacing every library path leaves no multimedia plugin to be found.
    QCoreApplication::setLibraryPaths({noPlugins.path()});
}

void TestPlayerWithoutService::warnsAndDisablesTheControls()
{
    QString title;
    QString text;
    QList<QMessageBox::StandardButton> buttons;
    // The box is answered while the Player constructor is still running, since done() is checked
    // right after construction; its title, text and buttons are recorded before it is accepted.
    ModalAnswerer answerer({ModalAnswerer::on<QMessageBox>([&](QMessageBox *box) {
        title = box->windowTitle();
        text = box->text();
        for (QAbstractButton *button : box->buttons())
            buttons.append(box->standardButton(button));
        box->accept();
    })});

    QWidget parent;
    // QPointer turns null once the player is deleted, which the end of the test waits for.
    QPointer<Player> player = new Player(&parent, "/nowhere/video.avi");

    QVERIFY(answerer.done());
    QCOMPARE(title, QStringLiteral("Service not available"));
    QCOMPARE(text, QStringLiteral("The QMediaPlayer object does not have a valid service.\n"
                                  "Please check the media service plugins are installed."));
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(buttons.at(0), QMessageBox::Ok);

    QVERIFY(!player->findChild<QMediaPlayer *>()->isAvailable());
    QVERIFY(!player->findChild<PlayerControls *>()->isEnabled());
    QVERIFY(!player->findChild<QPushButton *>()->isEnabled());
    // Of the widgets checked, only the slider stays enabled.
    QVERIFY(player->findChild<QSlider *>()->isEnabled());
    QCOMPARE(player->windowTitle(), QStringLiteral("/nowhere/video.avi"));
    QVERIFY(player->close());
    // Deletion may come after close() returns, so it is polled for.
    QTRY_VERIFY(player.isNull());
}

QTEST_MAIN(TestPlayerWithoutService)
#include "tst_playerwithoutservice.moc"
