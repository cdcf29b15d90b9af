#ifndef WHOLEFILE_H
#define WHOLEFILE_H

#include <QByteArray>
#include <QSaveFile>
#include <QString>

// Replaces the file with the bytes whole or not at all: aside first, then
// moved into place, so that a failed write (a full disk) leaves the old file
// as it was.
inline bool replaceFileWhole(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Flushed first: a commit does not see a failure of its own last flush.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

#endif
