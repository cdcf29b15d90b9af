// The processor time a recording of the camera's own pictures costs by
// camera frame, next to a bare loop that copies the camera's bytes into an
// AVI file with libavformat, with and without a screen, thread by thread;
// the frames a 10 s recording from a 15 fps camera keeps and its file's
// length, on all cores, on two and on one shared with a busy loop; the
// writer's time per encoded frame (stamped frames, cameras without
// Motion-JPEG) next to a bare cv::VideoWriter loop on the same specimen
// frames; a file past the first RIFF's 1 GB read to its last frame; and the
// engine's peak memory while it records.

#include "aviwriter.h"
#include "camerafactory.h"
#include "controller.h"
#include "enginerig.h"
#include "enginetypes.h"
#include "latestframe.h"
#include "processingthread.h"
#include "scriptedcamera.h"
#include "sysfsfixture.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <benchmark/benchmark.h>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <opencv2/videoio.hpp>
#include <sched.h>
#include <set>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern "C" {
#include <libavformat/avformat.h>
}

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

// A busy loop on core 0 in a process of its own, for as long as it lives.
class BusyLoop
{
public:
    BusyLoop()
        : child(fork())
    {
        if (child != 0)
            return;
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(0, &set);
        sched_setaffinity(0, sizeof(set), &set);
        for (volatile unsigned long n = 0;; n = n + 1) {
        }
    }
    ~BusyLoop()
    {
        if (child <= 0)
            return;
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    BusyLoop(const BusyLoop &) = delete;
    BusyLoop &operator=(const BusyLoop &) = delete;

private:
    const pid_t child;
};

// Processor time by thread name, in ms, of the threads alive now.
std::map<std::string, double> threadTimes()
{
    std::map<std::string, double> times;
    const double tick = 1000.0 / sysconf(_SC_CLK_TCK);
    QDirIterator tasks(QStringLiteral("/proc/self/task"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (tasks.hasNext()) {
        QFile stat(tasks.next() + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const int open = line.indexOf('(');
        const int close = line.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        const std::string name = line.mid(open + 1, close - open - 1).toStdString();
        // After the name: state, then utime and stime as the 12th and 13th.
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() < 13)
            continue;
        times[name] += (fields.at(11).toDouble() + fields.at(12).toDouble()) * tick;
    }
    return times;
}

double processMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval &t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

constexpr int cameraIntervalMs = 67;
constexpr int recordingMs = 10000;
constexpr int warmUpMs = 4000;

// The camera's pictures made before anything is measured, as a driver has
// them ready: the frames of a free-running camera are numbered by its clock.
void prepareCamera(const QSize &size)
{
    const int frames = (warmUpMs + recordingMs + 3000) / cameraIntervalMs;
    for (int n = 0; n < frames; ++n)
        scriptedJpeg(size, n, CameraScript::Specimen);
}

std::shared_ptr<ScriptedDevice> plugCamera(const QSize &size)
{
    installScriptedCameras();
    CameraScript script;
    script.defaultSize = size;
    script.frameIntervalMs = cameraIntervalMs;
    script.freeRunning = true;
    script.picture = CameraScript::Specimen;
    return CameraBench::instance().plug(0, script);
}

// Waits, handling the events of this thread when a screen takes frames here.
void wait(int ms, bool events)
{
    if (!events) {
        QThread::msleep(static_cast<unsigned long>(ms));
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Recorded
{
    bool ok = false;
    int taken = 0;          // frames the camera took from the first recorded to the last
    int kept = 0;           // of them in the file
    double recordedMs = 0;  // their time on the camera's clock
    double lengthMs = 0;    // the file's, frames over its rate
    double fps = 0;         // the file's rate, measured before it started
    int shown = 0;          // frames the screen took while recording
    int cameraFrames = 0;   // the camera took while the processor time was counted
    double processMs = 0;   // the process's processor time meanwhile
    std::map<std::string, double> threadMs;
};

// The engine records 10 s from a free-running 15 fps camera: frames it is
// too slow for are gone, as they are from a real one. With a screen, this
// thread takes every frame it can and scales it as the window's label
// does; without, it takes none (the engine then decodes none).
Recorded recordTenSeconds(const QSize &size, const std::vector<int> &cores, bool busy, bool screen)
{
    prepareCamera(size);
    Pinning pinning(cores);
    std::unique_ptr<BusyLoop> busyLoop(busy ? new BusyLoop : nullptr);
    SysfsFixture sysfs;
    sysfs.addUsbCamera(0, EngineRig::vid, EngineRig::pid, QStringLiteral("USB Microscope"));
    const std::shared_ptr<ScriptedDevice> camera = plugCamera(size);

    Recorded result;
    const QString name = outputFolder().filePath(QStringLiteral("ten seconds.avi"));
    std::atomic<int> status{-1};
    {
        Controller engine(0, 5, size.width(), size.height(), EngineRig::vid, EngineRig::pid);
        ProcessingThread *processing = engine.processingThread();
        LatestFrame view;
        QObject::connect(processing, &ProcessingThread::newFrame, &view, &LatestFrame::post,
                         Qt::DirectConnection);
        processing->setLiveView(&view);
        int shown = 0;
        QObject::connect(&view, &LatestFrame::frameArrived, &view, [&shown](const QImage &frame) {
            ++shown;
            const QImage label = frame.convertToFormat(QImage::Format_RGB32)
                                     .scaled(1024, 768, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            static_cast<void>(label);
        });
        QObject::connect(processing, &ProcessingThread::captureStatus,
                         [&status](const QString &, int value) { status = value; });
        engine.start();
        // Past the first blocks of 16 and the start's hiccups, so that the
        // file takes the camera's rate.
        wait(warmUpMs, screen);
        processing->startAvi(name);
        QElapsedTimer timer;
        timer.start();
        while (status != 1 && timer.elapsed() < 10000)
            wait(5, screen);
        const int shownBefore = shown;
        const int framesBefore = camera->framesDelivered();
        const double processBefore = processMs();
        const std::map<std::string, double> threadsBefore = threadTimes();
        wait(recordingMs, screen);
        const std::map<std::string, double> threadsAfter = threadTimes();
        result.processMs = processMs() - processBefore;
        result.cameraFrames = camera->framesDelivered() - framesBefore;
        result.shown = shown - shownBefore;
        for (const auto &[thread, ms] : threadsAfter) {
            const auto before = threadsBefore.find(thread);
            result.threadMs[thread] = ms - (before == threadsBefore.end() ? 0.0 : before->second);
        }
        processing->stopAvi();
        while (status != 0 && timer.elapsed() < 60000)
            wait(5, screen);
        engine.shutDown();
    }
    removeScriptedCameras();

    const AviContents avi = readAvi(name);
    QFile::remove(name);
    if (!avi.opened || avi.numbers.isEmpty() || avi.fps <= 0)
        return result;
    result.ok = true;
    result.taken = avi.numbers.last() - avi.numbers.first() + 1;
    result.kept = static_cast<int>(std::set<int>(avi.numbers.begin(), avi.numbers.end()).size());
    result.recordedMs = result.taken * double(cameraIntervalMs);
    result.lengthMs = avi.frameCount * 1000.0 / avi.fps;
    result.fps = avi.fps;
    return result;
}

struct AvFormatDeleter
{
    void operator()(AVFormatContext *context) const
    {
        if (context->pb)
            avio_closep(&context->pb);
        avformat_free_context(context);
    }
};

// The limit: the camera's bytes read and put into an AVI file by
// libavformat, nothing else, as a stream copy does. The processor time of
// the whole process over 10 s, by camera frame.
Recorded bareCopyLoop(const QSize &size)
{
    prepareCamera(size);
    const std::shared_ptr<ScriptedDevice> device = plugCamera(size);
    const QString name = outputFolder().filePath(QStringLiteral("bare copy.avi"));
    Recorded result;
    std::unique_ptr<cv::VideoCapture> camera = createCamera();
    camera->open(0, cv::CAP_V4L2);
    camera->set(cv::CAP_PROP_FRAME_WIDTH, size.width());
    camera->set(cv::CAP_PROP_FRAME_HEIGHT, size.height());
    camera->set(cv::CAP_PROP_FOURCC, mjpgFourcc);
    camera->set(cv::CAP_PROP_CONVERT_RGB, 0);

    AVFormatContext *raw = nullptr;
    avformat_alloc_output_context2(&raw, nullptr, "avi", nullptr);
    std::unique_ptr<AVFormatContext, AvFormatDeleter> context(raw);
    AVStream *stream = avformat_new_stream(raw, nullptr);
    stream->time_base = AVRational{cameraIntervalMs, 1000};
    stream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    stream->codecpar->codec_id = AV_CODEC_ID_MJPEG;
    stream->codecpar->codec_tag = MKTAG('M', 'J', 'P', 'G');
    stream->codecpar->width = size.width();
    stream->codecpar->height = size.height();
    if (avio_open(&raw->pb, ("file:" + name.toStdString()).c_str(), AVIO_FLAG_WRITE) < 0
        || avformat_write_header(raw, nullptr) < 0)
        return result;
    AVPacket *packet = av_packet_alloc();
    std::atomic<bool> done{false};
    int frames = 0;
    std::thread loop([&] {
        cv::Mat bytes;
        while (!done && camera->read(bytes)) {
            const int count = static_cast<int>(bytes.total());
            if (av_new_packet(packet, count) < 0)
                break;
            std::memcpy(packet->data, bytes.ptr(), size_t(count));
            packet->stream_index = 0;
            packet->pts = packet->dts = frames++;
            packet->duration = 1;
            packet->flags |= AV_PKT_FLAG_KEY;
            av_write_frame(raw, packet);
            av_packet_unref(packet);
        }
    });
    QThread::msleep(warmUpMs / 2);
    const int framesBefore = device->framesDelivered();
    const double before = processMs();
    QThread::msleep(recordingMs);
    result.processMs = processMs() - before;
    result.cameraFrames = device->framesDelivered() - framesBefore;
    done = true;
    loop.join();
    av_write_trailer(raw);
    av_packet_free(&packet);
    context.reset();
    camera.reset();
    removeScriptedCameras();
    QFile::remove(name);
    result.ok = result.cameraFrames > 0;
    return result;
}

std::string sizeText(const QSize &size)
{
    return std::to_string(size.width()) + "x" + std::to_string(size.height());
}

// The processor time a recording costs by camera frame, against the bare
// copy loop's, and where it goes.
void processorTable()
{
    std::printf("\nprocessor time by camera frame while recording 10 s from a 15 fps camera "
                "(all cores)\n");
    std::printf("%-10s %-24s %9s %8s %s\n", "size", "", "ms/frame", "x bare", "by thread [ms/frame]");
    for (const QSize &size : sizes) {
        const Recorded bare = bareCopyLoop(size);
        const double bareMs = bare.ok ? bare.processMs / bare.cameraFrames : 0;
        std::printf("%-10s %-24s %9.2f %8s\n", sizeText(size).c_str(), "bare copy loop", bareMs, "1.00");
        for (const bool screen : {false, true}) {
            const Recorded r = recordTenSeconds(size, {}, false, screen);
            if (r.cameraFrames <= 0)
                continue;
            const double ms = r.processMs / r.cameraFrames;
            std::string threads;
            for (const auto &[thread, threadMs] : r.threadMs) {
                if (threadMs / r.cameraFrames >= 0.05)
                    threads += " " + thread + " " + QString::number(threadMs / r.cameraFrames, 'f', 2).toStdString();
            }
            const std::string label = screen ? "engine, screen " + std::to_string(r.shown) + " shown"
                                             : "engine, nothing shown";
            std::printf("%-10s %-24s %9.2f %8.2f%s\n", "", label.c_str(), ms,
                        bareMs > 0 ? ms / bareMs : 0.0, threads.c_str());
            std::fflush(stdout);
        }
    }
}

void recordingsTable()
{
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    struct Placing
    {
        const char *label;
        std::vector<int> cores;
        bool busy;
    };
    const Placing placings[] = {
        {"all cores", {}, false}, {"cores 0,1", {0, 1}, false}, {"core 0+busy", {0}, true}};
    std::printf("\n10 s recordings from a 15 fps camera, the screen taking what it can "
                "(%d cores here)\n", cores);
    std::printf("%-10s %-12s %7s %7s %9s %12s %10s %9s %6s %7s\n", "size", "on", "taken", "kept",
                "kept [%]", "recorded [s]", "file [s]", "file/rec", "fps", "shown");
    for (const QSize &size : sizes) {
        for (const Placing &placing : placings) {
            const Recorded r = recordTenSeconds(size, placing.cores, placing.busy, true);
            if (!r.ok) {
                std::printf("%-10s %-12s  no file\n", sizeText(size).c_str(), placing.label);
                continue;
            }
            std::printf("%-10s %-12s %7d %7d %8.1f%% %12.3f %10.3f %8.2f%% %6.1f %7d\n",
                        sizeText(size).c_str(), placing.label, r.taken, r.kept,
                        100.0 * r.kept / r.taken, r.recordedMs / 1000, r.lengthMs / 1000,
                        100.0 * r.lengthMs / r.recordedMs, r.fps, r.shown);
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
    // The camera's pictures are made before, as a driver has them ready.
    for (int n = 0; n < 2 * frames; ++n)
        scriptedJpeg(size, n, CameraScript::Specimen);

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
    processorTable();
    registerBenchmarks();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    recordingsTable();
    outputFolder().setAutoRemove(!keepLongFile);
    pastOneGigabyte(keepLongFile);
    return 0;
}
