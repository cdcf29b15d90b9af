#ifndef PLAYER_H
#define PLAYER_H

#include <QMainWindow>
#include <QMediaPlayer>
#include <QModelIndex>
#include <QString>
#include <QStringList>
#include <QTimer>

class QLabel;
class QPushButton;
class PositionSlider;
class VideoWidget;

// A window that plays one recorded video. Its title is the status line:
// the track, then what the media player is doing or what went wrong.
// It deletes itself when closed.
class Player : public QMainWindow
{
    Q_OBJECT

public:
    Player(QWidget *parent, const QString &fileName);

    QSize sizeHint() const override;

signals:
    void fullScreenChanged(bool fullScreen);

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void open();
    void durationChanged(qint64 duration);
    void positionChanged(qint64 progress);
    void metaDataChanged();
    void previousClicked();
    void play();
    void seek(int seconds);
    void seekToHandle();
    void jump(const QModelIndex &index);
    void statusChanged(QMediaPlayer::MediaStatus status);
    void bufferingProgress(int progress);
    void videoAvailableChanged(bool available);
    void displayErrorMessage();
    void addToPlaylist(const QStringList &fileNames);

private:
    void reloadFinishedMedia();
    void loadAnew();
    bool resumeAfterStreamFailure();
    void resume();
    void framePresented();
    void seekAgainUnlessShown();
    void updateCursor(QMediaPlayer::MediaStatus status);
    void setTrackText(const QString &text);
    void setStatusText(const QString &text);
    void updateTitle();
    void updatePositionText(qint64 seconds);

    const QString fileName;
    QMediaPlayer *mediaPlayer = nullptr;
    VideoWidget *videoWidget = nullptr;
    PositionSlider *slider = nullptr;
    QLabel *timeLabel = nullptr;
    QPushButton *fullScreenButton = nullptr;
    QString trackInfo;
    QString statusInfo;
    qint64 durationSeconds = 0;
    qint64 knownDuration = 0;   // milliseconds
    // The last seek, until its frame is shown; -1: none.
    qint64 soughtPosition = -1;   // milliseconds
    int seeksLeft = 0;
    QTimer seekCheck;
    bool loadingAnew = false;
    // A stream the back end gave up on, loaded anew where it was.
    bool frameShown = false;
    int resumesLeft = 0;
    bool resumePending = false;
    qint64 resumePosition = 0;   // milliseconds
    qint64 lastFrameStart = -1;  // milliseconds
    qint64 failedAt = -1;        // milliseconds: the furthest shown then
    bool resumePlaying = false;
};

#endif
