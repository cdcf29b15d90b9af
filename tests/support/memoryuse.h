#ifndef MEMORYUSE_H
#define MEMORYUSE_H

#include <QFile>
#include <unistd.h>

#include <cstddef>

#ifdef __SANITIZE_ADDRESS__
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

// The memory the process holds: its resident memory; in the sanitizer build,
// whose allocator keeps freed memory resident for a while, the bytes of its
// live allocations instead. -1 when it cannot be read.
inline qint64 memoryInUse()
{
#ifdef __SANITIZE_ADDRESS__
    return static_cast<qint64>(__sanitizer_get_current_allocated_bytes());
#else
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    if (fields.size() < 2)
        return -1;
    return fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE);
#endif
}

#endif
