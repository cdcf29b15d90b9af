#ifndef FORWARDREADER_H
#define FORWARDREADER_H

#include <QByteArray>
#include <QtGlobal>

class QIODevice;

// Reads a device forward through one buffer, from where it stands, so that
// walking the structure of a file costs about what reading it costs: no
// seek and no read for every small part.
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
    bool read(char *into, int count);
    // Passes over count bytes; false when the end comes first.
    bool skip(qint64 count);
    // Passes over the bytes up to the next one of the value, which is then
    // next; false at the end.
    bool skipTo(char value);

private:
    bool refill();

    QIODevice &device;
    QByteArray buffer;
    int at = 0;
    qint64 bufferStart = 0;
    qint64 size = 0;
};

#endif
