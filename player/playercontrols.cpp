/*
 * Builds the transport row and keeps its buttons in step with the state the owner passes to
 * setState. Clicks go out only as signals: Play chooses between play and pause by the last state
 * set, so the owner must feed each player state back for that choice to be right. The rate box
 * starts at 1.0x and emits changeRate only when the user picks an entry, while setPlaybackRate
 * selects a matching entry or adds one.
 */
#include "playercontrols.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QStyle>
#include <QToolButton>

namespace {

// The icon comes from the parent's style, so the parent must be constructed first; the parent owns
// the button.
QToolButton *iconButton(QWidget *parent, QStyle::StandardPixmap icon)
{
    auto *button = new QToolButton(parent);
    button->setIcon(parent->style()->standardIcon(icon));
    return button;
}

} // namespace

PlayerControls::PlayerControls(QWidget *parent)
    : QWidget(parent)
{
    playButton = iconButton(this, QStyle::SP_MediaPlay);
    connect(playButton, &QAbstractButton::clicked, this, &PlayerControls::playClicked);

    stopButton = iconButton(this, QStyle::SP_MediaStop);
    // Disabled from the start because playerState starts stopped, and the early return in setState
    // skips an unchanged state.
    stopButton->setEnabled(false);
    connect(stopButton, &QAbstractButton::clicked, this, &PlayerControls::stop);

    nextButton = iconButton(this, QStyle::SP_MediaSkipForward);
    connect(nextButton, &QAbstractButton::clicked, this, &PlayerControls::next);

    previousButton = iconButton(this, QStyle::SP_MediaSkipBackward);
    connect(previousButton, &QAbstractButton::clicked, this, &PlayerControls::previous);

    rateBox = new QComboBox(this);
    rateBox->addItem(QStringLiteral("0.5x"), QVariant(0.5));
    rateBox->addItem(QStringLiteral("1.0x"), QVariant(1.0));
    rateBox->addItem(QStringLiteral("2.0x"), QVariant(2.0));
    rateBox->setCurrentIndex(1);
    // Only a choice by the user changes the rate, not one made from code.
    connect(rateBox, QOverload<int>::of(&QComboBox::activated), this, &PlayerControls::updateRate);

    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stopButton);
    layout->addWidget(previousButton);
    layout->addWidget(playButton);
    layout->addWidget(nextButton);
    layout->addWidget(rateBox);
    setLayout(layout);
}

QMediaPlayer::State PlayerControls::state() const
{
    return playerState;
}

void PlayerControls::setState(QMediaPlayer::State state)
{
    // An unchanged state returns early, so the buttons keep what the constructor or the last
    // change set.
    if (state == playerState)
        return;
    playerState = state;

    switch (state) {
    case QMediaPlayer::PlayingState:
        stopButton->setEnabled(true);
        playButton->setIcon(style()->standardIcon(QStyle::SP_MediaPause));
        break;
    case QMediaPlayer::PausedState:
        stopButton->setEnabled(true);
        playButton->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
        break;
    case QMediaPlayer::StoppedState:
        stopButton->setEnabled(false);
        playButton->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
        break;
    }
}

void PlayerControls::playClicked()
{
    switch (playerState) {
    case QMediaPlayer::StoppedState:
    case QMediaPlayer::PausedState:
        // From a pause, play resumes where it paused; Stop rewinds.
        emit play();
        break;
    case QMediaPlayer::PlayingState:
        emit pause();
        break;
    }
}

qreal PlayerControls::playbackRate() const
{
    return rateBox->itemData(rateBox->currentIndex()).toReal();
}

void PlayerControls::setPlaybackRate(float rate)
{
    for (int i = 0; i < rateBox->count(); ++i) {
        // Compares as floats because the rate arrives as a float; setPlaybackRate(2.0f) selects
        // index 2.
        if (qFuzzyCompare(rate, float(rateBox->itemData(i).toDouble()))) {
            rateBox->setCurrentIndex(i);
            return;
        }
    }
    // An unknown rate gets its own entry, so 1.5 adds "1.5x" and selects it; this selection emits
    // no changeRate.
    rateBox->addItem(QStringLiteral("%1x").arg(double(rate)), QVariant(rate));
    rateBox->setCurrentIndex(rateBox->count() - 1);
}

void PlayerControls::updateRate()
{
    // Reads the current entry's data, so an added "1.5x" sends 1.5.
    emit changeRate(playbackRate());
}
