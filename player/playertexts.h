#ifndef PLAYERTEXTS_H
#define PLAYERTEXTS_H

#include <QString>
#include <QtGlobal>

// The time label beside the position slider: "position / duration" in whole
// seconds, as "mm:ss", or as "hh:mm:ss" from an hour on; empty while both
// are 0. Hours never wrap, so a day-long video still reads right.
QString positionText(qint64 seconds, qint64 durationSeconds);

// What the window title names: the media's own title when it has one,
// after its artist when that is known too, and otherwise the file.
QString trackText(const QString &fileName, const QString &artist, const QString &title);

#endif
