/*
 * Formats the window's time label and track name from plain values, leaving the clock format to
 * clockText.
 */
#include "playertexts.h"

#include "clocktext.h"

#include <QStringLiteral>
#include <algorithm>

QString positionText(qint64 seconds, qint64 durationSeconds)
{
    if (seconds == 0 && durationSeconds == 0)
        return QString();
    // Both sides take the same form once either reaches 3600 seconds, as with 3599 seconds into a
    // 3600-second video.
    const bool withHours = std::max(seconds, durationSeconds) >= 3600;
    return clockText(seconds, withHours) + QStringLiteral(" / ")
           + clockText(durationSeconds, withHours);
}

QString trackText(const QString &fileName, const QString &artist, const QString &title)
{
    if (title.isEmpty())
        return fileName;
    if (artist.isEmpty())
        return title;
    return QStringLiteral("%1 - %2").arg(artist, title);
}
