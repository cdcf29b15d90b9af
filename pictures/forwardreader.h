#ifndef FORWARDREADER_H
#define FORWARDREADER_H

#include <QByteArray>
#include <QtGlobal>

#include <cstring>

class QIODevice;

// Reads a device forward through one buffer, from where it stands, so that
// walking the structure of a file costs about what reading it costs: no
// seek and no read for every small part, and no call for most of them.
class ForwardReader
{
public:
    explicit ForwardReader(QIODevice &device);
    ForwardReader(const ForwardReader &) = delete;
    ForwardReader &operator=(const ForwardReader &) = delete;

    qint64 position() const { return bufferStart + at; }
    qint64 remaining() const { return size - position(); }

    // The next byte; -1 at the end.
    int next()
    {
        if (at == buffer.size() && !refill())
            return -1;
        return quint8(buffer.at(at++));
    }
    // The next count bytes; fewer only at the end.
    QByteArray take(qint64 count);
    // The next count bytes into the array; false, with fewer, at the end.
    bool read(char *into, int count)
    {
        if (count > buffer.size() - at)
            return readAcross(into, count) == count;
        std::memcpy(into, buffer.constData() + at, size_t(count));
        at += count;
        return true;
    }
    // Passes over count bytes; false when the end comes first.
    bool skip(qint64 count)
    {
        if (count < 0 || count > buffer.size() - at)
            return skipAcross(count);
        at += int(count);
        return true;
    }
    // The bytes buffered from the position on, for a walk that looks at
    // every byte; none only at the end. advance() takes those looked at.
    const char *peek(int *available)
    {
        if (at == buffer.size() && !refill())
            return nullptr;
        *available = buffer.size() - at;
        return buffer.constData() + at;
    }
    void advance(int count) { at += count; }

private:
    bool refill();
    // As many of the count bytes as there are.
    int readAcross(char *into, int count);
    bool skipAcross(qint64 count);

    QIODevice &device;
    QByteArray buffer;
    int at = 0;
    qint64 bufferStart = 0;
    qint64 size = 0;
};

#endif
