#ifndef BYTESREAD_H
#define BYTESREAD_H

#include <QByteArray>
#include <QFile>

// The bytes the process reads from files (and pipes and the rest) while the
// watch runs, and the read calls it makes, as the kernel counts them: what a
// reader's work costs, which a busy machine does not change as it changes
// the time the work takes. -1 when the kernel does not tell.
class BytesRead
{
public:
    BytesRead()
        : startBytes(soFar("rchar:"))
        , startCalls(soFar("syscr:"))
    {
    }

    qint64 count() const { return since(startBytes, "rchar:"); }
    qint64 calls() const { return since(startCalls, "syscr:"); }

private:
    static qint64 since(qint64 start, const QByteArray &field)
    {
        const qint64 now = soFar(field);
        return start < 0 || now < 0 ? -1 : now - start;
    }

    static qint64 soFar(const QByteArray &field)
    {
        QFile io(QStringLiteral("/proc/self/io"));
        if (!io.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : io.readAll().split('\n')) {
            if (line.startsWith(field))
                return line.mid(field.size()).trimmed().toLongLong();
        }
        return -1;
    }

    const qint64 startBytes;
    const qint64 startCalls;
};

#endif
