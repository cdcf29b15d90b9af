#include "forwardreader.h"

#include <QIODevice>

#include <cstring>

namespace {

constexpr qint64 blockSize = 64 * 1024;

} // namespace

ForwardReader::ForwardReader(QIODevice &device)
    : device(device)
    , bufferStart(device.pos())
    , size(device.size())
{
}

bool ForwardReader::refill()
{
    bufferStart += at;
    at = 0;
    buffer = device.read(blockSize);
    return !buffer.isEmpty();
}

QByteArray ForwardReader::take(qint64 count)
{
    QByteArray taken;
    while (count > 0 && (at < buffer.size() || refill())) {
        const int part = int(qMin<qint64>(count, buffer.size() - at));
        taken.append(buffer.constData() + at, part);
        at += part;
        count -= part;
    }
    return taken;
}

bool ForwardReader::read(char *into, int count)
{
    while (count > 0 && (at < buffer.size() || refill())) {
        const int part = qMin(count, buffer.size() - at);
        std::memcpy(into, buffer.constData() + at, size_t(part));
        at += part;
        into += part;
        count -= part;
    }
    return count == 0;
}

bool ForwardReader::skip(qint64 count)
{
    if (count < 0)
        return false;
    if (count <= buffer.size() - at) {
        at += int(count);
        return true;
    }
    const qint64 target = position() + count;
    if (target > size || !device.seek(target))
        return false;
    bufferStart = target;
    at = 0;
    buffer.clear();
    return true;
}

bool ForwardReader::skipTo(char value)
{
    while (at < buffer.size() || refill()) {
        const char *start = buffer.constData() + at;
        if (const void *found = std::memchr(start, value, size_t(buffer.size() - at))) {
            at += int(static_cast<const char *>(found) - start);
            return true;
        }
        at = buffer.size();
    }
    return false;
}
