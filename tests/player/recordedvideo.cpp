#include "recordedvideo.h"

#include "processingthread.h"
#include "scriptedcamera.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <initializer_list>
#include <vector>

#include <opencv2/imgcodecs.hpp>

namespace {

// The engine's processing turn, run here without its thread.
class RecordingTurns : public ProcessingThread
{
public:
    using ProcessingThread::ProcessingThread;
    using ProcessingThread::processFrame;
};

} // namespace

bool recordVideo(const QString &path, int frames, QSize size)
{
    RecordingTurns turns(nullptr, size.width(), size.height());
    // Camera times at the file's rate: each frame has a place of its own,
    // however long the turns take.
    const auto taken = [size](int n) {
        FrameTiming timing;
        timing.cameraMsecs = recordingRateStamp(n, size.width());
        return timing;
    };
    turns.startAvi(path);
    for (int n = 0; n < frames - 1; ++n)
        turns.processFrame(scriptedFrame(size, n), taken(n));
    // The turn after the stop writes the last frame and closes the file.
    turns.stopAvi();
    turns.processFrame(scriptedFrame(size, frames - 1), taken(frames - 1));
    return QFileInfo(path).size() > 0;
}

namespace {

QByteArray littleEndian(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray chunk(const char *id, const QByteArray &data)
{
    QByteArray bytes = QByteArray(id, 4) + littleEndian(quint32(data.size())) + data;
    if (data.size() % 2)
        bytes.append('\0');
    return bytes;
}

QByteArray list(const char *type, const QByteArray &data)
{
    return chunk("LIST", QByteArray(type, 4) + data);
}

QByteArray numbers(std::initializer_list<quint32> values)
{
    QByteArray bytes;
    for (const quint32 value : values)
        bytes += littleEndian(value);
    return bytes;
}

} // namespace

bool writeMotionJpegAvi(const QString &path, const QList<QByteArray> &pictures, QSize size)
{
    const quint32 count = quint32(pictures.size());
    const quint32 width = quint32(size.width());
    const quint32 height = quint32(size.height());
    const QByteArray mainHeader = numbers({1000000 / 30, 0, 0, 0x10, count, 0, 1, 0, width, height, 0, 0, 0, 0});
    const QByteArray streamHeader = QByteArray("vidsMJPG") + numbers({0, 0, 0, 1, 30, 0, count, 0, 0xffffffff, 0})
                                    + QByteArray(4, '\0') + littleEndian(width | height << 16);
    const QByteArray format = numbers({40, width, height}) + QByteArray("\x01\x00\x18\x00", 4) + QByteArray("MJPG")
                              + numbers({width * height * 3, 0, 0, 0, 0});
    QByteArray movie;
    QByteArray index;
    for (const QByteArray &picture : pictures) {
        // From the list's type, as players read it.
        index += QByteArray("00dc") + numbers({0x10, quint32(movie.size() + 4), quint32(picture.size())});
        movie += chunk("00dc", picture);
    }
    const QByteArray body = QByteArray("AVI ")
                            + list("hdrl", chunk("avih", mainHeader)
                                               + list("strl", chunk("strh", streamHeader) + chunk("strf", format)))
                            + list("movi", movie) + chunk("idx1", index);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(chunk("RIFF", body)) == body.size() + 8;
}

QByteArray emptyScansJpeg(int scans)
{
    QByteArray bytes("\xff\xd8", 2);
    bytes += QByteArray("\xff\xdb\x00\x43\x00", 5) + QByteArray(64, '\x01');
    // 9999 x 9999, one component.
    bytes += QByteArray("\xff\xc2\x00\x0b\x08\x27\x0f\x27\x0f\x01\x01\x11\x00", 13);
    bytes += QByteArray("\xff\xc4\x00\x14\x00\x01", 6) + QByteArray(15, '\0') + QByteArray(1, '\0');
    for (int scan = 0; scan < scans; ++scan)
        bytes += QByteArray("\xff\xda\x00\x08\x01\x01\x00\x00\x00\x00", 10);
    return bytes + QByteArray("\xff\xd9", 2);
}

QByteArray cameraPicture(int number)
{
    std::vector<uchar> bytes;
    cv::imencode(".jpg", scriptedFrame(QSize(640, 480), number), bytes);
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), int(bytes.size()));
}
