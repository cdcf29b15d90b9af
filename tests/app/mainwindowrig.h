#ifndef MAINWINDOWRIG_H
#define MAINWINDOWRIG_H

#include "scriptedcamera.h"
#include "sysfsfixture.h"

#include <QStringList>
#include <QTemporaryDir>

class MainWindow;
class QAction;
class QLabel;
class QTimer;

// Stands in for the attached cameras and the user's folders while a main
// window runs: a fake device tree, scripted cameras on the same indices and
// temporary photo and video folders.
class MainWindowRig
{
public:
    MainWindowRig();
    ~MainWindowRig();

    void attach(int node, int vid, int pid, const CameraScript &script = CameraScript());
    void detach(int node);
    QString photoDir() const;
    QString videoDir() const;

    static void tick(MainWindow *window);
    static QLabel *statusLabel(MainWindow *window);
    static QString statusText(MainWindow *window);
    static QStringList visibleSizes(MainWindow *window);
    static QString checkedSize(MainWindow *window);
    static QAction *action(MainWindow *window, const QString &name);
    static QTimer *timer(MainWindow *window, const QString &name);

    SysfsFixture sysfs;

private:
    QTemporaryDir folders;
};

#endif
