// The real program over a scripted microscope, for looking at it by hand
// (under Xvfb, say) without a camera: the engine, the windows and the
// settings are the program's own, only the camera and the kernel's device
// list are stood in for.
//
//   scriptedmicroscope [--size WxH] [--fps N] [--smooth] [--free-running]
//                      [--record] [--answer-boxes]
//
// The camera is a 0C45:6366 model: it grants the model's sizes (1280x1024
// up to 2592x1944, chosen in the Resolution menu) and delivers --size when
// asked for another. Its frames look like a stained slide (--smooth: a
// plain picture that compresses ten times better), 15 a second by default.
//
// For tests that run the program as a process of its own: a line on the
// standard output says "started" once the main window shows, --record
// presses Video as soon as the live view has a picture ("recording"), and
// --answer-boxes accepts every message box, writing its text out first.

#include "framelabel.h"
#include "mainwindow.h"
#include "modalanswerer.h"
#include "scriptedcamera.h"
#include "startup.h"
#include "sysfsfixture.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace {

struct Options
{
    CameraScript script;
    bool record = false;
    bool answerBoxes = false;
};

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

MainWindow *shownMainWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<MainWindow *>(widget); window && window->isVisible())
            return window;
    }
    return nullptr;
}

// Tells the start, and presses Video at the first picture when asked to.
void watchTheStart(QTimer *timer, bool record)
{
    QObject::connect(timer, &QTimer::timeout, [timer, record, started = false]() mutable {
        MainWindow *window = shownMainWindow();
        if (!window)
            return;
        if (!started) {
            started = true;
            say(QStringLiteral("started"));
        }
        if (!record) {
            timer->stop();
            return;
        }
        if (window->findChild<FrameLabel *>("frameLabel")->liveFrame().isNull())
            return;
        timer->stop();
        window->findChild<QAction *>("actionVideo")->setChecked(true);
        say(QStringLiteral("recording"));
    });
    timer->start(50);
}

ModalAnswerer::Step acceptEveryBoxSaid()
{
    return [](QWidget *widget) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (box && box->isVisible()) {
            say(QStringLiteral("message: ") + box->text());
            box->accept();
        }
        return false;
    };
}

Options optionsFrom(const QStringList &args)
{
    Options options;
    CameraScript &script = options.script;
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
        } else if (arg == "--record") {
            options.record = true;
        } else if (arg == "--answer-boxes") {
            options.answerBoxes = true;
        } else {
            std::fprintf(stderr, "unknown option: %s\n", qPrintable(arg));
            std::exit(2);
        }
    }
    return options;
}

} // namespace

int main(int argc, char *argv[])
{
    prepareApplication();
    QApplication app(argc, argv);
    const Options options = optionsFrom(app.arguments());
    installScriptedCameras();
    SysfsFixture sysfs;
    sysfs.addUsbCamera(0, 0x0C45, 0x6366, QStringLiteral("USB Microscope"));
    CameraBench::instance().plug(0, options.script);
    int result = 0;
    {
        std::unique_ptr<ModalAnswerer> answerer;
        if (options.answerBoxes)
            answerer = std::make_unique<ModalAnswerer>(std::vector<ModalAnswerer::Step>{acceptEveryBoxSaid()});
        QTimer startWatch;
        watchTheStart(&startWatch, options.record);
        result = runProgram();
    }
    removeScriptedCameras();
    return result;
}
