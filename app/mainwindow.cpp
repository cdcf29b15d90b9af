#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "applog.h"
#include "beforeexit.h"
#include "camerainuse.h"
#include "camerachoice.h"
#include "capturethread.h"
#include "controller.h"
#include "filehelpers.h"
#include "globalsettings.h"
#include "imagefile.h"
#include "latestframe.h"
#include "magnification.h"
#include "maglineedit.h"
#include "mytimer.h"
#include "photorecord.h"
#include "picturereader.h"
#include "pictureresolution.h"
#include "processingthread.h"
#include "programfiles.h"
#include "recordingstatus.h"
#include "unfinishedrecordings.h"
#include "videopicture.h"
#include "waitcursor.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QTranslator>
#include <QUrl>
#include <algorithm>
#include <utility>

namespace {

constexpr int cameraPollMs = 1500;
constexpr int engineQueueCapacity = 5;
constexpr int blinkMs = 500;
// Well over a frame period: this long, or five periods of a slower camera.
constexpr int shortestStallMs = 2000;
constexpr int stallFramePeriods = 5;
constexpr int messageMs = 5000;
const char *const videoIcon = ":/new/res/32/video-camera.png";
const char *const videoBlinkIcon = ":/new/res/32/video-camera1.png";

QString productName()
{
    return GlobalSettings::instance()->productName();
}

QString sizeText(int width, int height)
{
    return QString::number(width) + "*" + QString::number(height);
}

// The logo is far larger than any icon; at its own size it would not fit in
// one X11 request and end the program, so it is offered in icon sizes.
QIcon windowIconFromLogo()
{
    const QPixmap logo(":/new/res/Zorvik logo.png");
    QIcon icon;
    for (int side : {32, 64, 128, 256})
        icon.addPixmap(logo.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    return icon;
}

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , ui(std::make_unique<Ui::MainWindow>())
    , showCross(GlobalSettings::instance()->showCrossing)
{
    ui->setupUi(this);
    latestFrame = new LatestFrame(this);
    connect(latestFrame, &LatestFrame::frameArrived, this, &MainWindow::updateFrame);
    initWidgets();
    ui->PhotolistView->loadList();
    ui->VideolistView->loadList();
    listUnfinishedRecordings();
    createConnections();
    initStatusBar();
    reportListWrites();

    connect(cameraTimer, &QTimer::timeout, this, &MainWindow::doCameraTimer);
    if (!controller)
        cameraTimer->start(cameraPollMs);
    connect(captureTimer, &QTimer::timeout, this, &MainWindow::doCaptureTimer);
}

MainWindow::~MainWindow()
{
    beforeExit.reset();
    // The field loses its focus when the base class hides the window, and by
    // then this is no MainWindow any more.
    disconnect(magEdit, &MagLineEdit::focussed, this, &MainWindow::doMagnificationClicked);
    delete iconTimer;
    delete cameraTimer;
    noDeviceLabel.reset();
    disconnectCamera();
}

// A recording that a crash cut off is finished and listed as if it had
// ended there; copying a long one takes a while, so the window goes on.
void MainWindow::listUnfinishedRecordings()
{
    const QStringList cut = UnfinishedRecordings::in(GlobalSettings::instance()->videoDir);
    if (cut.isEmpty())
        return;
    auto *unfinished = new UnfinishedRecordings(cut, this);
    connect(unfinished, &UnfinishedRecordings::recordingFinished, this, [this](const QString &path) {
        // Listed already when its writer failed at the very end.
        const QList<PhotoRecord *> &listed = ui->VideolistView->records;
        if (std::none_of(listed.begin(), listed.end(),
                         [&path](const PhotoRecord *record) { return record->filePath == path; })) {
            const WaitCursor cursor;
            ui->VideolistView->addFile(path);
        }
    });
    // Not idle: a busy machine would starve the copy, and the window's
    // close waits for it to see that it is to stop.
    unfinished->start(QThread::LowestPriority);
}

void MainWindow::initWidgets()
{
    setWindowTitle(productName());

    iconTimer = new QTimer(this);
    iconTimer->setObjectName("iconTimer");
    captureTimer = new QTimer(this);
    captureTimer->setObjectName("captureTimer");
    cameraTimer = new QTimer(this);
    cameraTimer->setObjectName("cameraTimer");
    frameWatch = new QTimer(this);
    frameWatch->setObjectName("frameWatch");
    frameWatch->setSingleShot(true);
    connect(frameWatch, &QTimer::timeout, this, &MainWindow::framesStopped);
    videoWidth = 640;
    videoHeight = 480;

    noDeviceLabel = std::make_unique<QLabel>();
    noDeviceLabel->setObjectName("noDeviceLabel");
    noDeviceLabel->setAutoFillBackground(true);
    noDeviceLabel->setStyleSheet("border-width:4px");
    noDeviceLabel->setAlignment(Qt::AlignCenter);
    QFont overlayFont = noDeviceLabel->font();
    overlayFont.setWeight(QFont::Bold);
    overlayFont.setPointSize(14);
    noDeviceLabel->setFont(overlayFont);
    noDeviceLabel->setWordWrap(true);
    QPalette overlayPalette = noDeviceLabel->palette();
    overlayPalette.setBrush(QPalette::All, noDeviceLabel->backgroundRole(), Qt::white);
    overlayPalette.setBrush(QPalette::All, noDeviceLabel->foregroundRole(), Qt::black);
    noDeviceLabel->setPalette(overlayPalette);
    noDeviceLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    noDeviceLabel->hide();

    resolutionGroup = new QActionGroup(this);
    languageGroup = new QActionGroup(this);
    dateTimeGroup = new QActionGroup(this);
    dateTimeGroup->addAction(ui->actionON);
    dateTimeGroup->addAction(ui->actionOff);

    ui->mainToolBar->addSeparator();

    auto *crossingGroup = new QActionGroup(this);
    crossingGroup->addAction(ui->actionDisplay_crossing);
    crossingGroup->addAction(ui->actionOff_2);

    ui->mainToolBar->setIconSize(QSize(32, 32));

    magLabel = new QLabel(tr("Magnification: "), this);
    magEdit = new MagLineEdit(this);
    magEdit->setObjectName("magEdit");
    magLabel->setBuddy(magEdit);
    connect(magEdit, &MagLineEdit::focussed, this, &MainWindow::doMagnificationClicked);
    // Return ends an edit as leaving the field does.
    connect(magEdit, &QLineEdit::returnPressed, this,
            [this] { doChangeSysMagnification(magEdit->text()); });
    magEdit->setFixedWidth(88);
    magEdit->setText(tr("None"));

    auto *spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    setWindowIcon(windowIconFromLogo());

    ui->mainToolBar->addWidget(spacer);
    ui->mainToolBar->addWidget(magLabel);
    ui->mainToolBar->addWidget(magEdit);

    ui->actionDisplay_crossing->setChecked(showCross);
    ui->actionOff_2->setChecked(!showCross);
    ui->frameLabel->setCrossVisible(showCross);

    for (QAction *action : ui->menuPreview_Size->actions()) {
        action->setCheckable(true);
        resolutionGroup->addAction(action);
        action->setVisible(false);
    }
    for (QAction *action : ui->menuLanguage->actions())
        languageGroup->addAction(action);

    hoverLabel = std::make_unique<QLabel>();
    hoverLabel->setObjectName("hoverLabel");
    hoverLabel->hide();
    hoverLabel->setScaledContents(true);
}

// One row per command that the window answers from its own slots; the form
// makes the rest.
void MainWindow::createConnections()
{
    connect(ui->actionAbout_us, &QAction::triggered, this, &MainWindow::about);
    connect(ui->menuPreview_Size, &QMenu::triggered, this, &MainWindow::doPreviewSize);
    connect(ui->menuLanguage, &QMenu::triggered, this, &MainWindow::doLang);
    connect(ui->frameLabel, &FrameLabel::onMouseDoubleClickE, this, &MainWindow::doFrameDbClik);
    connect(ui->actionTimer, &QAction::triggered, this, &MainWindow::doTimer);
    connect(ui->actionPhotos_Directory, &QAction::triggered, this, &MainWindow::doSelPhotoDir);
    connect(ui->actionVideos_Directory, &QAction::triggered, this, &MainWindow::doSelVideoDir);
    connect(ui->PhotolistView, &PhotoView::mouseInItem, this, &MainWindow::doMouseInItem);
    connect(ui->PhotolistView, &PhotoView::mouseOutItem, this, &MainWindow::doMouseOutItem);
    connect(GlobalSettings::instance(), &GlobalSettings::MagnificationChanged, this,
            &MainWindow::SysMagnificationChanged);
    connect(ui->actionDisplay_crossing, &QAction::triggered, this, &MainWindow::ShowCrossing);
    connect(ui->actionOff_2, &QAction::triggered, this, &MainWindow::ShowCrossing);
    connect(this, &MainWindow::doCapture, this, &MainWindow::doCapturePhoto);
    connect(ui->frameLabel, &FrameLabel::onExitFullScreen, this, &MainWindow::doEscapeEvent);
    connect(ui->actionManual, &QAction::triggered, this, &MainWindow::doManual);
}

void MainWindow::initStatusBar()
{
    statusLabel = new QLabel;
    statusLabel->setMinimumSize(statusLabel->sizeHint());
    statusLabel->setAlignment(Qt::AlignHCenter);
    statusBar()->addWidget(statusLabel);
    // Beside the frame size, and covered with it while a message shows: as a
    // permanent widget it would narrow the messages' room.
    recordingStatus = new RecordingStatus;
    recordingStatus->setObjectName("recordingStatus");
    statusBar()->addWidget(recordingStatus, 1);
    statusBar()->setStyleSheet("QStatusBar::item{border:0px}");
    statusBar()->setSizeGripEnabled(false);
}

// Each change of a list is written at once; one that did not reach the disk
// is said then, and the close warns again.
void MainWindow::reportListWrites()
{
    for (PhotoView *list : {ui->PhotolistView, ui->VideolistView}) {
        connect(list, &PhotoView::listWriteFailed, this,
                [this](const QString &reason) { statusBar()->showMessage(reason, messageMs); });
    }
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    // The form's fixed layout needs no reaction to a new size.
    event->accept();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The other windows first: one that stays open (its question cancelled,
    // its save failed) keeps this one, with its camera and recording.
    if (!closeOtherWindows()) {
        event->ignore();
        return;
    }
    // The live view goes back into this window, to close with it.
    ui->actionFullscreen_mode->setChecked(false);
    GlobalSettings::instance()->saveSettings();
    doCaptureVideo(false);
    // A copy under way gives up; one done by now is reported, and listed
    // below, rather than lost with the window's queue.
    if (auto *repairs = findChild<UnfinishedRecordings *>()) {
        repairs->requestInterruption();
        repairs->wait();
    }
    stopEngine();
    // Saved here, while the window is whole: a warning about a list that
    // cannot be written must not run its event loop in a destructor.
    ui->PhotolistView->saveList();
    ui->VideolistView->saveList();
    event->accept();
}

bool MainWindow::closeOtherWindows()
{
    QList<QPointer<QWidget>> windows;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        // Full screen, the live view is a window too, but it is this one's
        // own: closed here, a cancelled question would leave this one
        // without its picture.
        if (window != this && window != ui->frameLabel)
            windows.append(window);
    }
    for (const QPointer<QWidget> &window : qAsConst(windows)) {
        if (window && window->isVisible() && !window->close())
            return false;
    }
    return true;
}

// The engine finishes a file still open; its report, and any other report
// already on its way, is taken before the list is saved, while the frames
// still waiting to be shown are dropped.
void MainWindow::stopEngine()
{
    cameraTimer->stop();
    disconnectCamera();
    latestFrame->clear();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void MainWindow::doCameraTimer()
{
    if (controller) {
        cameraTimer->stop();
        return;
    }
    const QSize requested = GlobalSettings::instance()->videoSize;
    connectCamera(requested.width(), requested.height());
}

void MainWindow::connectCamera(int width, int height)
{
    if (controller)
        disconnectCamera();

    for (QAction *action : ui->menuPreview_Size->actions()) {
        action->setCheckable(true);
        action->setVisible(false);
    }

    GlobalSettings *settings = GlobalSettings::instance();
    const CameraChoice choice(settings->lastDeviceType, QSize(width, height));
    settings->lastDeviceType = choice.deviceType();
    deviceIndex = choice.deviceIndex();
    if (!choice.model()) {
        showCameraSizes(choice.sizeActions());
        showNoDevice();
        return;
    }

    try {
        showCameraSizes(choice.sizeActions());
        startEngine(choice.captureSize(), choice.vid(), choice.pid());
    } catch (...) {
        // Whatever the engine left behind stays; the next tick decides.
        return;
    }
}

void MainWindow::showCameraSizes(const QStringList &actionNames)
{
    for (const QString &name : actionNames) {
        QAction *action = findChild<QAction *>(name);
        action->setVisible(true);
        action->setEnabled(true);
    }
}

void MainWindow::showNoDevice()
{
    showNoDeviceOverlay();

    menuBar()->show();
    ui->actionPhoto->setEnabled(false);
    ui->actionVideo->setEnabled(false);
    ui->actionTimer->setEnabled(false);
}

void MainWindow::showNoDeviceOverlay()
{
    showOverlay(tr("No device detected, please connect your Microscope directly to your PC USB port!"));
}

void MainWindow::showOverlay(const QString &text)
{
    noDeviceLabel->hide();
    noDeviceLabel->setText(text);
    noDeviceLabel->adjustSize();
    const QSize labelSize = ui->frameLabel->size();
    noDeviceLabel->setParent(ui->frameLabel);
    noDeviceLabel->move((labelSize.width() - noDeviceLabel->width()) / 2,
                        (labelSize.height() - noDeviceLabel->height()) / 2);
    noDeviceLabel->show();
    noDeviceLabel->raise();
    noDeviceLabel->repaint();
    repaint();
}

void MainWindow::startEngine(const QSize &captureSize, int vid, int pid)
{
    noDeviceLabel->setParent(nullptr);
    noDeviceLabel->hide();
    statusLabel->setText("");

    menuBar()->show();
    menuBar()->setEnabled(true);
    for (QAction *action : {ui->actionPhoto, ui->actionVideo, ui->actionTimer}) {
        action->setVisible(true);
        action->setEnabled(true);
    }

    queueCapacity = engineQueueCapacity;
    controller = std::make_unique<Controller>(deviceIndex, queueCapacity, captureSize.width(),
                                              captureSize.height(), vid, pid);
    ProcessingThread *processing = controller->processingThread();
    if (!controller->captureThread()->isCameraOpen()) {
        tellCameraInUse();
        return;
    }

    // Through the latest-frame slot: a window that falls behind then holds
    // one frame, not every frame since, and the engine makes no new one for
    // it until it has taken that one.
    connect(processing, &ProcessingThread::newFrame, latestFrame, &LatestFrame::post,
            Qt::DirectConnection);
    processing->setLiveView(latestFrame);
    connect(processing, &ProcessingThread::captureStatus, this, &MainWindow::VideoCaptureStatus,
            Qt::QueuedConnection);
    connect(processing, &ProcessingThread::recordingFailed, this,
            &MainWindow::noteRecordingFailure, Qt::QueuedConnection);
    connect(processing, &ProcessingThread::recordingFileMoved, this,
            &MainWindow::noteRecordingMoved, Qt::QueuedConnection);
    connect(this, &MainWindow::startCapture, processing, &ProcessingThread::startAvi,
            Qt::QueuedConnection);
    connect(this, &MainWindow::stopCapture, processing, &ProcessingThread::stopAvi,
            Qt::QueuedConnection);
    qRegisterMetaType<ProcessingFlags>("ProcessingFlags");
    connect(this, &MainWindow::newProcessingFlags, processing,
            &ProcessingThread::updateProcessingFlags, Qt::QueuedConnection);
    qRegisterMetaType<ProcessingSettings>("ProcessingSettings");
    qRegisterMetaType<TaskData>("TaskData");
    connect(this, &MainWindow::newTaskData, processing, &ProcessingThread::updateTaskData,
            Qt::QueuedConnection);

    ui->actionON->setChecked(GlobalSettings::instance()->showDateTimeString);
    updateCaptureSize();

    controller->start();
    stopEngineAtExit();
    watchFrames();
}

void MainWindow::stopEngineAtExit()
{
    if (!beforeExit)
        beforeExit = std::make_unique<BeforeExit>([this] {
            exiting = true;
            stopEngine();
        });
    // Again once the first frame is shown: the camera's first reads make
    // what they make once, and that must outlast the engine.
    auto firstFrame = std::make_shared<QMetaObject::Connection>();
    *firstFrame = connect(latestFrame, &LatestFrame::frameArrived, this, [this, firstFrame] {
        disconnect(*firstFrame);
        beforeExit->registerAgain();
    });
}

// Rather than a grey live view. The window tries this camera no more in this
// run, hence the new start.
void MainWindow::tellCameraInUse()
{
    if (isCameraInUse(deviceIndex))
        showOverlay(tr("The microscope is in use by another program. Close that program, then start this "
                       "one again."));
}

void MainWindow::watchFrames()
{
    const int fps = controller ? controller->processingThread()->averageFps() : 0;
    frameWatch->start(fps > 0 ? std::max(shortestStallMs, stallFramePeriods * 1000 / fps)
                              : shortestStallMs);
}

void MainWindow::frameArrived()
{
    if (framesStalled) {
        framesStalled = false;
        noDeviceLabel->setParent(nullptr);
        noDeviceLabel->hide();
        recordingStatus->setCameraLost(false);
    }
    watchFrames();
}

// A recording goes on meanwhile: the frames of a camera plugged back in
// continue its file.
void MainWindow::framesStopped()
{
    framesStalled = true;
    showNoDeviceOverlay();
    recordingStatus->setCameraLost(true);
}

void MainWindow::tellNothingTaken(const QString &text)
{
    statusBar()->showMessage(text, messageMs);
}

void MainWindow::disconnectCamera()
{
    frameWatch->stop();
    framesStalled = false;
    recordingStatus->setCameraLost(false);
    // No engine is left to report it.
    videoOpening.clear();
    // The engine stops, cuts its connections and frees its threads and the
    // camera as it goes.
    controller.reset();
}

void MainWindow::clearFrameQueue()
{
    if (controller)
        controller->clearFrameQueue();
}

void MainWindow::updateFrame(QImage frame)
{
    if (frame.isNull())
        return;
    frameArrived();
    ui->frameLabel->setLiveFrame(frame);
    videoSizeChanged(frame.width(), frame.height());
}

void MainWindow::videoSizeChanged(int width, int height)
{
    const QString text = sizeText(width, height);
    for (QAction *action : ui->menuPreview_Size->actions()) {
        if (action->text().contains(text))
            action->setChecked(true);
    }
    if (!mouseOverPhoto)
        statusLabel->setText(text);
}

void MainWindow::updateCaptureSize()
{
    if (!controller)
        return;
    const int width = controller->captureWidth();
    const int height = controller->captureHeight();
    // A camera that is gone has no size to go back to, nor one to store.
    if (width <= 0 || height <= 0)
        return;
    videoWidth = width;
    videoHeight = height;
    videoSizeChanged(videoWidth, videoHeight);
    GlobalSettings::instance()->videoSize = QSize(videoWidth, videoHeight);
}

void MainWindow::doPreviewSize(QAction *action)
{
    if (!controller)
        return;
    const QString text = action->text();
    const int star = text.indexOf('*');
    if (videoRequested) {
        // At once: no frame of the new size may reach the file.
        controller->processingThread()->endRecording();
        doCaptureVideo(false);
        recordingStatus->setEndReason(tr("The recording ended: the picture size changed."));
    }
    ui->actionVideo->setChecked(false);
    if (star <= 0)
        return;
    const int width = text.left(star).toInt();
    const QString rest = text.mid(star + 1);
    const int height = rest.section(' ', 0, 0).toInt();
    controller->captureThread()->changeResolution(width, height);
    // The camera starts again at the new size; its first frame takes longer.
    watchFrames();
    updateCaptureSize();
}

void MainWindow::applyMagnification(QImage *image)
{
    // An edit still under way ends first, so that the picture carries what
    // the field then shows.
    if (magEdit->isModified())
        doChangeSysMagnification(magEdit->text());
    // A text that does not convert (such as "None") reads as 0: no magnification.
    const int dots = photoDotsPerMetre(magEdit->text().toFloat());
    image->setDotsPerMeterX(dots);
    image->setDotsPerMeterY(dots);
}

void MainWindow::doCapturePhoto()
{
    const QImage shown = ui->frameLabel->liveFrame();
    if (shown.isNull())
        return;
    // The picture shown is an old one.
    if (framesStalled) {
        tellNothingTaken(tr("No picture from the camera: no photo taken."));
        return;
    }
    const QString path = GlobalSettings::instance()->usablePhotoDir() + "/" + captureName() + ".jpg";
    qDebug() << path;
    QImage image = shown;
    applyMagnification(&image);
    if (!savePhoto(image, path, 95))
        return;
    const WaitCursor cursor;
    ui->PhotolistView->addFile(path);
}

// A photo that could not be written whole is said so, once, and is not listed.
bool MainWindow::savePhoto(const QImage &image, const QString &path, int quality)
{
    QString error;
    if (PictureResolution::save(image, path, quality, &error))
        return true;
    QMessageBox::warning(this, QString(), tr("Cannot write file %1: %2.").arg(path, error),
                         QMessageBox::Ok);
    return false;
}

void MainWindow::doCaptureVideo(bool on)
{
    const QImage shown = ui->frameLabel->liveFrame();
    if (shown.isNull()) {
        if (on)
            refuseVideo(tr("No picture from the camera: no video started."));
        return;
    }
    if (!on) {
        // Also before the engine has reported the start: the stop follows
        // the start to the engine, which ignores it when nothing records.
        if (videoRequested) {
            videoRequested = false;
            emit stopCapture();
        }
        return;
    }
    if (framesStalled) {
        refuseVideo(tr("No picture from the camera: no video started."));
        return;
    }
    // The engine opens the file asked for with its next frame; a start
    // before then would take its place, and the first one's thumbnail would
    // stand alone.
    if (!videoOpening.isEmpty()) {
        refuseVideo(tr("The previous video is still being written: no video started."));
        return;
    }
    const QString base = GlobalSettings::instance()->usableVideoDir() + "/" + captureName();
    saveImageFile(shown, videoPicturePath(base + videoFileSuffix));
    videoRequested = true;
    videoOpening = base + videoFileSuffix;
    emit startCapture(videoOpening);
}

void MainWindow::refuseVideo(const QString &reason)
{
    tellNothingTaken(reason);
    // The button stays down only for a recording already asked for.
    if (!videoRequested) {
        const QSignalBlocker blocker(ui->actionVideo);
        ui->actionVideo->setChecked(false);
    }
}

// A report that names the file asked for tells that the engine has taken it
// up; one that cannot be opened is reported so too, before its end.
void MainWindow::noteRecordingReport(const QString &name, int status)
{
    if (name == videoOpening)
        videoOpening.clear();
    if (status != 0)
        recordingStatus->recordingStarted(name);
    else
        recordingStatus->recordingEnded();
}

void MainWindow::VideoCaptureStatus(QString aviFilename, int Status)
{
    noteRecordingReport(aviFilename, Status);
    if (Status != 0) {
        iconTimer->start(blinkMs);
        connect(iconTimer, &QTimer::timeout, this, &MainWindow::doIconTimer);
        return;
    }
    disconnect(iconTimer, &QTimer::timeout, this, &MainWindow::doIconTimer);
    iconTimer->stop();
    ui->actionVideo->setIcon(QIcon(videoIcon));
    {
        // The recording has ended, also when the engine ended it; unchecking
        // must not ask it to stop again.
        const QSignalBlocker blocker(ui->actionVideo);
        ui->actionVideo->setChecked(false);
    }
    if (!aviFilename.isEmpty()) {
        const WaitCursor cursor;
        ui->VideolistView->addFile(aviFilename);
    }
    tellRecordingTrouble();
}

// Nothing half-made is left of a recording of which nothing is kept: nor
// the picture its list entry would have shown.
void MainWindow::noteRecordingFailure(const QString &name, const QString &reason,
                                      const QString &keptAs)
{
    if (keptAs.isEmpty()) {
        QFile::remove(videoPicturePath(name));
        recordingTrouble = tr("The video %1 could not be recorded: %2.").arg(name, reason);
    } else {
        recordingTrouble =
            tr("The video %1 could not be written whole: %2. What was recorded until then is kept.")
                .arg(keptAs, reason);
    }
}

void MainWindow::noteRecordingMoved(const QString &name, const QString &newName)
{
    if (newName.isEmpty()) {
        QFile::remove(videoPicturePath(name));
        recordingTrouble = tr("The video %1 was removed while it was recorded.").arg(name);
    } else {
        recordingTrouble =
            tr("The video %1 was moved to %2 while it was recorded; the recording ended there.")
                .arg(name, newName);
    }
}

void MainWindow::tellRecordingTrouble()
{
    if (recordingTrouble.isEmpty())
        return;
    const QString text = std::exchange(recordingTrouble, QString());
    if (exiting) {
        qCWarning(appLog).noquote() << text;
        return;
    }
    QMessageBox::warning(this, QString(), text, QMessageBox::Ok);
}

void MainWindow::doIconTimer()
{
    ui->actionVideo->setIcon(QIcon(blinkOn ? videoIcon : videoBlinkIcon));
    blinkOn = !blinkOn;
}

void MainWindow::doShowDateTime(bool on)
{
    GlobalSettings::instance()->showDateTimeString = on;
    processingFlags.dateTimeOn = on;
    emit newProcessingFlags(processingFlags);
}

void MainWindow::doCaptureTimer()
{
    captureTimer->stop();
    if (!controller)
        return;
    const QString path = GlobalSettings::instance()->usablePhotoDir() + "/" + captureName() + ".bmp";
    CaptureThread *capture = controller->captureThread();
    if (capture->grabStill(path))
        ImportSnapBmp(path);
    capture->changeResolution(videoWidth, videoHeight);
}

void MainWindow::ImportSnapBmp(QString filename)
{
    const QString folder = GlobalSettings::instance()->usablePhotoDir() + "/";
    const QString name = QFileInfo(filename).fileName();
    const QString jpegPath = folder + name.left(name.size() - 3) + "jpg";

    QImage image(filename);
    if (processingFlags.dateTimeOn) {
        QPainter painter(&image);
        painter.setPen(Qt::red);
        painter.setBrush(QBrush(Qt::red, Qt::SolidPattern));
        painter.setFont(QFont("Times", 20, QFont::Bold));
        painter.drawText(QPoint(0, 40), QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss"));
    }
    applyMagnification(&image);
    // The snapshot stays where it is when its photo cannot be written.
    if (!savePhoto(image, jpegPath, 98))
        return;
    QFile::remove(filename);
    ui->PhotolistView->addFile(jpegPath);
}

void MainWindow::doFullScreen(bool on)
{
    if (on) {
        ui->frameLabel->enterFullScreen();
    } else {
        ui->frameLabel->exitFullScreen();
        repaint();
    }
}

void MainWindow::doEscapeEvent()
{
    // A window of its own: full screen, or no longer so by the window manager.
    if (ui->frameLabel->isWindow())
        ui->actionFullscreen_mode->toggle();
}

void MainWindow::doFrameDbClik()
{
    ui->actionFullscreen_mode->toggle();
}

void MainWindow::ShowCrossing()
{
    const bool on = ui->actionDisplay_crossing->isChecked();
    showCross = on;
    GlobalSettings::instance()->showCrossing = on;
    ui->frameLabel->setCrossVisible(on);
}

void MainWindow::doMouseInItem(const QString &path)
{
    mouseOverPhoto = true;
    if (!QFile::exists(path))
        return;
    hoverLabel->setParent(ui->frameLabel);
    hoverLabel->setFixedSize(ui->frameLabel->size());
    hoverLabel->move(0, 0);
    if (path != hoverPath) {
        hoverPath = path;
        const QPixmap picture = QPixmap::fromImage(PictureReader(path).read());
        hoverLabel->setToolTip(sizeText(picture.width(), picture.height()));
        hoverLabel->setPixmap(picture);
    }
    statusLabel->setText(hoverLabel->toolTip());
    hoverLabel->show();
}

void MainWindow::doMouseOutItem()
{
    mouseOverPhoto = false;
    if (!hoverLabel->isVisible())
        return;
    hoverPath.clear();
    hoverLabel->clear();
    hoverLabel->hide();
    hoverLabel->setFixedSize(0, 0);
    updateCaptureSize();
}

void MainWindow::doMagnificationClicked(bool pressed)
{
    if (!pressed) {
        doChangeSysMagnification(magEdit->text());
        return;
    }
    if (magEdit->text() != tr("None"))
        return;
    QMessageBox::information(nullptr, tr("Magnification"),
                             tr("To do measurement, please execute\ncalibration firstly, or confirm\n"
                                "that the current display magnification is suitable\nfor pictures to be taken!"));
    const float stored = GlobalSettings::instance()->systemMagnification;
    if (!isCalibrated(stored)) {
        QMessageBox::information(nullptr, tr("Magnification"),
                                 tr("No history magnification detected,\nplease execute calibration firstly!"));
        magEdit->clear();
    } else {
        magEdit->setText(magnificationText(stored, tr("None")));
    }
}

void MainWindow::doChangeSysMagnification(QString text)
{
    if (magEdit->text().isEmpty() || magEdit->text() == tr("None"))
        return;
    bool ok = false;
    const float value = text.toFloat(&ok);
    if (ok && isAcceptedMagnification(value)) {
        GlobalSettings::instance()->setSystemMagnification(value);
    } else {
        magEdit->setText(tr("None"));
    }
}

void MainWindow::SysMagnificationChanged(float)
{
    magEdit->setText(magnificationText(GlobalSettings::instance()->systemMagnification,
                                       QCoreApplication::translate("GlobalSettings", "None")));
}

void MainWindow::doTimer()
{
    // Deletes itself when it closes. The captures must run inside its tick,
    // which waits out each recording.
    auto *dialog = new MyTimer(this);
    connect(dialog, &MyTimer::doCapture, this, &MainWindow::doCapturePhoto, Qt::DirectConnection);
    connect(dialog, &MyTimer::doRecord, this, &MainWindow::doCaptureVideo, Qt::DirectConnection);
    dialog->setModal(true);
    dialog->show();
}

void MainWindow::initLanguageMenu(bool, QTranslator *handedOver)
{
    translator = handedOver;
    GlobalSettings *settings = GlobalSettings::instance();

    // Only tells whether a language's file can be loaded.
    QTranslator probe;
    bool matched = false;
    for (QAction *action : ui->menuLanguage->actions()) {
        action->setCheckable(true);
        if (probe.load(programTranslation(action->statusTip() + ".qm"))) {
            action->setEnabled(true);
            action->setVisible(true);
            if (action->statusTip() == settings->language) {
                action->setChecked(true);
                doLang(action);
                matched = true;
            }
        } else {
            action->setEnabled(false);
            action->setChecked(false);
            action->setVisible(false);
        }
    }
    if (!matched) {
        ui->actionEnglish->setChecked(true);
        settings->language = QStringLiteral("None");
    }
    ui->actionEnglish->setEnabled(true);
    ui->actionEnglish->setVisible(true);
}

void MainWindow::doLang(QAction *action)
{
    GlobalSettings *settings = GlobalSettings::instance();
    // A failed load leaves the translator empty, so the built-in texts show.
    if (translator && translator->load(programTranslation(action->statusTip()))) {
        QCoreApplication::removeTranslator(translator);
        QCoreApplication::installTranslator(translator);
        settings->language = action->statusTip();
    } else {
        settings->language = QStringLiteral("en_US");
    }

    magLabel->setText(tr("Magnification") + ": ");
    ui->retranslateUi(this);
    ui->PhotolistView->retranslateUi();
    ui->VideolistView->retranslateUi();
    setWindowTitle(productName());
    doChangeSysMagnification(magEdit->text());
}

// The caption names the folder, in the debug line too; an empty result means
// the user cancelled.
QString MainWindow::askForFolder(const QString &caption, const QString &current)
{
    qDebug().noquote() << caption + " dir = " + current;
    return QFileDialog::getExistingDirectory(this, caption, current, QFileDialog::ShowDirsOnly);
}

void MainWindow::doSelPhotoDir()
{
    GlobalSettings *settings = GlobalSettings::instance();
    settings->setPhotoDir(askForFolder(QStringLiteral("Photo"), settings->photoDir));
}

void MainWindow::doSelVideoDir()
{
    GlobalSettings *settings = GlobalSettings::instance();
    settings->setVideoDir(askForFolder(QStringLiteral("Video"), settings->videoDir));
}

void MainWindow::doImport()
{
    const QStringList files = QFileDialog::getOpenFileNames(
        this, tr("Select Image Files"), QString(), tr("Jpeg Files (*.jpg);;PNG file(*.png)"));
    if (files.isEmpty())
        return;

    const WaitCursor cursor;
    const QString folder = GlobalSettings::instance()->usablePhotoDir();
    for (const QString &file : files) {
        // A file of the same name already there stays and is listed instead.
        copyFileToFolder(file, folder);
        const QString target = pathInFolder(file, folder);
        if (QFile::exists(target))
            ui->PhotolistView->addFile(target);
    }
}

void MainWindow::doManual()
{
    // From a local path, since an absolute path already begins with the slash
    // that a "file:///" prefix would double.
    QDesktopServices::openUrl(QUrl::fromLocalFile(programFile("Manual.pdf")));
}

void MainWindow::about()
{
    GlobalSettings *settings = GlobalSettings::instance();
    const QString version = settings->version.isEmpty() ? QStringLiteral("3.6 (build202212)")
                                                        : settings->version;
    const QString text = "<h4>" + productName() + "</h4><p>Version " + version + "</p>"
                         + settings->copyright;
    QMessageBox::about(this, tr("About us..."), text);
}
