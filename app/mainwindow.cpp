#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "cameramodel.h"
#include "capturethread.h"
#include "controller.h"
#include "devicefinder.h"
#include "globalsettings.h"
#include "maglineedit.h"
#include "processingthread.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QResizeEvent>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

namespace {

constexpr int cameraPollMs = 1500;
constexpr int engineQueueCapacity = 5;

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

bool isAttached(int vid, int pid)
{
    int index = -1;
    int foundVid = 0;
    int foundPid = 0;
    return findCameraByVidPid(vid, pid, &index, &foundVid, &foundPid) != 0;
}

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , ui(std::make_unique<Ui::MainWindow>())
    , showCross(GlobalSettings::instance()->showCrossing)
{
    ui->setupUi(this);
    initWidgets();
    ui->PhotolistView->loadList();
    ui->VideolistView->loadList();
    createConnections();
    initStatusBar();

    connect(cameraTimer, &QTimer::timeout, this, &MainWindow::doCameraTimer);
    if (!controller)
        cameraTimer->start(cameraPollMs);
}

MainWindow::~MainWindow()
{
    delete iconTimer;
    delete cameraTimer;
    noDeviceLabel.reset();
    disconnectCamera();
}

void MainWindow::initWidgets()
{
    GlobalSettings *settings = GlobalSettings::instance();
    setWindowTitle(settings->appName.isEmpty() ? QStringLiteral("Vevovad Rede") : settings->appName);

    iconTimer = new QTimer(this);
    iconTimer->setObjectName("iconTimer");
    captureTimer = new QTimer(this);
    captureTimer->setObjectName("captureTimer");
    cameraTimer = new QTimer(this);
    cameraTimer->setObjectName("cameraTimer");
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
    ui->frameLabel->showCross = showCross;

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
    connect(ui->menuPreview_Size, &QMenu::triggered, this, &MainWindow::doPreviewSize);
}

void MainWindow::initStatusBar()
{
    statusLabel = new QLabel;
    statusLabel->setMinimumSize(statusLabel->sizeHint());
    statusLabel->setAlignment(Qt::AlignHCenter);
    statusBar()->addWidget(statusLabel);
    statusBar()->setStyleSheet("QStatusBar::item{border:0px}");
    statusBar()->setSizeGripEnabled(false);
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    // The form's fixed layout needs no reaction to a new size.
    event->accept();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    GlobalSettings::instance()->saveSettings();
    event->accept();
    QApplication::closeAllWindows();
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
    const int storedDeviceType = settings->lastDeviceType;
    int foundVid = 0;
    int foundPid = 0;
    const CameraModel *model = findCameraModel(&deviceIndex, &foundVid, &foundPid);
    settings->lastDeviceType = model ? model->deviceType : 0;
    if (!model) {
        deviceIndex = -1;
        showNoDevice();
        return;
    }

    try {
        showCameraSizes(*model);
        QSize captureSize = model->captureSize;
        if (!captureSize.isValid()) {
            captureSize = storedDeviceType == model->deviceType && width >= 1280
                              ? QSize(width, height)
                              : QSize(1280, 1024);
        }
        startEngine(captureSize, foundVid, foundPid);
    } catch (...) {
        // Whatever the engine left behind stays; the next tick decides.
        return;
    }
}

const CameraModel *MainWindow::findCameraModel(int *index, int *vid, int *pid) const
{
    for (const CameraModel &model : CameraModel::supported()) {
        if (findCameraByVidPid(model.vid, model.pid, index, vid, pid))
            return &model;
    }
    return nullptr;
}

void MainWindow::showCameraSizes(const CameraModel &model)
{
    for (const QString &name : model.sizeActions) {
        QAction *action = findChild<QAction *>(name);
        action->setVisible(true);
        action->setEnabled(true);
    }
    switch (model.extra) {
    case CameraModel::ExtraSize::None:
        break;
    case CameraModel::ExtraSize::CompanionHd:
        if (isAttached(0x0605, 0x8614) || isAttached(0x0605, 0x8658))
            ui->action1280_720->setVisible(true);
        break;
    case CameraModel::ExtraSize::ProbedSxga: {
        bool delivers = false;
        try {
            delivers = probeCameraSize(deviceIndex, 1280, 1024);
        } catch (...) {
            delivers = false;
        }
        ui->action1280_1024->setVisible(delivers);
        ui->action1920_1080->setVisible(false);
        break;
    }
    }
}

void MainWindow::showNoDevice()
{
    ui->action640_480->setVisible(true);
    ui->action1280_720->setVisible(true);

    noDeviceLabel->hide();
    noDeviceLabel->setText(
        tr("No device detected, please connect your Microscope directly to your PC USB port!"));
    noDeviceLabel->adjustSize();
    const QSize labelSize = ui->frameLabel->size();
    noDeviceLabel->setParent(ui->frameLabel);
    QPalette overlayPalette = noDeviceLabel->palette();
    overlayPalette.setBrush(QPalette::All, noDeviceLabel->backgroundRole(), Qt::white);
    overlayPalette.setBrush(QPalette::All, noDeviceLabel->foregroundRole(), Qt::black);
    noDeviceLabel->setPalette(overlayPalette);
    noDeviceLabel->move((labelSize.width() - noDeviceLabel->width()) / 2,
                        (labelSize.height() - noDeviceLabel->height()) / 2);
    noDeviceLabel->show();
    noDeviceLabel->repaint();
    repaint();

    menuBar()->show();
    ui->actionPhoto->setEnabled(false);
    ui->actionVideo->setEnabled(false);
    ui->actionTimer->setEnabled(false);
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
    CaptureThread *capture = controller->captureThread;
    ProcessingThread *processing = controller->processingThread;
    if (!capture->isCameraOpen())
        return;

    connect(processing, &ProcessingThread::newFrame, this, &MainWindow::updateFrame,
            Qt::QueuedConnection);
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

    capture->start(QThread::IdlePriority);
    processing->start(QThread::InheritPriority);
}

void MainWindow::disconnectCamera()
{
    if (!controller)
        return;

    CaptureThread *capture = controller->captureThread;
    ProcessingThread *processing = controller->processingThread;
    disconnect(processing, &ProcessingThread::newFrame, this, &MainWindow::updateFrame);
    disconnect(this, &MainWindow::newProcessingFlags, processing,
               &ProcessingThread::updateProcessingFlags);
    disconnect(this, &MainWindow::newTaskData, processing, &ProcessingThread::updateTaskData);

    if (processing->isRunning())
        controller->shutDownProcessingThread();
    if (capture->isRunning())
        controller->shutDownCaptureThread();
    controller->clearFrameQueue();

    // Threads that never started (their camera did not open) are as idle as
    // finished ones, so they are freed too.
    if (!capture->isRunning() && !processing->isRunning()) {
        if (capture->isCameraOpen())
            controller->releaseCamera();
        controller->destroyProcessingThread();
        controller->destroyCaptureThread();
    }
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
    ui->frameLabel->setPixmap(QPixmap::fromImage(frame));
    const QPixmap shown = ui->frameLabel->pixmap(Qt::ReturnByValue);
    videoSizeChanged(shown.width(), shown.height());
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
    videoWidth = controller->captureWidth();
    videoHeight = controller->captureHeight();
    videoSizeChanged(videoWidth, videoHeight);
    GlobalSettings::instance()->videoSize = QSize(videoWidth, videoHeight);
}

void MainWindow::doPreviewSize(QAction *action)
{
    if (!controller)
        return;
    const QString text = action->text();
    const int star = text.indexOf('*');
    if (star <= 0)
        return;
    const int width = text.left(star).toInt();
    const QString rest = text.mid(star + 1);
    const int height = rest.section(' ', 0, 0).toInt();
    controller->captureThread->changeResolution(width, height);
    updateCaptureSize();
}
