#ifndef WHOLEFILE_H
#define WHOLEFILE_H

#include <QByteArray>
#include <QSaveFile>
#include <QString>

// Replaces the file with the bytes whole or not at all: aside first, then
// moved into place, so that a failed write (a full disk) leaves the old file
// as it was. On failure, error (when given) says why.
inline bool replaceFileWhole(const QString &path, const QByteArray &bytes, QString *error = nullptr)
{
    QSaveFile file(path);
    // Flushed first: a commit does not see a failure of its own last flush.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush()
        && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

#endif
