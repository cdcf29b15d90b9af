#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include "enginetypes.h"

#include <QImage>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <memory>

class BeforeExit;
class Controller;
class LatestFrame;
class MagLineEdit;
class QAction;
class QActionGroup;
class QLabel;
class QTimer;
class QTranslator;
class RecordingStatus;

namespace Ui {
class MainWindow;
}

// The capture window: waits for a supported microscope, runs the capture
// engine for it and shows its live picture beside the photo and video lists.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Takes over the translator that start-up loaded, offers the languages
    // whose files lie beside the program and applies the stored one.
    void initLanguageMenu(bool loaded, QTranslator *translator);

signals:
    void newProcessingFlags(ProcessingFlags p_flags);
    void newTaskData(TaskData taskData);
    void doCapture();
    void onSnapShotButton(QString filename);
    void startCapture(QString filename);
    void stopCapture();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private slots:
    void doTimer();
    void updateFrame(QImage frame);
    void about();
    void doCapturePhoto();
    void doCaptureVideo(bool on);
    void doShowDateTime(bool on);
    void doFullScreen(bool on);
    void doEscapeEvent();
    void doPreviewSize(QAction *action);
    void doLang(QAction *action);
    void videoSizeChanged(int width, int height);
    void VideoCaptureStatus(QString aviFilename, int Status);
    void doFrameDbClik();
    void doIconTimer();
    void doCameraTimer();
    void doSelVideoDir();
    void doSelPhotoDir();
    void doMouseInItem(const QString &path);
    void doMouseOutItem();
    void SysMagnificationChanged(float magnification);
    void doChangeSysMagnification(QString text);
    void doMagnificationClicked(bool pressed);
    void ShowCrossing();
    void doManual();
    void doImport();
    void ImportSnapBmp(QString filename);
    void doCaptureTimer();

private:
    void initWidgets();
    void listUnfinishedRecordings();
    void createConnections();
    void initStatusBar();
    void reportListWrites();
    void connectCamera(int width, int height);
    void showCameraSizes(const QStringList &actionNames);
    void showNoDevice();
    void showNoDeviceOverlay();
    void showOverlay(const QString &text);
    // Says so when the camera that was found but did not open is in use by
    // another program.
    void tellCameraInUse();
    // The live view's frames are watched for a gap of well over a frame
    // period, in which Photo and Video take nothing.
    void watchFrames();
    void frameArrived();
    void framesStopped();
    void tellNothingTaken(const QString &text);
    void refuseVideo(const QString &reason);
    void noteRecordingReport(const QString &name, int status);
    void startEngine(const QSize &captureSize, int vid, int pid);
    void disconnectCamera();
    void stopEngine();
    // The engine stops, as when the window closes, also when the process
    // ends through exit() (the display gone), before the statics its
    // threads use are destroyed.
    void stopEngineAtExit();
    // Asks every other window to close; false when one of them stays.
    bool closeOtherWindows();
    void clearFrameQueue();
    void updateCaptureSize();
    void applyMagnification(QImage *image);
    bool savePhoto(const QImage &image, const QString &path, int quality);
    // A recording that could not start or be written whole, or whose file
    // left its path: said once its end has been reported.
    void noteRecordingFailure(const QString &name, const QString &reason, const QString &keptAs);
    void noteRecordingMoved(const QString &name, const QString &newName);
    void tellRecordingTrouble();
    QString askForFolder(const QString &caption, const QString &current);

    std::unique_ptr<Ui::MainWindow> ui;
    QLabel *statusLabel = nullptr;
    RecordingStatus *recordingStatus = nullptr;
    QTimer *iconTimer = nullptr;
    QTimer *cameraTimer = nullptr;
    QTimer *captureTimer = nullptr;
    QTimer *frameWatch = nullptr;
    std::unique_ptr<QLabel> noDeviceLabel;
    QLabel *magLabel = nullptr;
    std::unique_ptr<QLabel> hoverLabel;
    QString hoverPath;
    std::unique_ptr<Controller> controller;
    std::unique_ptr<BeforeExit> beforeExit;
    LatestFrame *latestFrame = nullptr;
    int deviceIndex = -1;
    int queueCapacity = 0;
    QActionGroup *resolutionGroup = nullptr;
    QActionGroup *languageGroup = nullptr;
    QActionGroup *dateTimeGroup = nullptr;
    ProcessingFlags processingFlags;
    bool showCross = false;
    bool mouseOverPhoto = false;
    MagLineEdit *magEdit = nullptr;
    int videoWidth = 0;
    int videoHeight = 0;
    QTranslator *translator = nullptr;
    bool blinkOn = false;
    // A recording was asked for and no stop has been sent since.
    bool videoRequested = false;
    // What to say of the recording whose end comes next.
    QString recordingTrouble;
    // The file of the recording last asked for, until the engine reports it.
    QString videoOpening;
    // No frame came for well over a frame period (the camera is gone or stalled).
    bool framesStalled = false;
    // The process is ending without its event loop (the display is gone):
    // nothing may wait for the user then.
    bool exiting = false;
};

#endif
