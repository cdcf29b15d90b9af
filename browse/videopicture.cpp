/*
 * A video entry's picture path swaps the video suffix for ".jpg"; any other path just gains
 * ".jpg".
 */
#include "videopicture.h"

#include "globalsettings.h"

bool isVideoPath(const QString &path)
{
    return path.endsWith(videoFileSuffix);
}

QString videoPicturePath(const QString &video)
{
    const QString base = isVideoPath(video) ? video.left(video.size() - videoFileSuffix.size()) : video;
    return base + QStringLiteral(".jpg");
}
