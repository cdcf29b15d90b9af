#ifndef BYTESREAD_H
#define BYTESREAD_H

#include <QByteArray>
#include <QFile>

// The bytes the process reads from files (and pipes and the rest) while the
// watch runs, as the kernel counts them: what a reader's work costs, which a
// busy machine does not change as it changes the time the work takes. -1
// when the kernel does not tell.
class BytesRead
{
public:
    BytesRead()
        : start(soFar())
    {
    }

    qint64 count() const
    {
        const qint64 now = soFar();
        return start < 0 || now < 0 ? -1 : now - start;
    }

private:
    static qint64 soFar()
    {
        QFile io(QStringLiteral("/proc/self/io"));
        if (!io.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : io.readAll().split('\n')) {
            if (line.startsWith("rchar:"))
                return line.mid(6).trimmed().toLongLong();
        }
        return -1;
    }

    const qint64 start;
};

#endif
