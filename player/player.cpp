#include "player.h"

#include "keptframesurface.h"
#include "playercontrols.h"
#include "playertexts.h"
#include "positionslider.h"
#include "videopictures.h"
#include "videowidget.h"
#include "windowplacement.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMediaContent>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QUrl>

namespace {

// Milliseconds: a frame at 50 frames per second.
constexpr int positionInterval = 20;
// Milliseconds: well past the back end's wait for the window to take a frame.
constexpr int seekCheckInterval = 1000;
// Seeks made again for one move before the picture is left as it is.
constexpr int seekTries = 10;
// Milliseconds a shown frame may start away from the position sought: less
// than a frame at the slowest rate a camera records.
constexpr qint64 soughtFrameTolerance = 100;
// Times a failed stream is loaded anew before its error is shown, unless
// it gets past the place where it failed or the user moves it.
constexpr int resumeTries = 3;

} // namespace

Player::Player(QWidget *parent, const QString &fileName)
    : QMainWindow(parent), fileName(fileName), trackInfo(fileName)
{
    // Every Open makes a new window; a closed one gives its pipeline back.
    setAttribute(Qt::WA_DeleteOnClose);
    mediaPlayer = new QMediaPlayer(this);
    // The time shown follows the picture to within a frame, not a second.
    mediaPlayer->setNotifyInterval(positionInterval);

    connect(mediaPlayer, &QMediaPlayer::durationChanged, this, &Player::durationChanged);
    connect(mediaPlayer, &QMediaPlayer::positionChanged, this, &Player::positionChanged);
    connect(mediaPlayer, QOverload<>::of(&QMediaPlayer::metaDataChanged), this,
            &Player::metaDataChanged);
    connect(mediaPlayer, &QMediaPlayer::mediaStatusChanged, this, &Player::statusChanged);
    connect(mediaPlayer, &QMediaPlayer::bufferStatusChanged, this, &Player::bufferingProgress);
    connect(mediaPlayer, &QMediaPlayer::videoAvailableChanged, this,
            &Player::videoAvailableChanged);
    connect(mediaPlayer, QOverload<QMediaPlayer::Error>::of(&QMediaPlayer::error), this,
            &Player::displayErrorMessage);

    videoWidget = new VideoWidget(this);
    mediaPlayer->setVideoOutput(videoWidget->videoSurface());
    connect(videoWidget->videoSurface(), &KeptFrameSurface::framePresented, this,
            &Player::framePresented);
    seekCheck.setInterval(seekCheckInterval);
    connect(&seekCheck, &QTimer::timeout, this, &Player::seekAgainUnlessShown);

    slider = new PositionSlider(this);
    slider->setRange(0, int(mediaPlayer->duration() / 1000));
    timeLabel = new QLabel(this);
    // Only the user's moves seek, never the handle following the video.
    connect(slider, &QSlider::sliderMoved, this, &Player::seek);
    connect(slider, &QSlider::actionTriggered, this, &Player::seekToHandle);

    auto *controls = new PlayerControls(this);
    controls->setState(mediaPlayer->state());
    connect(controls, &PlayerControls::play, this, &Player::play);
    connect(controls, &PlayerControls::pause, mediaPlayer, &QMediaPlayer::pause);
    connect(controls, &PlayerControls::stop, mediaPlayer, &QMediaPlayer::stop);
    connect(controls, &PlayerControls::changeRate, mediaPlayer, &QMediaPlayer::setPlaybackRate);
    connect(controls, &PlayerControls::stop, videoWidget, QOverload<>::of(&QWidget::update));
    connect(mediaPlayer, &QMediaPlayer::stateChanged, controls, &PlayerControls::setState);

    fullScreenButton = new QPushButton(tr("FullScreen mode"), this);
    fullScreenButton->setCheckable(true);
    fullScreenButton->setIcon(QIcon(QStringLiteral(":/new/res/32/fullscreen.png")));
    fullScreenButton->hide();

    auto *sliderRow = new QHBoxLayout;
    sliderRow->addWidget(slider);
    sliderRow->addWidget(timeLabel);
    auto *controlRow = new QHBoxLayout;
    controlRow->addWidget(controls);
    controlRow->addWidget(fullScreenButton);
    auto *grid = new QGridLayout;
    grid->addWidget(videoWidget, 0, 0);
    grid->addLayout(sliderRow, 1, 0);
    grid->addLayout(controlRow, 2, 0);
    grid->setRowStretch(0, 30);
    grid->setRowStretch(1, 1);
    auto *central = new QWidget(this);
    central->setLayout(grid);
    setCentralWidget(central);

    setWindowTitle(fileName);
    setWindowIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    resize(sizeHint());
    centreOverWindow(this, parent);

    if (!mediaPlayer->isAvailable()) {
        QMessageBox::warning(this, tr("Service not available"),
                             tr("The QMediaPlayer object does not have a valid service.\n"
                                "Please check the media service plugins are installed."),
                             QMessageBox::Ok, QMessageBox::NoButton);
        controls->setEnabled(false);
        fullScreenButton->setEnabled(false);
    }

    metaDataChanged();
    mediaPlayer->stop();
    // Refused before the decoder sees it: a picture under way cannot be
    // stopped, and the window would not close until it is done.
    if (!VideoPictures(fileName).readable()) {
        setStatusText(tr("The pictures of this video cannot be read."));
        controls->setEnabled(false);
        slider->setEnabled(false);
        return;
    }
    mediaPlayer->setMedia(QMediaContent(QUrl::fromLocalFile(fileName)));
    mediaPlayer->play();
}

QSize Player::sizeHint() const
{
    return QSize(640, 480);
}

void Player::closeEvent(QCloseEvent *event)
{
    mediaPlayer->stop();
    event->accept();
}

void Player::open()
{
}

void Player::durationChanged(qint64 duration)
{
    // Not forgotten while a finished video loads anew.
    if (duration > 0)
        knownDuration = duration;
    durationSeconds = duration / 1000;
    slider->setMaximum(int(durationSeconds));
}

void Player::positionChanged(qint64)
{
    if (loadingAnew)
        return;
    // Not the reported position: a video loaded anew reports its start
    // while it holds a seek for when it plays.
    const qint64 seconds = mediaPlayer->position() / 1000;
    if (!slider->isSliderDown())
        slider->setValue(int(seconds));
    updatePositionText(seconds);
}

void Player::metaDataChanged()
{
    if (!mediaPlayer->isMetaDataAvailable())
        return;
    setTrackText(trackText(fileName, mediaPlayer->metaData(QStringLiteral("AlbumArtist")).toString(),
                           mediaPlayer->metaData(QStringLiteral("Title")).toString()));
}

void Player::previousClicked()
{
    resumesLeft = resumeTries;
    lastFrameStart = -1;
    // A finished video loaded anew starts at its beginning.
    reloadFinishedMedia();
    mediaPlayer->setPosition(0);
}

void Player::play()
{
    resumesLeft = resumeTries;
    reloadFinishedMedia();
    mediaPlayer->play();
}

void Player::seek(int seconds)
{
    resumesLeft = resumeTries;
    lastFrameStart = -1;
    reloadFinishedMedia();
    // Stopped, the back end shows nothing of a seek; paused, the frame sought.
    if (mediaPlayer->state() == QMediaPlayer::StoppedState)
        mediaPlayer->pause();
    // A video of whole seconds has no frame at its very end.
    qint64 position = qint64(seconds) * 1000;
    if (knownDuration > 0)
        position = qMin(position, knownDuration - 1);
    mediaPlayer->setPosition(position);
    soughtPosition = position;
    seeksLeft = seekTries;
    seekCheck.start();
}

void Player::framePresented()
{
    const qint64 start = videoWidget->videoSurface()->frameStartTime();
    if (!frameShown) {
        frameShown = true;
        resumesLeft = resumeTries;
    }
    if (start >= 0) {
        lastFrameStart = start / 1000;
        if (lastFrameStart > failedAt)
            resumesLeft = resumeTries;
    }
    if (soughtPosition < 0)
        return;
    if (start < 0 || qAbs(start / 1000 - soughtPosition) < soughtFrameTolerance) {
        soughtPosition = -1;
        seekCheck.stop();
    }
}

// Paused, the back end has one frame to show for a seek, and drops it when
// the window's thread does not take it within a fraction of a second, as on
// a busy machine; a video loaded anew may also forget a seek that came
// before it could seek. The picture would stay on the frame before.
void Player::seekAgainUnlessShown()
{
    if (soughtPosition < 0 || mediaPlayer->state() != QMediaPlayer::PausedState
        || seeksLeft <= 0) {
        soughtPosition = -1;
        seekCheck.stop();
        return;
    }
    --seeksLeft;
    mediaPlayer->setPosition(soughtPosition);
}

// A click, a key or the wheel moves the handle without a drag; a drag has
// sought already on the way.
void Player::seekToHandle()
{
    if (!slider->isSliderDown())
        seek(slider->sliderPosition());
}

void Player::reloadFinishedMedia()
{
    // GStreamer fails with a stream error when a finished video is played or
    // sought again; a video loaded anew plays from anywhere.
    if (mediaPlayer->mediaStatus() == QMediaPlayer::EndOfMedia)
        loadAnew();
}

void Player::loadAnew()
{
    // The start a video loading anew reports is not where it goes on from.
    loadingAnew = true;
    mediaPlayer->setMedia(mediaPlayer->media());
    loadingAnew = false;
}

// The back end gives up on the whole stream when the window's thread takes
// a frame just as the back end stops waiting for it, as on a busy machine;
// a file that has shown pictures is then loaded anew and goes on from there.
// Called as the failure is reported, before the state leaves what it was.
bool Player::resumeAfterStreamFailure()
{
    if (!frameShown || resumesLeft <= 0)
        return false;
    --resumesLeft;
    resumePosition = soughtPosition >= 0 ? soughtPosition : mediaPlayer->position();
    resumePlaying = mediaPlayer->state() == QMediaPlayer::PlayingState;
    failedAt = qMax(resumePosition, lastFrameStart);
    resumePending = true;
    // Not within the back end's report of the failure.
    QMetaObject::invokeMethod(this, &Player::resume, Qt::QueuedConnection);
    return true;
}

void Player::resume()
{
    resumePending = false;
    loadAnew();
    mediaPlayer->setPosition(resumePosition);
    if (resumePlaying) {
        mediaPlayer->play();
        return;
    }
    mediaPlayer->pause();
    soughtPosition = resumePosition;
    seeksLeft = seekTries;
    seekCheck.start();
}

void Player::jump(const QModelIndex &)
{
}

void Player::statusChanged(QMediaPlayer::MediaStatus status)
{
    updateCursor(status);
    if (status == QMediaPlayer::InvalidMedia && resumeAfterStreamFailure())
        return;
    // A seek made while a finished video was loaded anew may have come
    // before the back end could seek: made again once it can.
    if ((status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia)
        && soughtPosition >= 0 && mediaPlayer->state() == QMediaPlayer::PausedState
        && mediaPlayer->position() != soughtPosition)
        mediaPlayer->setPosition(soughtPosition);

    switch (status) {
    case QMediaPlayer::UnknownMediaStatus:
    case QMediaPlayer::NoMedia:
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferingMedia:
    case QMediaPlayer::BufferedMedia:
        setStatusText(QString());
        break;
    case QMediaPlayer::LoadingMedia:
        setStatusText(tr("Loading..."));
        break;
    case QMediaPlayer::StalledMedia:
        setStatusText(tr("Media Stalled"));
        break;
    case QMediaPlayer::EndOfMedia:
        QApplication::alert(this, 0);
        break;
    case QMediaPlayer::InvalidMedia:
        displayErrorMessage();
        break;
    }
}

void Player::updateCursor(QMediaPlayer::MediaStatus status)
{
    if (status == QMediaPlayer::LoadingMedia || status == QMediaPlayer::BufferingMedia
        || status == QMediaPlayer::StalledMedia)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void Player::bufferingProgress(int progress)
{
    setStatusText(tr("Buffering %4%").arg(progress));
}

void Player::videoAvailableChanged(bool available)
{
    if (available) {
        connect(fullScreenButton, &QPushButton::clicked, videoWidget,
                &QVideoWidget::setFullScreen, Qt::UniqueConnection);
        connect(videoWidget, &QVideoWidget::fullScreenChanged, fullScreenButton,
                &QPushButton::setChecked, Qt::UniqueConnection);
        if (fullScreenButton->isChecked())
            videoWidget->setFullScreen(true);
    } else {
        disconnect(fullScreenButton, &QPushButton::clicked, videoWidget,
                   &QVideoWidget::setFullScreen);
        disconnect(videoWidget, &QVideoWidget::fullScreenChanged, fullScreenButton,
                   &QPushButton::setChecked);
        videoWidget->setFullScreen(false);
    }
}

void Player::displayErrorMessage()
{
    if (resumePending)
        return;
    setStatusText(mediaPlayer->errorString());
}

void Player::addToPlaylist(const QStringList &)
{
}

void Player::setTrackText(const QString &text)
{
    trackInfo = text;
    updateTitle();
}

void Player::setStatusText(const QString &text)
{
    statusInfo = text;
    updateTitle();
}

void Player::updateTitle()
{
    if (statusInfo.isEmpty())
        setWindowTitle(trackInfo);
    else
        setWindowTitle(QStringLiteral("%1 | %2").arg(trackInfo, statusInfo));
}

void Player::updatePositionText(qint64 seconds)
{
    timeLabel->setText(positionText(seconds, durationSeconds));
}
