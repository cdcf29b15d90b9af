#ifndef MAINWINDOWRIG_H
#define MAINWINDOWRIG_H

#include "scriptedcamera.h"
#include "sysfsfixture.h"

#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class FrameLabel;
class MainWindow;
class PhotoView;
class QAction;
class QLineEdit;
class QTimer;

// One main window under test, with stand-ins for the hardware only (scripted
// cameras on a fixture device list) and private photo and video folders.
// Making the rig resets every settings field, so make one per test function.
class MainWindowRig
{
public:
    MainWindowRig();
    ~MainWindowRig();
    MainWindowRig(const MainWindowRig &) = delete;
    MainWindowRig &operator=(const MainWindowRig &) = delete;

    // Made at the first call, so that a test can set what it needs before.
    MainWindow *window();
    // The window shown and active; null when it did not become active.
    MainWindow *open();
    // A 1908:3256 microscope at node 0, found by the open window's poll;
    // false when no frame reached the live view.
    bool startCamera(const CameraScript &script = CameraScript());
    // One camera poll, without waiting for the window's timer.
    void tick();
    // As at the end of the program; the next window() makes a new one.
    void destroyWindow();

    void attach(int node, int vid, int pid, const CameraScript &script = CameraScript());
    // Plugs a camera back in, one that was attached and detached before.
    void attach(int node, int vid, int pid, const std::shared_ptr<ScriptedDevice> &device);
    void detach(int node);
    QString photoDir() const;
    QString videoDir() const;

    // The window's parts, by their names in the form.
    FrameLabel *frame();
    QLineEdit *field();
    PhotoView *list(const QString &name);
    QAction *action(const QString &name);
    QTimer *timer(const QString &name);
    QString statusText();
    // What the status bar says of the recording under way.
    QString recordingText();
    // The texts of the Resolution entries shown, and of the checked one.
    QStringList visibleSizes();
    QString checkedSize();
    // A double click on the entry at row of the named list, as the user gives
    // it with the list's tab in front.
    void doubleClickEntry(const QString &listName, const QString &tabName, int row);

private:
    void resetSettings();

    SysfsFixture sysfs;
    QTemporaryDir folders;
    // Last, so that it goes before the cameras and folders it uses.
    std::unique_ptr<MainWindow> mainWindow;
};

#endif
