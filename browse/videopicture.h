#ifndef VIDEOPICTURE_H
#define VIDEOPICTURE_H

#include <QString>

// Whether a list entry is a recorded video, told by its suffix.
bool isVideoPath(const QString &path);

// The JPEG that recording leaves beside a video, of the live view as the
// recording began; the video list shows it as the video's thumbnail.
QString videoPicturePath(const QString &video);

#endif
