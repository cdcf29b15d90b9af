#include "allocationwatch.h"
#include "aviwriter.h"
#include "enginerig.h"
#include "filesizelimit.h"
#include "jpegframe.h"
#include "recordingclock.h"
#include "scriptedcamera.h"
#include "testfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QMediaPlayer>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <opencv2/videoio.hpp>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

constexpr int mjpg = 0x47504A4D;

// The file's length as FFmpeg's demuxer (and so ffprobe) gives it.
qint64 demuxedMsecs(const QString &path)
{
    AVFormatContext *context = nullptr;
    if (avformat_open_input(&context, path.toLocal8Bit().constData(), nullptr, nullptr) < 0)
        return -1;
    qint64 msecs = -1;
    if (avformat_find_stream_info(context, nullptr) >= 0 && context->nb_streams == 1) {
        const AVStream *stream = context->streams[0];
        msecs = av_rescale_q(stream->duration, stream->time_base, AVRational{1, 1000});
    }
    avformat_close_input(&context);
    return msecs;
}

// Its length in our own player.
qint64 playerMsecs(const QString &path)
{
    QMediaPlayer player;
    player.setMuted(true);
    player.setMedia(QUrl::fromLocalFile(path));
    if (!QTest::qWaitFor([&player] { return player.duration() > 0; }, 20000))
        return -1;
    return player.duration();
}

// Frames as the loop takes them: when each was taken, when it reached the
// loop, and the camera's time of it (0: none).
struct Takes
{
    QVector<double> taken;
    QVector<qint64> received;
    QVector<double> camera;
};

// Ten seconds of a camera of `rate` frames a second, each frame reaching the
// loop as it is taken; the camera's time of frame n taken at t by `stamp`.
Takes tenSeconds(double rate, const std::function<double(int n, double t)> &stamp)
{
    Takes takes;
    for (int n = 0; n * 1000.0 / rate < 10000; ++n) {
        const double t = n * 1000.0 / rate;
        takes.taken.append(t);
        takes.received.append(qRound64(t));
        takes.camera.append(stamp(n, t));
    }
    return takes;
}

constexpr double anHour = 3600000;

QVector<int> framesUpTo(int count)
{
    QVector<int> numbers;
    for (int n = 0; n < count; ++n)
        numbers.append(n);
    return numbers;
}

} // namespace

Q_DECLARE_METATYPE(Takes)

class TestAviWriter : public QObject
{
    Q_OBJECT

private slots:
    void timeline_data();
    void timeline();
    void fileLastsTheTimeRecorded_data();
    void fileLastsTheTimeRecorded();
    void fullQueue_data();
    void fullQueue();
    void lengthInEveryReader();
    void fileThatFillsTheDisk_data();
    void fileThatFillsTheDisk();
    void fileThatLeavesItsPath_data();
    void fileThatLeavesItsPath();
    void qualityOfOpenCvsWriterAtLeast_data();
    void qualityOfOpenCvsWriterAtLeast();
    void camerasPicturesAsTheyCame_data();
    void camerasPicturesAsTheyCame();
    void onePacketBufferForTheFile_data();
    void onePacketBufferForTheFile();
};

void TestAviWriter::timeline_data()
{
    QTest::addColumn<QVector<double>>("times");
    QTest::addColumn<QVector<int>>("expected");
    QTest::addColumn<int>("late");
    const double i = 1000.0 / 15;
    QTest::newRow("steady") << QVector<double>{0, i, 2 * i, 3 * i} << QVector<int>{0, 1, 2, 3} << 0;
    QTest::newRow("lost frames keep their places")
        << QVector<double>{0, i, 2 * i, 5 * i, 6 * i} << QVector<int>{0, 1, 2, 2, 2, 3, 4} << 0;
    QTest::newRow("late and early, to the nearest place")
        << QVector<double>{0, 1.4 * i, 1.6 * i, 3.4 * i} << QVector<int>{0, 1, 2, 3} << 0;
    QTest::newRow("a place taken goes to the next")
        << QVector<double>{0, 0.1 * i, 2.2 * i, 5 * i} << QVector<int>{0, 1, 2, 2, 2, 3} << 0;
    QTest::newRow("the next place taken too: dropped")
        << QVector<double>{0, 0.1 * i, 0.2 * i, 2.2 * i, 5 * i} << QVector<int>{0, 1, 3, 3, 3, 4} << 1;
    // Five frames for every three places: the file runs one place ahead at
    // most, and the frames that would take it further are dropped.
    QTest::newRow("frames faster than the file's")
        << QVector<double>{0, 0.6 * i, 1.2 * i, 1.8 * i, 2.4 * i, 3 * i, 3.6 * i, 4.2 * i}
        << QVector<int>{0, 1, 2, 3, 5, 6} << 2;
    QTest::newRow("the first frame starts the file")
        << QVector<double>{3600000, 3600000 + i} << QVector<int>{0, 1} << 0;
    // The camera gone a minute: its last picture for ten seconds, then on.
    QVector<int> gone(151, 0);
    gone << 1 << 1 << 2 << 3;
    QTest::newRow("a long gap") << QVector<double>{0, 60000, 60000 + 2 * i, 60000 + 3 * i} << gone << 0;
}

// Frame n of the row at its time; the file read back place by place.
void TestAviWriter::timeline()
{
    QFETCH(QVector<double>, times);
    QFETCH(QVector<int>, expected);
    QFETCH(int, late);
    QTemporaryDir dir;
    const QString name = dir.filePath("timeline.avi");
    const QSize size(160, 120);
    {
        AviWriter writer;
        QVERIFY(writer.open(name, 15, cv::Size(size.width(), size.height())));
        int refused = 0;
        for (int n = 0; n < times.size(); ++n) {
            if (!writer.write(scriptedFrame(size, n), times.at(n)))
                ++refused;
        }
        writer.release();
        QVERIFY(!writer.isOpened());
        QCOMPARE(writer.framesLost(), 0);
        QCOMPARE(writer.framesLate(), late);
        QCOMPARE(refused, late);
    }
    const AviContents avi = readAvi(name);
    QCOMPARE(avi.fourcc, mjpg);
    QCOMPARE(avi.fps, 15.0);
    QCOMPARE(avi.numbers, expected);
    QCOMPARE(demuxedMsecs(name), qRound64(expected.size() * 1000.0 / 15));
}

void TestAviWriter::fileLastsTheTimeRecorded_data()
{
    QTest::addColumn<Takes>("takes");
    QTest::addColumn<double>("fps");
    const auto truly = [](int, double t) { return anHour + t; };
    QTest::newRow("steady") << tenSeconds(15, truly) << 15.0;
    QTest::newRow("a camera faster than the file") << tenSeconds(30, truly) << 15.0;
    QTest::newRow("each time given twice")
        << tenSeconds(30, [](int n, double) { return anHour + (n / 2) * 1000.0 / 15; }) << 15.0;
    QTest::newRow("a time 900 ms back every other frame")
        << tenSeconds(15, [](int n, double t) { return anHour + t - (n % 2) * 900; }) << 15.0;
    QTest::newRow("a clock of 100 ms resolution")
        << tenSeconds(30, [](int, double t) { return anHour + std::floor(t / 100) * 100; }) << 30.0;
    QTest::newRow("no camera times") << tenSeconds(15, [](int, double) { return 0.0; }) << 15.0;
    QTest::newRow("a clock that jumps 10 s ahead")
        << tenSeconds(15, [](int n, double t) { return anHour + t + (n >= 75) * 10000; }) << 15.0;
    // A 15 fps camera of which a starved loop gets 8.3 frames a second, in
    // bunches every 300 ms, into a file opened at the 7 fps it measured.
    Takes starved;
    for (int n = 0; n < 150; ++n) {
        if (std::floor((n + 1) * 8.3 / 15) == std::floor(n * 8.3 / 15))
            continue;
        const double t = n * 1000.0 / 15;
        starved.taken.append(t);
        starved.received.append(qRound64(std::ceil(t / 300) * 300));
        starved.camera.append(anHour + t);
    }
    QTest::newRow("a starved loop") << starved << 7.0;
}

// Ten seconds of frames through the recording's clock into a file, read
// back as ffprobe reads it: the file lasts the time recorded, and no frame
// lies more than one place after its time.
void TestAviWriter::fileLastsTheTimeRecorded()
{
    QFETCH(Takes, takes);
    QFETCH(double, fps);
    const QSize size(160, 120);
    const double interval = 1000 / fps;
    QTemporaryDir dir;
    const QString name = dir.filePath("clock.avi");
    QVector<double> times;
    int late = 0;
    {
        RecordingClock clock;
        AviWriter writer;
        QVERIFY(writer.open(name, fps, cv::Size(size.width(), size.height())));
        int refused = 0;
        for (int n = 0; n < takes.received.size(); ++n) {
            FrameTiming timing;
            timing.cameraMsecs = takes.camera.at(n);
            timing.receivedMsecs = takes.received.at(n);
            times.append(clock.frameAt(timing));
            if (!writer.write(scriptedFrame(size, n), times.last()))
                ++refused;
        }
        writer.release();
        QCOMPARE(writer.framesLost(), 0);
        late = writer.framesLate();
        QCOMPARE(refused, late);
    }
    const double recorded = takes.taken.last() - takes.taken.first() + interval;
    const qint64 length = demuxedMsecs(name);
    QVERIFY2(std::abs(length - recorded) <= 0.02 * recorded,
             qPrintable(QString("%1 ms for %2 ms").arg(length).arg(recorded)));

    const AviContents avi = readAvi(name);
    QCOMPARE(avi.pictures().frameCount, takes.received.size() - late);
    for (int place = 0; place < avi.numbers.size(); ++place) {
        const int n = avi.numbers.at(place);
        if (place > 0 && avi.numbers.at(place - 1) == n)
            continue;
        // At its nearest place or the one after it.
        const double after = place * interval - times.at(n);
        QVERIFY2(after >= -interval / 2 - 0.01 && after <= 1.5 * interval + 0.01,
                 qPrintable(QString("frame %1 at place %2").arg(n).arg(place)));
    }
}

void TestAviWriter::fullQueue_data()
{
    QTest::addColumn<bool>("roomForAll");
    QTest::newRow("room for every frame") << true;
    QTest::newRow("room for one") << false;
}

// Frames handed over faster than they can be encoded, then the file closed
// at once: what was queued is written, what found no room keeps its place.
void TestAviWriter::fullQueue()
{
    QFETCH(bool, roomForAll);
    constexpr int frames = 10;
    const QSize size(2592, 1944);
    const qint64 frameBytes = qint64(size.width()) * size.height() * 3;
    std::vector<cv::Mat> pictures;
    for (int n = 0; n < frames; ++n)
        pictures.push_back(scriptedFrame(size, n, CameraScript::Specimen));
    QTemporaryDir dir;
    const QString name = dir.filePath("burst.avi");
    int lost = 0;
    {
        AviWriter writer(roomForAll ? frames * frameBytes : frameBytes);
        QVERIFY(writer.open(name, 15, cv::Size(size.width(), size.height())));
        int refused = 0;
        for (int n = 0; n < frames; ++n) {
            if (!writer.write(pictures[n], n * 1000.0 / 15))
                ++refused;
            QVERIFY(writer.pendingFrames() <= (roomForAll ? frames : 1));
        }
        writer.release();
        lost = writer.framesLost();
        QCOMPARE(lost, refused);
    }
    const AviContents avi = readAvi(name);
    QCOMPARE(avi.frameCount, frames);
    QCOMPARE(avi.pictures().frameCount, frames - lost);
    if (roomForAll) {
        QCOMPARE(lost, 0);
        QCOMPARE(avi.numbers, framesUpTo(frames));
        return;
    }
    // Encoding one takes far longer than handing ten over.
    QVERIFY(lost > 0);
    QCOMPARE(avi.numbers.first(), 0);
    for (int place = 1; place < frames; ++place) {
        const int number = avi.numbers.at(place);
        QVERIFY(number == place || number == avi.numbers.at(place - 1));
    }
}

// Frames lost at a 320x240 camera's 15 fps: each reader plays the file for
// the time it was recorded, the last frame's interval included.
void TestAviWriter::lengthInEveryReader()
{
    const QVector<int> taken = {0, 1, 2, 3, 7, 8, 9, 14, 15, 16, 17, 18, 19, 25, 29};
    const qint64 recorded = qRound64(30 * 1000.0 / 15);
    const QSize size(320, 240);
    QTemporaryDir dir;
    const QString name = dir.filePath("lossy.avi");
    {
        AviWriter writer;
        QVERIFY(writer.open(name, 15, cv::Size(size.width(), size.height())));
        for (int n : taken)
            QVERIFY(writer.write(scriptedFrame(size, n, CameraScript::Specimen), n * 1000.0 / 15));
    }
    const AviContents avi = readAvi(name);
    QCOMPARE(avi.frameCount, 30);
    QCOMPARE(avi.pictures().numbers, taken);
    cv::VideoCapture opencv(name.toStdString());
    QCOMPARE(opencv.get(cv::CAP_PROP_FRAME_COUNT), 30.0);
    QCOMPARE(demuxedMsecs(name), recorded);
    const qint64 played = playerMsecs(name);
    QVERIFY2(std::abs(played - recorded) <= 1000 / 15, qPrintable(QString::number(played)));
}

void TestAviWriter::fileThatFillsTheDisk_data()
{
    QTest::addColumn<QString>("room");
    QTest::newRow("not for the header") << "none";
    QTest::newRow("for the header alone") << "header";
    QTest::newRow("for half the frames") << "half";
    QTest::newRow("for every frame but not the index") << "frames";
}

// Written as on a disk that fills up, a limit to the file's size standing
// in for it: the frames that reached the disk whole are kept, with their
// index, and every reader plays them to the last; a file without a frame
// is removed. Said in the system's words either way.
void TestAviWriter::fileThatFillsTheDisk()
{
    QFETCH(QString, room);
    constexpr int frames = 40;
    const QSize size(320, 240);
    const double fps = 15;
    QTemporaryDir dir;
    const auto record = [&](AviWriter &writer, const QString &name, int count) {
        if (!writer.open(name, fps, cv::Size(size.width(), size.height())))
            return false;
        for (int n = 0; n < count; ++n)
            writer.write(scriptedFrame(size, n, CameraScript::Specimen), n * 1000.0 / fps);
        writer.release();
        return true;
    };
    // How large the file is with no limit: with no frame, and with all.
    static qint64 empty = 0;
    static qint64 whole = 0;
    if (whole == 0) {
        AviWriter unlimited;
        QVERIFY(record(unlimited, dir.filePath("empty.avi"), 0));
        QVERIFY(record(unlimited, dir.filePath("whole.avi"), frames));
        empty = QFileInfo(dir.filePath("empty.avi")).size();
        whole = QFileInfo(dir.filePath("whole.avi")).size();
    }
    const qint64 limit = room == "none"     ? empty / 2
                         : room == "header" ? empty + 64
                         : room == "half"   ? (empty + whole) / 2
                                            : whole - 8;

    const QString name = dir.filePath("filled.avi");
    AviWriter writer;
    bool opened = false;
    {
        const FileSizeLimit full(static_cast<rlim_t>(limit));
        opened = record(writer, name, frames);
    }
    QCOMPARE(writer.errorString(), QString::fromLocal8Bit(std::strerror(EFBIG)));
    QCOMPARE(opened, room != "none");
    if (room == "none" || room == "header") {
        QCOMPARE(writer.filePath(), QString());
        QCOMPARE(QDir(dir.path()).entryList({"filled*"}, QDir::Files), QStringList());
        return;
    }
    QCOMPARE(writer.filePath(), name);
    QVERIFY(QFileInfo(name).size() <= limit);
    const AviContents avi = readAvi(name);
    const int kept = avi.frameCount;
    QVERIFY2(kept > 0 && kept < frames, qPrintable(QString::number(kept)));
    QCOMPARE(avi.numbers, framesUpTo(kept));
    cv::VideoCapture opencv(name.toStdString());
    QCOMPARE(opencv.get(cv::CAP_PROP_FRAME_COUNT), double(kept));
    // OpenCV's own reader goes by the index alone.
    cv::VideoCapture own(name.toStdString(), cv::CAP_OPENCV_MJPEG);
    QCOMPARE(own.get(cv::CAP_PROP_FRAME_COUNT), double(kept));
    cv::Mat frame;
    int read = 0;
    while (own.read(frame))
        QCOMPARE(frameNumber(frame), read++);
    QCOMPARE(read, kept);
    const qint64 length = qRound64(kept * 1000 / fps);
    QCOMPARE(demuxedMsecs(name), length);
    const qint64 played = playerMsecs(name);
    QVERIFY2(std::abs(played - length) <= 1000 / fps, qPrintable(QString::number(played)));
}

void TestAviWriter::fileThatLeavesItsPath_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("its folder removed") << "remove";
    QTest::newRow("its folder renamed") << "rename";
    QTest::newRow("another file put in its place") << "replace";
}

// Noticed while frames come: the file ends there, whole where it still is,
// and is said to be where it went, or nowhere.
void TestAviWriter::fileThatLeavesItsPath()
{
    QFETCH(QString, change);
    const QSize size(160, 120);
    const double fps = 15;
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("videos"));
    const QString name = dir.filePath("videos/clip.avi");
    AviWriter writer;
    QVERIFY(writer.open(name, fps, cv::Size(size.width(), size.height())));
    int n = 0;
    const auto writeFrame = [&] { writer.write(scriptedFrame(size, n), n * 1000.0 / fps); ++n; };
    while (n < 5)
        writeFrame();
    QTRY_COMPARE_WITH_TIMEOUT(writer.pendingFrames(), 0, 10000);

    QString whereNow;
    if (change == "remove") {
        QVERIFY(QDir(dir.filePath("videos")).removeRecursively());
    } else if (change == "rename") {
        QVERIFY(QDir(dir.path()).rename("videos", "kept"));
        whereNow = dir.filePath("kept/clip.avi");
    } else {
        QVERIFY(QDir(dir.filePath("videos")).rename("clip.avi", "aside.avi"));
        writeFile(name, "another file");
        whereNow = dir.filePath("videos/aside.avi");
    }
    QElapsedTimer waited;
    waited.start();
    while (!writer.hasFailed() && waited.elapsed() < 20000) {
        writeFrame();
        QTest::qWait(20);
    }
    QVERIFY(writer.hasFailed());
    QVERIFY(!writer.write(scriptedFrame(size, n), n * 1000.0 / fps));
    writer.release();
    QCOMPARE(writer.errorString(), QString());
    QCOMPARE(writer.filePath(), whereNow);
    if (change == "replace")
        QCOMPARE(QFile(name).size(), qint64(12));
    if (whereNow.isEmpty())
        return;
    const AviContents avi = readAvi(whereNow);
    QVERIFY(avi.frameCount >= 5 && avi.frameCount < n);
    QCOMPARE(avi.numbers, framesUpTo(avi.frameCount));
    cv::VideoCapture own(whereNow.toStdString(), cv::CAP_OPENCV_MJPEG);
    QCOMPARE(own.get(cv::CAP_PROP_FRAME_COUNT), double(avi.frameCount));
}

void TestAviWriter::qualityOfOpenCvsWriterAtLeast_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("640x480") << QSize(640, 480);
    QTest::newRow("1280x1024") << QSize(1280, 1024);
    QTest::newRow("2592x1944") << QSize(2592, 1944);
}

// A specimen's fine detail and noise, decoded from both files and compared
// with the frames written.
void TestAviWriter::qualityOfOpenCvsWriterAtLeast()
{
    QFETCH(QSize, size);
    constexpr int frames = 2;
    const cv::Size frameSize(size.width(), size.height());
    QTemporaryDir dir;
    const QString ours = dir.filePath("ours.avi");
    const QString theirs = dir.filePath("theirs.avi");
    {
        AviWriter writer;
        cv::VideoWriter peer(theirs.toStdString(), cv::CAP_FFMPEG,
                             cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 15, frameSize);
        QVERIFY(writer.open(ours, 15, frameSize));
        QVERIFY(peer.isOpened());
        for (int n = 0; n < frames; ++n) {
            const cv::Mat frame = scriptedFrame(size, n, CameraScript::Specimen);
            writer.write(frame, n * 1000.0 / 15);
            peer.write(frame);
        }
    }
    const auto psnr = [size](const QString &path) {
        cv::VideoCapture file(path.toStdString());
        double sum = 0;
        cv::Mat frame;
        for (int n = 0; n < frames && file.read(frame); ++n)
            sum += cv::PSNR(frame, scriptedFrame(size, n, CameraScript::Specimen));
        return sum / frames;
    };
    const double ourPsnr = psnr(ours);
    const double theirPsnr = psnr(theirs);
    QVERIFY2(ourPsnr >= theirPsnr, qPrintable(QString("%1 dB against %2 dB").arg(ourPsnr).arg(theirPsnr)));
}

void TestAviWriter::camerasPicturesAsTheyCame_data()
{
    QTest::addColumn<bool>("huffmanTables");
    QTest::newRow("with Huffman tables") << true;
    QTest::newRow("without (AVI1), completed") << false;
}

// A lost frame's place too holds the camera's bytes, those of the picture
// before it; every reader takes the file, our player the one whose pictures
// came without tables too.
void TestAviWriter::camerasPicturesAsTheyCame()
{
    QFETCH(bool, huffmanTables);
    const QSize size(320, 240);
    const QVector<int> taken = {0, 1, 2, 5, 6};
    QTemporaryDir dir;
    const QString name = dir.filePath("camera's own.avi");
    {
        AviWriter writer;
        QVERIFY(writer.open(name, 15, cv::Size(size.width(), size.height())));
        for (int n : taken) {
            const cv::Mat jpeg = scriptedJpeg(size, n, CameraScript::Specimen, huffmanTables);
            const JpegFrameLayout layout = jpegFrameLayout(jpeg.ptr(), jpeg.total());
            QVERIFY(writer.writeJpeg(jpeg, layout, n * 1000.0 / 15));
        }
        // Not a picture of the file's size.
        const cv::Mat other = scriptedJpeg(QSize(160, 120), 7, CameraScript::Specimen);
        QVERIFY(!writer.writeJpeg(other, jpegFrameLayout(other.ptr(), other.total()), 7 * 1000.0 / 15));
    }
    const QVector<int> places = {0, 1, 2, 2, 2, 5, 6};
    const QVector<QByteArray> chunks = aviChunks(name);
    QCOMPARE(chunks.size(), places.size());
    for (int i = 0; i < chunks.size(); ++i) {
        const cv::Mat own = scriptedJpeg(size, places.at(i), CameraScript::Specimen);
        QCOMPARE(chunks.at(i), QByteArray(reinterpret_cast<const char *>(own.ptr()), int(own.total())));
    }
    const AviContents avi = readAvi(name);
    QCOMPARE(avi.fourcc, mjpg);
    QCOMPARE(avi.numbers, places);
    QCOMPARE(demuxedMsecs(name), qRound64(places.size() * 1000.0 / 15));
    if (huffmanTables)
        return;
    const qint64 played = playerMsecs(name);
    QVERIFY2(std::abs(played - demuxedMsecs(name)) <= 1000 / 15, qPrintable(QString::number(played)));
}

void TestAviWriter::onePacketBufferForTheFile_data()
{
    QTest::addColumn<bool>("cameraPictures");
    QTest::newRow("encoded") << false;
    QTest::newRow("the camera's pictures") << true;
}

// After the first frames, writing one allocates nothing of a frame's size.
void TestAviWriter::onePacketBufferForTheFile()
{
    QFETCH(bool, cameraPictures);
#ifndef __SANITIZE_ADDRESS__
    QSKIP("only the sanitizer build sees allocations");
#endif
    const QSize size(1280, 1024);
    std::vector<cv::Mat> frames;
    for (int n = 0; n < 8; ++n) {
        frames.push_back(cameraPictures ? scriptedJpeg(size, n, CameraScript::Specimen)
                                        : scriptedFrame(size, n, CameraScript::Specimen));
    }
    QTemporaryDir dir;
    AviWriter writer;
    QVERIFY(writer.open(dir.filePath("reused.avi"), 15, cv::Size(size.width(), size.height())));
    const auto write = [&writer, &frames, cameraPictures](int n) {
        const cv::Mat &frame = frames[size_t(n)];
        if (!cameraPictures)
            return writer.write(frame, n * 1000.0 / 15);
        return writer.writeJpeg(frame, jpegFrameLayout(frame.ptr(), frame.total()), n * 1000.0 / 15);
    };
    for (int n = 0; n < 3; ++n)
        QVERIFY(write(n));
    QTRY_COMPARE_WITH_TIMEOUT(writer.pendingFrames(), 0, 20000);
    AllocationWatch watch;
    for (int n = 3; n < 8; ++n) {
        QVERIFY(write(n));
        QTRY_COMPARE_WITH_TIMEOUT(writer.pendingFrames(), 0, 20000);
    }
    watch.stop();
    const size_t smallest = size_t(frames[0].total() * frames[0].elemSize());
    QVERIFY2(watch.largest() < smallest / 4, qPrintable(QString::number(watch.largest())));
}

QTEST_MAIN(TestAviWriter)
#include "tst_aviwriter.moc"
