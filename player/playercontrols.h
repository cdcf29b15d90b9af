#ifndef PLAYERCONTROLS_H
#define PLAYERCONTROLS_H

#include <QMediaPlayer>
#include <QWidget>

class QAbstractButton;
class QComboBox;

// The player's transport buttons and playback-rate box. It turns clicks
// into signals and shows the media player's state, but holds no player.
class PlayerControls : public QWidget
{
    Q_OBJECT

public:
    explicit PlayerControls(QWidget *parent = nullptr);

    QMediaPlayer::State state() const;
    qreal playbackRate() const;

public slots:
    void setState(QMediaPlayer::State state);
    void setPlaybackRate(float rate);

signals:
    void play();
    void pause();
    void stop();
    void next();
    void previous();
    void changeRate(qreal rate);

private slots:
    void playClicked();
    void updateRate();

private:
    QMediaPlayer::State playerState = QMediaPlayer::StoppedState;
    QAbstractButton *playButton = nullptr;
    QAbstractButton *stopButton = nullptr;
    QAbstractButton *nextButton = nullptr;
    QAbstractButton *previousButton = nullptr;
    QComboBox *rateBox = nullptr;
};

#endif
