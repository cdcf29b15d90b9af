#include "playertexts.h"

#include <QLatin1Char>
#include <QStringLiteral>
#include <algorithm>

namespace {

QString twoDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString clockText(qint64 seconds, bool withHours)
{
    const QString minutesAndSeconds =
        twoDigits(seconds / 60 % 60) + QLatin1Char(':') + twoDigits(seconds % 60);
    if (!withHours)
        return minutesAndSeconds;
    return twoDigits(seconds / 3600) + QLatin1Char(':') + minutesAndSeconds;
}

} // namespace

QString positionText(qint64 seconds, qint64 durationSeconds)
{
    if (seconds == 0 && durationSeconds == 0)
        return QString();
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
