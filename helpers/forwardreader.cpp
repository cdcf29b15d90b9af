/*
 * Serves reads from a 64 KiB block of the device, keeping the file position as the block's start
 * plus the bytes used of it; a skip seeks the device instead and drops the block.
 */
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
    // Each caller reaches this only once the block is used up, so at is its whole length and the
    // start moves past it.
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

bool ForwardReader::readAcross(char *into, int count)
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

bool ForwardReader::skipAcross(qint64 count)
{
    // Checked against the size taken at construction.
    const qint64 target = position() + count;
    if (count < 0 || target > size || !device.seek(target))
        return false;
    bufferStart = target;
    at = 0;
    buffer.clear();
    return true;
}
