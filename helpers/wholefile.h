#ifndef WHOLEFILE_H
#define WHOLEFILE_H

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QString>

// All the bytes, or false with the device's reason. A full disk takes part
// of a write without a word and fails the next one with why, so the device
// is best unbuffered: a buffered one fails its flush without a reason.
inline bool writeAll(QIODevice &device, const QByteArray &bytes)
{
    for (qint64 written = 0; written < bytes.size();) {
        const qint64 part = device.write(bytes.constData() + written, bytes.size() - written);
        if (part <= 0)
            return false;
        written += part;
    }
    return true;
}

// Replaces the file with the bytes whole or not at all: aside first, then
// moved into place, so that a failed write (a full disk) leaves the old file
// as it was. On failure, error (when given) says why.
inline bool replaceFileWhole(const QString &path, const QByteArray &bytes, QString *error = nullptr)
{
    QSaveFile file(path);
    // Flushed first: a commit does not see a failure of its own last flush.
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && writeAll(file, bytes) && file.flush()
        && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

// Copies the file whole or not at all, aside first as replaceFileWhole
// writes, so that a failed copy (a full disk, an unreadable source) leaves
// the target as it was. The source must be a regular file: opening a named
// pipe would wait for a writer for ever. On failure, error (when given)
// says why.
inline bool copyFileWhole(const QString &source, const QString &target, QString *error = nullptr)
{
    constexpr qint64 blockSize = 1024 * 1024;
    QFile in(source);
    QSaveFile out(target);
    const auto fail = [error](const QFileDevice &file) {
        if (error)
            *error = file.errorString();
        return false;
    };
    if (!in.open(QIODevice::ReadOnly))
        return fail(in);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(out);
    for (QByteArray block = in.read(blockSize); !block.isEmpty(); block = in.read(blockSize)) {
        if (!writeAll(out, block))
            return fail(out);
    }
    if (in.error() != QFileDevice::NoError)
        return fail(in);
    // Flushed first: a commit does not see a failure of its own last flush.
    if (!out.flush() || !out.commit())
        return fail(out);
    return true;
}

#endif
