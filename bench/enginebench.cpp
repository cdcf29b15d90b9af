// The recording writer's time per frame next to a bare cv::VideoWriter loop
// on the same specimen frames; the frames a 10 s recording from a 15 fps
// camera keeps and its file's length, on all cores, on two and on one; a
// file past the first RIFF's 1 GB read to its last frame; and the engine's
// peak memory while it records.

#include "aviwriter.h"
#include "controller.h"
#include "enginerig.h"
#include "processingthread.h"
#include "scriptedcamera.h"
#include "sysfsfixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <opencv2/videoio.hpp>
#include <sched.h>
#include <set>
#include <thread>
#include <unistd.h>

namespace {

constexpr int poolSize = 8;
const QSize sizes[] = {QSize(640, 480), QSize(1280, 1024), QSize(2592, 1944)};

QTemporaryDir &outputFolder()
{
    static QTemporaryDir dir;
    return dir;
}

std::vector<cv::Mat> framePool(const QSize &size)
{
    std::vector<cv::Mat> pool;
    for (int n = 0; n < poolSize; ++n)
        pool.push_back(scriptedFrame(size, n, CameraScript::Specimen));
    return pool;
}

QSize argumentSize(const benchmark::State &state)
{
    return QSize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}

// Frame after frame as fast as the writer takes them without losing one:
// in the long run, the time its thread needs for each.
void aviWriter(benchmark::State &state)
{
    const QSize size = argumentSize(state);
    const std::vector<cv::Mat> pool = framePool(size);
    const qint64 frameBytes = qint64(size.width()) * size.height() * 3;
    AviWriter writer(2 * frameBytes);
    const QString name = outputFolder().filePath(QStringLiteral("ours.avi"));
    if (!writer.open(name, 15, cv::Size(size.width(), size.height()))) {
        state.SkipWithError("writer did not open");
        return;
    }
    size_t i = 0;
    for (auto _ : state) {
        while (writer.pendingFrames() >= 2)
            QThread::usleep(100);
        writer.write(pool[i % pool.size()], i * 1000.0 / 15);
        ++i;
    }
    writer.release();
    if (writer.framesLost() > 0)
        state.SkipWithError("frames lost");
    QFile::remove(name);
}

void bareLoop(benchmark::State &state)
{
    const QSize size = argumentSize(state);
    const std::vector<cv::Mat> pool = framePool(size);
    const std::string name = outputFolder().filePath(QStringLiteral("bare.avi")).toStdString();
    cv::VideoWriter writer(name, cv::CAP_FFMPEG, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 15,
                           cv::Size(size.width(), size.height()), true);
    if (!writer.isOpened()) {
        state.SkipWithError("writer did not open");
        return;
    }
    size_t i = 0;
    for (auto _ : state)
        writer.write(pool[i++ % pool.size()]);
    writer.release();
    QFile::remove(QString::fromStdString(name));
}

// Prints bare / ours for each size once both have run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    RatioReporter()
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_None)
    {
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.aggregate_name == "median")
                times[run.run_name.function_name + "/" + run.run_name.args] =
                    run.GetAdjustedRealTime();
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-12s %14s %12s %10s\n", "size", "writer [ms]", "bare [ms]", "speedup");
        for (const QSize &size : sizes) {
            const std::string args = "/" + std::to_string(size.width()) + "/"
                                     + std::to_string(size.height());
            const double ours = times["aviWriter" + args];
            const double bare = times["bareLoop" + args];
            if (ours <= 0 || bare <= 0)
                continue;
            std::printf("%-12s %14.2f %12.2f %9.2fx\n",
                        (std::to_string(size.width()) + "x" + std::to_string(size.height())).c_str(),
                        ours, bare, bare / ours);
        }
    }

private:
    std::map<std::string, double> times;
};

// The cores the threads made from here on run on; an empty set: all.
class Pinning
{
public:
    explicit Pinning(const std::vector<int> &cores)
    {
        sched_getaffinity(0, sizeof(saved), &saved);
        if (cores.empty())
            return;
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int core : cores)
            CPU_SET(core, &set);
        sched_setaffinity(0, sizeof(set), &set);
    }
    ~Pinning() { sched_setaffinity(0, sizeof(saved), &saved); }

private:
    cpu_set_t saved;
};

struct Recorded
{
    bool ok = false;
    int taken = 0;          // frames the camera took from the first recorded to the last
    int kept = 0;           // of them in the file
    double recordedMs = 0;  // their time on the camera's clock
    double lengthMs = 0;    // the file's, frames over its rate
};

// The engine records 10 s from a free-running 15 fps camera: frames it is
// too slow for are gone, as they are from a real one.
Recorded recordTenSeconds(const QSize &size, const std::vector<int> &cores)
{
    constexpr int intervalMs = 67;
    Pinning pinning(cores);
    SysfsFixture sysfs;
    sysfs.addUsbCamera(0, EngineRig::vid, EngineRig::pid, QStringLiteral("USB Microscope"));
    installScriptedCameras();
    CameraScript script;
    script.defaultSize = size;
    script.frameIntervalMs = intervalMs;
    script.freeRunning = true;
    script.picture = CameraScript::Specimen;
    CameraBench::instance().plug(0, script);
    scriptedFrame(size, 0, CameraScript::Specimen);

    const QString name = outputFolder().filePath(QStringLiteral("ten seconds.avi"));
    std::atomic<int> status{-1};
    {
        Controller engine(0, 5, size.width(), size.height(), EngineRig::vid, EngineRig::pid);
        ProcessingThread *processing = engine.processingThread();
        QObject::connect(processing, &ProcessingThread::captureStatus,
                         [&status](const QString &, int value) { status = value; });
        engine.start();
        // Past the first blocks of 16 and the start's hiccups, so that the
        // file takes the camera's rate.
        QThread::msleep(4000);
        processing->startAvi(name);
        QElapsedTimer timer;
        timer.start();
        while (status != 1 && timer.elapsed() < 10000)
            QThread::msleep(5);
        QThread::msleep(10000);
        processing->stopAvi();
        while (status != 0 && timer.elapsed() < 60000)
            QThread::msleep(5);
        engine.shutDown();
    }
    removeScriptedCameras();

    Recorded result;
    const AviContents avi = readAvi(name);
    QFile::remove(name);
    if (!avi.opened || avi.numbers.isEmpty() || avi.fps <= 0)
        return result;
    result.ok = true;
    result.taken = avi.numbers.last() - avi.numbers.first() + 1;
    result.kept = static_cast<int>(std::set<int>(avi.numbers.begin(), avi.numbers.end()).size());
    result.recordedMs = result.taken * double(intervalMs);
    result.lengthMs = avi.frameCount * 1000.0 / avi.fps;
    return result;
}

void recordingsTable()
{
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    const std::pair<const char *, std::vector<int>> pinnings[] = {
        {"all cores", {}}, {"cores 0,1", {0, 1}}, {"core 0", {0}}};
    std::printf("\n10 s recordings from a 15 fps camera (%d cores here)\n", cores);
    std::printf("%-12s %-10s %8s %8s %9s %12s %12s %9s\n", "size", "on", "taken", "kept",
                "kept [%]", "recorded [s]", "file [s]", "file/rec");
    for (const QSize &size : sizes) {
        for (const auto &[label, set] : pinnings) {
            const Recorded r = recordTenSeconds(size, set);
            const std::string sizeText =
                std::to_string(size.width()) + "x" + std::to_string(size.height());
            if (!r.ok) {
                std::printf("%-12s %-10s  no file\n", sizeText.c_str(), label);
                continue;
            }
            std::printf("%-12s %-10s %8d %8d %8.1f%% %12.3f %12.3f %8.2f%%\n", sizeText.c_str(),
                        label, r.taken, r.kept, 100.0 * r.kept / r.taken, r.recordedMs / 1000,
                        r.lengthMs / 1000, 100.0 * r.lengthMs / r.recordedMs);
            std::fflush(stdout);
        }
    }
}

// Past the first RIFF's 1 GB, where a file without the OpenDML extension
// ends for most readers; then read back to its last frame.
void pastOneGigabyte(bool keep)
{
    const QSize size(2592, 1944);
    const std::vector<cv::Mat> pool = framePool(size);
    const QString name = outputFolder().filePath(QStringLiteral("long.avi"));
    const qint64 frameBytes = qint64(size.width()) * size.height() * 3;
    constexpr qint64 target = qint64(1) << 30;
    int frames = 0;
    QElapsedTimer timer;
    timer.start();
    {
        AviWriter writer(2 * frameBytes);
        if (!writer.open(name, 15, cv::Size(size.width(), size.height())))
            return;
        // Written frames only count once the writer has them on disk.
        while (QFile(name).size() < target + target / 20) {
            while (writer.pendingFrames() >= 2)
                QThread::usleep(200);
            cv::Mat frame = pool[frames % pool.size()].clone();
            // Numbered through the whole file, so that the last one tells.
            frame(cv::Rect(0, frame.rows - 16, frame.cols, 16)) = cv::Scalar::all(0);
            const cv::Mat numbered = scriptedFrame(QSize(256, 16), frames);
            numbered.copyTo(frame(cv::Rect(0, frame.rows - 16, 256, 16)));
            writer.write(frame, frames * 1000.0 / 15);
            ++frames;
        }
    }
    const double writeSeconds = timer.restart() / 1000.0;
    const double fileGb = QFile(name).size() / double(qint64(1) << 30);

    cv::VideoCapture file(name.toStdString(), cv::CAP_FFMPEG);
    const double counted = file.get(cv::CAP_PROP_FRAME_COUNT);
    int read = 0;
    while (file.grab())
        ++read;
    // The last one decoded, found again by its place.
    cv::VideoCapture again(name.toStdString(), cv::CAP_FFMPEG);
    again.set(cv::CAP_PROP_POS_FRAMES, read - 1);
    int lastNumber = -1;
    cv::Mat frame;
    if (again.read(frame))
        lastNumber = frameNumber(frame(cv::Rect(0, frame.rows - 16, 256, 16)).clone());
    std::printf("\npast 1 GB: %d frames at 2592x1944, %.2f GiB, written in %.1f s;\n"
                "OpenCV's reader counts %.0f, reads %d to the end (%.1f s), the last one numbered %d\n",
                frames, fileGb, writeSeconds, counted, read, timer.elapsed() / 1000.0, lastNumber);
    if (keep)
        std::printf("kept for ffprobe: %s\n", qPrintable(name));
    else
        QFile::remove(name);
}

long memoryKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// The whole engine, camera as fast as it can deliver, so that the queues are
// full all the time and bound what is held.
void peakMemoryWhileRecording()
{
    constexpr int frames = 300;
    constexpr int capacity = 5;
    const QSize size(1280, 1024);
    SysfsFixture sysfs;
    sysfs.addUsbCamera(0, EngineRig::vid, EngineRig::pid, QStringLiteral("USB Microscope"));
    installScriptedCameras();
    CameraScript script;
    script.defaultSize = size;
    script.frameIntervalMs = 0;
    script.picture = CameraScript::Specimen;
    CameraBench::instance().plug(0, script);
    scriptedFrame(size, 0, CameraScript::Specimen);

    const long before = memoryKb("VmRSS");
    std::atomic<int> shown{0};
    long peakAt100 = 0;
    {
        Controller engine(0, capacity, size.width(), size.height(), EngineRig::vid, EngineRig::pid);
        ProcessingThread *processing = engine.processingThread();
        QObject::connect(processing, &ProcessingThread::newFrame,
                         [&shown](const QImage &) { ++shown; });
        const QString name = outputFolder().filePath(QStringLiteral("memory.avi"));
        processing->startAvi(name);
        QElapsedTimer timer;
        timer.start();
        engine.start();
        while (shown < frames) {
            QThread::msleep(20);
            if (peakAt100 == 0 && shown >= 100)
                peakAt100 = memoryKb("VmHWM");
        }
        processing->stopAvi();
        const double seconds = timer.elapsed() / 1000.0;
        engine.shutDown();
        const long peak = memoryKb("VmHWM");
        const double frameMb = size.width() * size.height() * 3 / 1e6;
        std::printf("\nrecording %d frames at %dx%d in %.1f s (frame queue of %d, writer's of "
                    "%lld MB, %.1f MB a frame)\n",
                    frames, size.width(), size.height(), seconds, capacity,
                    AviWriter::defaultQueueBytes >> 20, frameMb);
        std::printf("resident before: %.1f MB, peak after 100 frames: %.1f MB, "
                    "peak after %d: %.1f MB, peak growth: %.1f MB\n",
                    before / 1024.0, peakAt100 / 1024.0, frames, peak / 1024.0,
                    (peak - before) / 1024.0);
        std::printf("file: %.1f MB\n", QFile(name).size() / 1e6);
        QFile::remove(name);
    }
    removeScriptedCameras();
}

// Each size's pair runs back to back, three times, so that a change in the
// machine's load hits both alike; the medians are compared.
void registerBenchmarks()
{
    for (const QSize &size : sizes) {
        for (auto [name, function] : {std::make_pair("aviWriter", &aviWriter),
                                      std::make_pair("bareLoop", &bareLoop)}) {
            benchmark::RegisterBenchmark(name, function)
                ->Args({size.width(), size.height()})
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Repetitions(3)
                ->ReportAggregatesOnly(true);
        }
    }
}

} // namespace

// The engine's debug lines would bury the figures.
void quietDebugLines(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(quietDebugLines);
    benchmark::Initialize(&argc, argv);
    const bool keepLongFile = argc > 1 && QByteArray(argv[1]) == "--keep-long-file";
    peakMemoryWhileRecording();
    registerBenchmarks();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    recordingsTable();
    outputFolder().setAutoRemove(!keepLongFile);
    pastOneGigabyte(keepLongFile);
    return 0;
}
