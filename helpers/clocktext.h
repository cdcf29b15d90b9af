#ifndef CLOCKTEXT_H
#define CLOCKTEXT_H

#include <QLatin1Char>
#include <QString>
#include <QStringLiteral>

// A time in whole seconds as "mm:ss", or as "hh:mm:ss" with the hours, which
// never wrap, so that a day-long time still reads right.
inline QString clockText(qint64 seconds, bool withHours)
{
    const auto twoDigits = [](qint64 value) {
        return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
    };
    const QString minutesAndSeconds =
        twoDigits(seconds / 60 % 60) + QLatin1Char(':') + twoDigits(seconds % 60);
    if (!withHours)
        return minutesAndSeconds;
    return twoDigits(seconds / 3600) + QLatin1Char(':') + minutesAndSeconds;
}

#endif
