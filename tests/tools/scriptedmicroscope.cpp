// The real program over a scripted microscope, for looking at it by hand
// (under Xvfb, say) without a camera: the engine, the windows and the
// settings are the program's own, only the camera and the kernel's device
// list are stood in for.
//
//   scriptedmicroscope [--size WxH] [--fps N] [--smooth] [--free-running]
//
// The camera is a 0C45:6366 model: it grants the model's sizes (1280x1024
// up to 2592x1944, chosen in the Resolution menu) and delivers --size when
// asked for another. Its frames look like a stained slide (--smooth: a
// plain picture that compresses ten times better), 15 a second by default.

#include "mainwindow.h"
#include "scriptedcamera.h"
#include "startup.h"
#include "sysfsfixture.h"

#include <QApplication>
#include <QStringList>
#include <cstdio>

namespace {

CameraScript scriptFrom(const QStringList &args)
{
    CameraScript script;
    script.picture = CameraScript::Specimen;
    script.defaultSize = QSize(2592, 1944);
    script.sizes = {QSize(1280, 1024), QSize(1920, 1080), QSize(2048, 1536), QSize(2320, 1744),
                    QSize(2592, 1944)};
    script.frameIntervalMs = 1000 / 15;
    for (int i = 1; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        const QString value = i + 1 < args.size() ? args.at(i + 1) : QString();
        if (arg == "--size") {
            const QStringList wh = value.split('x');
            if (wh.size() == 2)
                script.defaultSize = QSize(wh.at(0).toInt(), wh.at(1).toInt());
            ++i;
        } else if (arg == "--fps") {
            script.frameIntervalMs = 1000 / std::max(1, value.toInt());
            ++i;
        } else if (arg == "--smooth") {
            script.picture = CameraScript::Smooth;
        } else if (arg == "--free-running") {
            script.freeRunning = true;
        } else {
            std::fprintf(stderr, "unknown option: %s\n", qPrintable(arg));
            std::exit(2);
        }
    }
    return script;
}

} // namespace

int main(int argc, char *argv[])
{
    prepareApplication();
    QApplication app(argc, argv);
    const CameraScript script = scriptFrom(app.arguments());
    installScriptedCameras();
    SysfsFixture sysfs;
    sysfs.addUsbCamera(0, 0x0C45, 0x6366, QStringLiteral("USB Microscope"));
    CameraBench::instance().plug(0, script);
    int result = 0;
    {
        const std::unique_ptr<MainWindow> window = startProgram();
        result = app.exec();
    }
    removeScriptedCameras();
    return result;
}
