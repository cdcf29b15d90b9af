/*
 * Makes AVI test input: recordVideo runs the engine's processing turns directly on scripted frames
 * to record a file. HandMadeAvi assembles RIFF chunks, lists, headers and index entries byte by
 * byte, so that motionJpegAvi can wrap given JPEG pictures in a Motion JPEG AVI, and
 * writeMotionJpegAvi stores one. emptyScansJpeg and cameraPicture give pictures to put in such
 * files: one made of scans with nothing in them, the other an OpenCV encoding of a scripted frame.
 */
#include "recordedvideo.h"

#include "processingthread.h"
#include "scriptedcamera.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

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
    // Turns are called here one after another on this thread, so each frame is processed before
    // the next is made.
    RecordingTurns turns(nullptr, size.width(), size.height());
    // Camera times at the file's rate: each frame has a place of its own,
    // however long the turns take.
    const auto taken = [size](int n) {
        FrameTiming timing;
        timing.cameraMsecs = recordingRateStamp(n, size.width());
        return timing;
    };
    turns.startAvi(path);
    // All but the last frame are recorded while the file is open.
    for (int n = 0; n < frames - 1; ++n)
        turns.processFrame(scriptedFrame(size, n), taken(n));
    // The turn after the stop writes the last frame and closes the file.
    turns.stopAvi();
    turns.processFrame(scriptedFrame(size, frames - 1), taken(frames - 1));
    // Success means only that some bytes reached the file.
    return QFileInfo(path).size() > 0;
}

// Each value becomes 4 bytes, little-endian, one after another.
QByteArray HandMadeAvi::numbers(std::initializer_list<quint32> values)
{
    QByteArray bytes;
    for (const quint32 value : values) {
        char number[4];
        qToLittleEndian(value, number);
        bytes.append(number, 4);
    }
    return bytes;
}

QByteArray HandMadeAvi::chunk(const char *id, const QByteArray &data, qint64 statedSize)
{
    // A negative statedSize takes the data's real size; any other is written as given, so a chunk
    // can claim a size it does not have.
    QByteArray bytes = QByteArray(id, 4) + numbers({quint32(statedSize < 0 ? data.size() : statedSize)}) + data;
    // Chunks keep an even length: 5 bytes of data give 4 + 4 + 5 + 1 = 14 bytes, while the size
    // field still says 5.
    if (data.size() % 2)
        bytes.append('\0');
    return bytes;
}

QByteArray HandMadeAvi::list(const char *type, const QByteArray &data)
{
    // The type's 4 bytes count in the LIST chunk's size.
    return chunk("LIST", QByteArray(type, 4) + data);
}

QByteArray HandMadeAvi::header(int count, QSize main, QSize frame, QSize format, const QByteArray &stream)
{
    const auto n = quint32(count);
    // 1000000 / 30 microseconds a frame matches the stream header's scale of 1 and rate of 30.
    const QByteArray mainHeader = numbers({1000000 / 30, 0, 0, 0x10, n, 0, 1, 0, quint32(main.width()),
                                           quint32(main.height()), 0, 0, 0, 0});
    // The frame's width and height share one 32-bit value, width in the low half and height in the
    // high.
    const QByteArray streamHeader = QByteArray("vidsMJPG") + numbers({0, 0, 0, 1, 30, 0, n, 0, 0xffffffff, 0, 0})
                                    + numbers({quint32(frame.width()) | quint32(frame.height()) << 16});
    const auto width = quint32(format.width());
    const auto height = quint32(format.height());
    // 12 + 4 + 4 + 20 bytes, the 40 its first value states, with an image size of width * height *
    // 3.
    const QByteArray bitmap = numbers({40, width, height}) + QByteArray("\x01\x00\x18\x00", 4) + QByteArray("MJPG")
                              + numbers({width * height * 3, 0, 0, 0, 0});
    return list("hdrl", chunk("avih", mainHeader)
                            + list("strl", chunk("strh", streamHeader) + chunk("strf", bitmap) + stream));
}

QByteArray HandMadeAvi::indexEntry(const char *id, quint32 offset, quint32 size)
{
    // Each entry is 16 bytes: the chunk id, 0x10 and the offset and size.
    return QByteArray(id, 4) + numbers({0x10, offset, size});
}

QByteArray HandMadeAvi::riff(const char *type, const QByteArray &body, qint64 statedSize)
{
    return chunk("RIFF", QByteArray(type, 4) + body, statedSize < 0 ? -1 : statedSize);
}

QByteArray motionJpegAvi(const QList<QByteArray> &pictures, QSize size)
{
    using namespace HandMadeAvi;
    QByteArray movie;
    QByteArray index;
    for (const QByteArray &picture : pictures) {
        // From the list's type, as players read it.
        index += indexEntry("00dc", quint32(movie.size() + 4), quint32(picture.size()));
        movie += chunk("00dc", picture);
    }
    return riff("AVI ", header(pictures.size(), size) + list("movi", movie) + chunk("idx1", index));
}

bool writeMotionJpegAvi(const QString &path, const QList<QByteArray> &pictures, QSize size)
{
    const QByteArray bytes = motionJpegAvi(pictures, size);
    QFile file(path);
    // True only if the file opens and every byte is written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray emptyScansJpeg(int scans)
{
    QByteArray bytes("\xff\xd8", 2);
    bytes += QByteArray("\xff\xdb\x00\x43\x00", 5) + QByteArray(64, '\x01');
    // 9999 x 9999, one component.
    bytes += QByteArray("\xff\xc2\x00\x0b\x08\x27\x0f\x27\x0f\x01\x01\x11\x00", 13);
    bytes += QByteArray("\xff\xc4\x00\x14\x00\x01", 6) + QByteArray(15, '\0') + QByteArray(1, '\0');
    // Each scan header has no coded data after it.
    for (int scan = 0; scan < scans; ++scan)
        bytes += QByteArray("\xff\xda\x00\x08\x01\x01\x00\x00\x00\x00", 10);
    return bytes + QByteArray("\xff\xd9", 2);
}

QByteArray cameraPicture(int number)
{
    std::vector<uchar> bytes;
    // OpenCV's JPEG encoding of a 640 x 480 scripted frame, copied into a QByteArray.
    cv::imencode(".jpg", scriptedFrame(QSize(640, 480), number), bytes);
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), int(bytes.size()));
}
