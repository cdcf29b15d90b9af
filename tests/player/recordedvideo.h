#ifndef RECORDEDVIDEO_H
#define RECORDEDVIDEO_H

#include <QSize>
#include <QString>

// Writes `frames` numbered camera pictures into a Motion-JPEG AVI file with
// the engine's own writer, at the rate the engine picks before it has
// measured one: 19200 / width frames per second, so 30 for 640 wide.
bool recordVideo(const QString &path, int frames, QSize size = QSize(640, 480));

#endif
