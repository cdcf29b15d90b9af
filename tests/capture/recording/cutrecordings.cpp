/*
 * Makes AVI bytes as a writer killed mid-recording leaves them, and reads recordings back through
 * two decoders or as packets. killedWhileRecording writes frames through AviWriter, waits for its
 * queue to empty, and reads the file while the writer is still open. Once the writer has closed
 * the file, it appends the finished file's chunks after what was read, up to idx1.
 * withOpenSecondRiff puts such a cut recording's chunks behind a second RIFF whose sizes are left
 * open.
 */
#include "cutrecordings.h"

#include "aviwriter.h"
#include "scriptedcamera.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <opencv2/videoio.hpp>

extern "C" {
#include <libavformat/avformat.h>
}

namespace CutRecordings {

namespace {

QByteArray readWhole(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

QByteArray killedWhileRecording(const QString &path, int first, int frames)
{
    QByteArray onDisk;
    {
        AviWriter writer;
        if (!writer.open(path, fps, cv::Size(frameSize.width(), frameSize.height())))
            return QByteArray();
        for (int n = 0; n < frames; ++n)
            writer.write(scriptedFrame(frameSize, first + n, CameraScript::Specimen), n * 1000.0 / fps);
        // Waits up to 60 s for every frame to be encoded, and gives up with empty bytes otherwise.
        const QDeadlineTimer deadline(60000);
        while (writer.pendingFrames() > 0 && !deadline.hasExpired())
            QThread::msleep(5);
        if (writer.pendingFrames() > 0)
            return QByteArray();
        // Read inside the scope while the writer is still open. Leaving the scope destroys the
        // writer, and the finished file is read after.
        onDisk = readWhole(path);
    }
    // The muxer hands the file its bytes in blocks: the disk has the header
    // with its sizes open and the first chunks. The end of the recording
    // changes no chunk, so the others are the finished file's, up to its index.
    const QByteArray finished = readWhole(path);
    const int header = headerBytes(finished);
    const int index = finished.lastIndexOf("idx1");
    // The snapshot must hold the whole header, end before idx1, and match the finished file past
    // the header. Otherwise the result is empty.
    if (onDisk.size() < header || index < onDisk.size()
        || onDisk.mid(header) != finished.mid(header, onDisk.size() - header))
        return QByteArray();
    // A 10000-byte snapshot with idx1 at 50000 gets bytes 10000 to 49999 appended.
    return onDisk + finished.mid(onDisk.size(), index - onDisk.size());
}

int headerBytes(const QByteArray &avi)
{
    // Without "movi", indexOf's -1 yields 3.
    return avi.indexOf("movi") + 4;
}

QByteArray withOpenSecondRiff(const QByteArray &finished, const QByteArray &cut)
{
    // All-ones size fields, as left open.
    QByteArray open(4, '\xff');
    // The cut recording's header is dropped so that only its chunks follow the new movi.
    return finished + "RIFF" + open + "AVIX" + "LIST" + open + "movi" + cut.mid(headerBytes(cut));
}

namespace {

QVector<int> numbers(const QString &path, int api)
{
    cv::VideoCapture file(path.toStdString(), api);
    QVector<int> found;
    cv::Mat frame;
    // A file that fails to open gives an empty list.
    while (file.isOpened() && file.read(frame))
        found.append(frameNumber(frame));
    return found;
}

} // namespace

QVector<int> numbersByOpenCv(const QString &path)
{
    return numbers(path, cv::CAP_OPENCV_MJPEG);
}

QVector<int> numbersByFfmpeg(const QString &path)
{
    return numbers(path, cv::CAP_FFMPEG);
}

QVector<QByteArray> packets(const QString &path)
{
    QVector<QByteArray> found;
    AVFormatContext *context = nullptr;
    if (avformat_open_input(&context, path.toLocal8Bit().constData(), nullptr, nullptr) < 0)
        return found;
    AVPacket *packet = av_packet_alloc();
    while (packet && av_read_frame(context, packet) >= 0) {
        found.append(QByteArray(reinterpret_cast<const char *>(packet->data), packet->size));
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&context);
    return found;
}

} // namespace CutRecordings
