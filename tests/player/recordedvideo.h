#ifndef RECORDEDVIDEO_H
#define RECORDEDVIDEO_H

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>

// Writes `frames` numbered camera pictures into a Motion-JPEG AVI file with
// the engine's own writer, at the rate the engine picks before it has
// measured one: 19200 / width frames per second, so 30 for 640 wide.
bool recordVideo(const QString &path, int frames, QSize size = QSize(640, 480));

// Writes the pictures as they are into a Motion-JPEG AVI file of that frame
// size at 30 frames per second, with an index, as other programs write one.
bool writeMotionJpegAvi(const QString &path, const QList<QByteArray> &pictures, QSize size);

// A progressive JPEG of that many empty scans over a 9999 x 9999 grey
// picture: a small file whose decoder walks every block of the picture for
// every scan, about 10 ms a scan.
QByteArray emptyScansJpeg(int scans);
// Camera picture `number` at 640 x 480 as a recording holds it.
QByteArray cameraPicture(int number);

#endif
