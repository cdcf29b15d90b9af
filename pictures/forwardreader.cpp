/*
 * Implements the out-of-line half of the buffered forward reader: refilling the buffer from the
 * device in 64 KiB blocks, copying reads that span several blocks, and skips that leave the buffer
 * by seeking. Each path keeps bufferStart plus at equal to the device offset of the next byte.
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
    // Folds the consumed bytes into bufferStart before the buffer is replaced, so position() is
    // the same after a refill.
    bufferStart += at;
    at = 0;
    buffer = device.read(blockSize);
    return !buffer.isEmpty();
}

QByteArray ForwardReader::take(qint64 count)
{
    // A negative count gives an empty array, and a count past the end gives what remains;
    // truncation covers a device that delivers fewer bytes.
    QByteArray taken(int(qBound<qint64>(0, count, remaining())), Qt::Uninitialized);
    taken.truncate(readAcross(taken.data(), taken.size()));
    return taken;
}

int ForwardReader::readAcross(char *into, int count)
{
    int done = 0;
    while (done < count && (at < buffer.size() || refill())) {
        const int part = qMin(count - done, buffer.size() - at);
        std::memcpy(into + done, buffer.constData() + at, size_t(part));
        at += part;
        done += part;
    }
    return done;
}

bool ForwardReader::skipAcross(qint64 count)
{
    const qint64 target = position() + count;
    if (count < 0 || target > size || !device.seek(target))
        return false;
    // The buffer is dropped after a seek, so the next access refills from the target.
    bufferStart = target;
    at = 0;
    buffer.clear();
    return true;
}
