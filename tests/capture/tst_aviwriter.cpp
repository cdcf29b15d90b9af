/*
 * Tests AviWriter by writing numbered pictures from scriptedFrame or scriptedJpeg to a 15 fps
 * file, each at the time n * 1000 / 15 ms, closing the writer (release or leaving its scope) and
 * reading the file back. readAvi and aviChunks give the frame number or bytes at each place, while
 * FFmpeg's demuxer, OpenCV and QMediaPlayer show how other readers see the file. Rows cover lost
 * and late frames, a full encoding queue, picture quality against OpenCV's own writer, camera
 * JPEGs stored as they came, and allocation reuse after the first frames.
 */
#include "allocationwatch.h"
#include "aviwriter.h"
#include "enginerig.h"
#include "jpegframe.h"
#include "scriptedcamera.h"

#include <QMediaPlayer>
#include <QTemporaryDir>
#include <QtTest>
#include <opencv2/videoio.hpp>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

// The four characters MJPG packed as cv::VideoWriter::fourcc packs them, first character in the
// lowest byte, as the file's codec tag is compared.
constexpr int mjpg = 0x47504A4D;

// The file's length as FFmpeg's demuxer (and so ffprobe) gives it.
qint64 demuxedMsecs(const QString &path)
{
    AVFormatContext *context = nullptr;
    // -1 when FFmpeg cannot open the file; after a successful open the context is closed on every
    // path below.
    if (avformat_open_input(&context, path.toLocal8Bit().constData(), nullptr, nullptr) < 0)
        return -1;
    qint64 msecs = -1;
    // Only a file with exactly one stream gets a length, so a stray stream also gives -1; the
    // duration in the stream's time base becomes milliseconds, e.g. 30 ticks of 1/15 s give 2000.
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
    // Muted so the test plays no sound; the duration is known only once the media has loaded.
    player.setMuted(true);
    player.setMedia(QUrl::fromLocalFile(path));
    // Waits up to 20 s for a duration; -1 when none arrives.
    if (!QTest::qWaitFor([&player] { return player.duration() > 0; }, 20000))
        return -1;
    return player.duration();
}

// 0 to count - 1 in order; empty for a count of 0 or less.
QVector<int> framesUpTo(int count)
{
    QVector<int> numbers;
    for (int n = 0; n < count; ++n)
        numbers.append(n);
    return numbers;
}

} // namespace

class TestAviWriter : public QObject
{
    Q_OBJECT

private slots:
    void timeline_data();
    void timeline();
    void fullQueue_data();
    void fullQueue();
    void lengthInEveryReader();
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
    // One place of a 15 fps file, about 66.67 ms.
    const double i = 1000.0 / 15;
    QTest::newRow("steady") << QVector<double>{0, i, 2 * i, 3 * i} << QVector<int>{0, 1, 2, 3};
    // Frame 3 comes at 5i, so places 3 and 4 repeat frame 2, the picture before the gap.
    QTest::newRow("lost frames keep their places")
        << QVector<double>{0, i, 2 * i, 5 * i, 6 * i} << QVector<int>{0, 1, 2, 2, 2, 3, 4};
    // 1.4i rounds to place 1, 1.6i to 2 and 3.4i to 3.
    QTest::newRow("late and early, to the nearest place")
        << QVector<double>{0, 1.4 * i, 1.6 * i, 3.4 * i} << QVector<int>{0, 1, 2, 3};
    // 0.1i and 0.2i both round to place 0, which is taken, so they move to 1 and 2; 2.2i rounds to
    // the taken place 2 and goes to 3; 5i lands at 5, leaving place 4 to repeat frame 3.
    QTest::newRow("a place taken goes to the next")
        << QVector<double>{0, 0.1 * i, 0.2 * i, 2.2 * i, 5 * i} << QVector<int>{0, 1, 2, 3, 3, 4};
    QTest::newRow("the first frame starts the file")
        << QVector<double>{3600000, 3600000 + i} << QVector<int>{0, 1};
    // The camera gone a minute: its last picture for ten seconds, then on.
    QVector<int> gone(151, 0);
    // The 900 places of the minute are cut to 150 (ten seconds) after frame 0's place, so frame 1
    // lands at 151. Frame 2 is two places on at 153, with 152 repeating frame 1, and frame 3
    // follows at 154.
    gone << 1 << 1 << 2 << 3;
    QTest::newRow("a long gap") << QVector<double>{0, 60000, 60000 + 2 * i, 60000 + 3 * i} << gone;
}

// Frame n of the row at its time; the file read back place by place.
void TestAviWriter::timeline()
{
    QFETCH(QVector<double>, times);
    QFETCH(QVector<int>, expected);
    QTemporaryDir dir;
    const QString name = dir.filePath("timeline.avi");
    const QSize size(160, 120);
    {
        AviWriter writer;
        QVERIFY(writer.open(name, 15, cv::Size(size.width(), size.height())));
        for (int n = 0; n < times.size(); ++n)
            QVERIFY(writer.write(scriptedFrame(size, n), times.at(n)));
        writer.release();
        QVERIFY(!writer.isOpened());
        QCOMPARE(writer.framesLost(), 0);
    }
    const AviContents avi = readAvi(name);
    QCOMPARE(avi.fourcc, mjpg);
    QCOMPARE(avi.fps, 15.0);
    QCOMPARE(avi.numbers, expected);
    // The demuxed length is one interval per place, e.g. 4 places give qRound64(266.67) = 267 ms.
    QCOMPARE(demuxedMsecs(name), qRound64(expected.size() * 1000.0 / 15));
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
    // A 5-megapixel specimen picture, slow enough to encode that ten handed over at once outrun
    // the encoder.
    const QSize size(2592, 1944);
    const qint64 frameBytes = qint64(size.width()) * size.height() * 3;
    std::vector<cv::Mat> pictures;
    for (int n = 0; n < frames; ++n)
        pictures.push_back(scriptedFrame(size, n, CameraScript::Specimen));
    QTemporaryDir dir;
    const QString name = dir.filePath("burst.avi");
    int lost = 0;
    {
        // The queue's room in bytes: all ten raw BGR frames, or a single one (15,116,544 bytes).
        AviWriter writer(roomForAll ? frames * frameBytes : frameBytes);
        QVERIFY(writer.open(name, 15, cv::Size(size.width(), size.height())));
        int refused = 0;
        for (int n = 0; n < frames; ++n) {
            if (!writer.write(pictures[n], n * 1000.0 / 15))
                ++refused;
            // The queue never holds more frames than its room allows.
            QVERIFY(writer.pendingFrames() <= (roomForAll ? frames : 1));
        }
        writer.release();
        lost = writer.framesLost();
        // Every refused write is counted as lost, and nothing else is.
        QCOMPARE(lost, refused);
    }
    const AviContents avi = readAvi(name);
    // The file keeps all ten places, but only the frames that found room have pictures of their
    // own.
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
        // Each place holds its own frame or repeats the picture of the place before it.
        QVERIFY(number == place || number == avi.numbers.at(place - 1));
    }
}

// Frames lost at a 320x240 camera's 15 fps: each reader plays the file for
// the time it was recorded, the last frame's interval included.
void TestAviWriter::lengthInEveryReader()
{
    // Fifteen of thirty frames; the last taken is 29, so the file spans 30 places.
    const QVector<int> taken = {0, 1, 2, 3, 7, 8, 9, 14, 15, 16, 17, 18, 19, 25, 29};
    // 30 places at 15 fps, 2000 ms, the last frame's interval included.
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
    // The player may differ from the demuxer by up to one frame interval (66 ms in integer
    // arithmetic).
    QVERIFY2(std::abs(played - recorded) <= 1000 / 15, qPrintable(QString::number(played)));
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
        // OpenCV's FFmpeg back end writing Motion-JPEG at the same rate and size, given the same
        // frames.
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
            // The JPEG's layout is parsed from its bytes before the writer takes them as they are.
            const cv::Mat jpeg = scriptedJpeg(size, n, CameraScript::Specimen, huffmanTables);
            const JpegLayout layout = jpegLayout(jpeg.ptr(), jpeg.total());
            QVERIFY(writer.writeJpeg(jpeg, layout, n * 1000.0 / 15));
        }
        // Not a picture of the file's size.
        const cv::Mat other = scriptedJpeg(QSize(160, 120), 7, CameraScript::Specimen);
        // A 160x120 picture in a 320x240 file is refused.
        QVERIFY(!writer.writeJpeg(other, jpegLayout(other.ptr(), other.total()), 7 * 1000.0 / 15));
    }
    // Frames 0, 1 and 2 fill places 0 to 2, places 3 and 4 repeat frame 2's bytes, then 5 and 6
    // follow.
    const QVector<int> places = {0, 1, 2, 2, 2, 5, 6};
    const QVector<QByteArray> chunks = aviChunks(name);
    QCOMPARE(chunks.size(), places.size());
    for (int i = 0; i < chunks.size(); ++i) {
        // Compared against the JPEG with Huffman tables even in the table-less row, so each stored
        // chunk must equal the completed picture byte for byte.
        const cv::Mat own = scriptedJpeg(size, places.at(i), CameraScript::Specimen);
        QCOMPARE(chunks.at(i), QByteArray(reinterpret_cast<const char *>(own.ptr()), int(own.total())));
    }
    const AviContents avi = readAvi(name);
    QCOMPARE(avi.fourcc, mjpg);
    QCOMPARE(avi.numbers, places);
    QCOMPARE(demuxedMsecs(name), qRound64(places.size() * 1000.0 / 15));
    // Only the table-less file is also played, as the row's comment says our player takes it.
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
    // Without AddressSanitizer the allocation watch sees nothing, so the test is skipped.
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
        return writer.writeJpeg(frame, jpegLayout(frame.ptr(), frame.total()), n * 1000.0 / 15);
    };
    // The first three frames let the writer set up its buffers; the queue is drained, within 20 s,
    // before watching starts.
    for (int n = 0; n < 3; ++n)
        QVERIFY(write(n));
    QTRY_COMPARE_WITH_TIMEOUT(writer.pendingFrames(), 0, 20000);
    AllocationWatch watch;
    for (int n = 3; n < 8; ++n) {
        QVERIFY(write(n));
        // Each frame is encoded and written before the next, so every allocation of its path falls
        // inside the watch.
        QTRY_COMPARE_WITH_TIMEOUT(writer.pendingFrames(), 0, 20000);
    }
    watch.stop();
    // The first frame's byte size: 3,932,160 for a raw 1280x1024 BGR frame, or the JPEG's length
    // for camera pictures.
    const size_t smallest = size_t(frames[0].total() * frames[0].elemSize());
    // No single allocation while writing reaches a quarter of that.
    QVERIFY2(watch.largest() < smallest / 4, qPrintable(QString::number(watch.largest())));
}

QTEST_MAIN(TestAviWriter)
#include "tst_aviwriter.moc"
