#ifndef MEMORYUSE_H
#define MEMORYUSE_H

#include <QFile>
#include <unistd.h>

#include <cstddef>

#ifdef __SANITIZE_ADDRESS__
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*mallocHook)(const volatile void *, std::size_t), void (*freeHook)(const volatile void *));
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

// The most memory the process held at once while the watch ran, above what
// it held when the watch began: its peak resident memory, which the kernel
// starts counting afresh; in the sanitizer build the peak of its live
// allocations, noted at every allocation. -1 when it cannot be read.
class MemoryPeak
{
public:
    MemoryPeak()
    {
#ifdef __SANITIZE_ADDRESS__
        static const int installed = __sanitizer_install_malloc_and_free_hooks(noteAllocation, noteFree);
        static_cast<void>(installed);
        peakSeen() = memoryInUse();
        watching() = true;
#else
        QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
        resetPeak = clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
#endif
        start = memoryInUse();
    }
    ~MemoryPeak() { stop(); }
    MemoryPeak(const MemoryPeak &) = delete;
    MemoryPeak &operator=(const MemoryPeak &) = delete;

    void stop()
    {
#ifdef __SANITIZE_ADDRESS__
        watching() = false;
#endif
    }

    qint64 above() const
    {
#ifdef __SANITIZE_ADDRESS__
        return start < 0 ? -1 : peakSeen() - start;
#else
        const qint64 peak = resetPeak ? peakResident() : -1;
        return peak < 0 || start < 0 ? -1 : peak - start;
#endif
    }

private:
#ifdef __SANITIZE_ADDRESS__
    static qint64 &peakSeen()
    {
        static qint64 peak = 0;
        return peak;
    }
    static bool &watching()
    {
        static bool on = false;
        return on;
    }
    static void noteAllocation(const volatile void *, std::size_t)
    {
        if (watching())
            peakSeen() = qMax(peakSeen(), static_cast<qint64>(__sanitizer_get_current_allocated_bytes()));
    }
    static void noteFree(const volatile void *) {}
#else
    static qint64 peakResident()
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
        }
        return -1;
    }

    bool resetPeak = false;
#endif
    qint64 start = -1;
};

#endif
