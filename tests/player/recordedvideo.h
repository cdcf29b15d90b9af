#ifndef RECORDEDVIDEO_H
#define RECORDEDVIDEO_H

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>
#include <QtGlobal>

#include <initializer_list>

// Writes `frames` numbered camera pictures into a Motion-JPEG AVI file with
// the engine's own writer, at the rate the engine picks before it has
// measured one: 19200 / width frames per second, so 30 for 640 wide.
bool recordVideo(const QString &path, int frames, QSize size = QSize(640, 480));

// The pieces of an AVI file made by hand.
namespace HandMadeAvi {

QByteArray numbers(std::initializer_list<quint32> values);
// Padded to an even size; the size the chunk says is its data's unless given.
QByteArray chunk(const char *id, const QByteArray &data, qint64 statedSize = -1);
QByteArray list(const char *type, const QByteArray &data);
// The header list of one Motion-JPEG stream of `count` pictures at 30 frames
// per second, the size given as avih, strh and strf give it; `stream` is
// added to the stream's list.
QByteArray header(int count, QSize main, QSize frame, QSize format, const QByteArray &stream = {});
inline QByteArray header(int count, QSize size) { return header(count, size, size, size); }
// An idx1 entry of a key frame.
QByteArray indexEntry(const char *id, quint32 offset, quint32 size);
// "RIFF", the size (the body's unless given), the type and the body.
QByteArray riff(const char *type, const QByteArray &body, qint64 statedSize = -1);

} // namespace HandMadeAvi

// The pictures as they are in a Motion-JPEG AVI file of that frame size at
// 30 frames per second, with an index, as other programs write one.
QByteArray motionJpegAvi(const QList<QByteArray> &pictures, QSize size);
bool writeMotionJpegAvi(const QString &path, const QList<QByteArray> &pictures, QSize size);

// A progressive JPEG of that many empty scans over a 9999 x 9999 grey
// picture: a small file whose decoder walks every block of the picture for
// every scan, about 10 ms a scan.
QByteArray emptyScansJpeg(int scans);
// Camera picture `number` at 640 x 480 as a recording holds it.
QByteArray cameraPicture(int number);

#endif
