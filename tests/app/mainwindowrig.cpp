#include "mainwindowrig.h"

#include "globalsettings.h"
#include "mainwindow.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>

MainWindowRig::MainWindowRig()
{
    installScriptedCameras();
    QDir(folders.path()).mkpath("photos");
    QDir(folders.path()).mkpath("videos");
    GlobalSettings *settings = GlobalSettings::instance();
    settings->photoDir = photoDir();
    settings->videoDir = videoDir();
}

MainWindowRig::~MainWindowRig()
{
    removeScriptedCameras();
}

void MainWindowRig::attach(int node, int vid, int pid, const CameraScript &script)
{
    sysfs.addUsbCamera(node, vid, pid, QString("USB Microscope %1").arg(node));
    CameraBench::instance().plug(node, script);
}

void MainWindowRig::detach(int node)
{
    sysfs.removeNode(node);
    CameraBench::instance().unplug(node);
}

QString MainWindowRig::photoDir() const
{
    return folders.filePath("photos");
}

QString MainWindowRig::videoDir() const
{
    return folders.filePath("videos");
}

void MainWindowRig::tick(MainWindow *window)
{
    QMetaObject::invokeMethod(window, "doCameraTimer", Qt::DirectConnection);
}

QLabel *MainWindowRig::statusLabel(MainWindow *window)
{
    return window->statusBar()->findChild<QLabel *>();
}

QString MainWindowRig::statusText(MainWindow *window)
{
    return statusLabel(window)->text();
}

QStringList MainWindowRig::visibleSizes(MainWindow *window)
{
    QStringList texts;
    for (QAction *a : window->findChild<QMenu *>("menuPreview_Size")->actions()) {
        if (a->isVisible() && !a->isSeparator())
            texts << a->text();
    }
    return texts;
}

QString MainWindowRig::checkedSize(MainWindow *window)
{
    for (QAction *a : window->findChild<QMenu *>("menuPreview_Size")->actions()) {
        if (a->isChecked())
            return a->text();
    }
    return QString();
}

QAction *MainWindowRig::action(MainWindow *window, const QString &name)
{
    return window->findChild<QAction *>(name);
}

QTimer *MainWindowRig::timer(MainWindow *window, const QString &name)
{
    return window->findChild<QTimer *>(name);
}
