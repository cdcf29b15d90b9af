// The cost of one processing turn (stamp, image, AVI write) next to a bare
// OpenCV loop on the same frames, and the engine's peak memory while it
// records at 1280x1024.

#include "controller.h"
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
#include <opencv2/imgproc.hpp>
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
        pool.push_back(scriptedFrame(size, n));
    return pool;
}

class TurnRunner : public ProcessingThread
{
public:
    using ProcessingThread::ProcessingThread;
    using ProcessingThread::processFrame;
};

void engineTurn(benchmark::State &state)
{
    const QSize size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const std::vector<cv::Mat> pool = framePool(size);
    TurnRunner turn(nullptr, size.width(), size.height());
    ProcessingFlags flags;
    flags.dateTimeOn = true;
    turn.updateProcessingFlags(flags);
    const QString name = outputFolder().filePath(QStringLiteral("engine.avi"));
    turn.startAvi(name);
    size_t i = 0;
    for (auto _ : state)
        turn.processFrame(pool[i++ % pool.size()]);
    turn.stopAvi();
    turn.processFrame(pool.front());
    QFile::remove(name);
}

void bareLoop(benchmark::State &state)
{
    const QSize size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const std::vector<cv::Mat> pool = framePool(size);
    const std::string name = outputFolder().filePath(QStringLiteral("bare.avi")).toStdString();
    cv::VideoWriter writer(name, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'),
                           19200.0 / size.width(), cv::Size(size.width(), size.height()), true);
    if (!writer.isOpened()) {
        state.SkipWithError("writer did not open");
        return;
    }
    cv::Mat rgb;
    size_t i = 0;
    for (auto _ : state) {
        const cv::Mat &frame = pool[i++ % pool.size()];
        cv::cvtColor(frame, rgb, cv::COLOR_BGR2RGB);
        writer.write(frame);
    }
    writer.release();
    QFile::remove(QString::fromStdString(name));
}

// Prints ours / bare for each size once both have run.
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
        std::printf("\n%-12s %12s %12s %8s %14s\n", "size", "turn [ms]", "bare [ms]",
                    "ratio", "share of 30 ms");
        for (const QSize &size : sizes) {
            const std::string args = "/" + std::to_string(size.width()) + "/"
                                     + std::to_string(size.height());
            const double ours = times["engineTurn" + args];
            const double bare = times["bareLoop" + args];
            if (ours <= 0 || bare <= 0)
                continue;
            std::printf("%-12s %12.2f %12.2f %8.2f %13.0f%%\n",
                        (std::to_string(size.width()) + "x" + std::to_string(size.height())).c_str(),
                        ours, bare, ours / bare, 100.0 * ours / 30.0);
        }
    }

private:
    std::map<std::string, double> times;
};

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

// The whole engine, camera as fast as it can deliver, so that the queue is
// full all the time and bounds what is held.
void peakMemoryWhileRecording()
{
    constexpr int frames = 300;
    constexpr int capacity = 5;
    const QSize size(1280, 1024);
    SysfsFixture sysfs;
    sysfs.addUsbCamera(0, 0x0c45, 0x6366, QStringLiteral("USB Microscope"));
    installScriptedCameras();
    CameraScript script;
    script.defaultSize = size;
    script.frameIntervalMs = 0;
    CameraBench::instance().plug(0, script);
    scriptedFrame(size, 0);

    const long before = memoryKb("VmRSS");
    std::atomic<int> shown{0};
    long peakAt100 = 0;
    {
        Controller engine(0, capacity, size.width(), size.height(), 0x0c45, 0x6366);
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
        std::printf("\nrecording %d frames at %dx%d in %.1f s (queue of %d, %.1f MB a frame)\n",
                    frames, size.width(), size.height(), seconds, capacity, frameMb);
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
        for (auto [name, function] : {std::make_pair("engineTurn", &engineTurn),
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

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    peakMemoryWhileRecording();
    registerBenchmarks();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
