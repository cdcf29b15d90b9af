#ifndef CUTRECORDINGS_H
#define CUTRECORDINGS_H

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QVector>

// Recordings as a crash leaves them, made by the real writer: the bytes of
// its file while it is still open, every frame handed over written and
// nothing of the end (the index, the sizes) yet. The frames are specimen
// pictures, large enough for the muxer to have handed the header to the disk.
namespace CutRecordings {

inline const QSize frameSize{640, 480};
constexpr double fps = 15;

// Frames numbered first, first + 1, ... at the camera's pace. The file at
// `path` is finished afterwards; the bytes returned are the cut one's.
QByteArray killedWhileRecording(const QString &path, int first, int frames);
// Where the header ends and the first frame's chunk begins.
int headerBytes(const QByteArray &avi);
// A finished file followed by a second RIFF (AVIX) left open, as the
// writer's OpenDML files are past their first gigabyte, holding the chunks
// of the cut recording `cut`.
QByteArray withOpenSecondRiff(const QByteArray &finished, const QByteArray &cut);

// The frames' numbers, by OpenCV's own Motion-JPEG reader (which needs the
// index) or by FFmpeg's; empty when it cannot open the file.
QVector<int> numbersByOpenCv(const QString &path);
QVector<int> numbersByFfmpeg(const QString &path);
// The packets as libavformat reads them.
QVector<QByteArray> packets(const QString &path);

} // namespace CutRecordings

#endif
