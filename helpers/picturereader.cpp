#include "picturereader.h"

#include "magnification.h"

#include <QFileInfo>

#include <limits>

namespace {

const QByteArray jpegStart("\xFF\xD8", 2);
const QByteArray pngSignature("\x89PNG\r\n\x1A\n", 8);

constexpr quint8 startOfImage = 0xD8;
constexpr quint8 endOfImage = 0xD9;
constexpr quint8 startOfScan = 0xDA;
constexpr quint8 jfifSegment = 0xE0;
constexpr quint8 temporary = 0x01;
constexpr quint8 firstRestart = 0xD0;
constexpr quint8 lastRestart = 0xD7;
constexpr quint32 largestPngChunk = 0x7FFFFFFF;
constexpr qint64 scanBlock = 64 * 1024;

quint32 bigEndian(const QByteArray &bytes, int at, int count)
{
    quint32 value = 0;
    for (int n = 0; n < count; ++n)
        value = (value << 8) | quint8(bytes.at(at + n));
    return value;
}

QByteArray readAt(QIODevice &device, qint64 at, qint64 count)
{
    return device.seek(at) ? device.read(count) : QByteArray();
}

// The position of the next marker's code: after the next 0xFF and the fill
// bytes that may follow it; -1 at the end of the file. Stray bytes before it
// are passed over, as a JPEG decoder passes them over.
qint64 nextMarkerCode(QIODevice &device, qint64 from)
{
    if (!device.seek(from))
        return -1;
    bool afterFF = false;
    for (QByteArray block = device.read(scanBlock); !block.isEmpty(); block = device.read(scanBlock)) {
        for (int n = 0; n < block.size(); ++n) {
            if (quint8(block.at(n)) == 0xFF)
                afterFF = true;
            else if (afterFF)
                return from + n;
        }
        from += block.size();
    }
    return -1;
}

// Whether a JFIF segment (from its length on) gives a density that Qt's
// reader takes: long enough for the decoder to read it as JFIF at all, per
// inch or per centimetre, and not zero.
bool jfifGivesDensity(const QByteArray &segment)
{
    if (segment.size() < 16 || !segment.mid(2).startsWith(QByteArray("JFIF\0", 5)))
        return false;
    const quint8 unit = quint8(segment.at(9));
    return (unit == 1 || unit == 2) && bigEndian(segment, 10, 2) > 0;
}

// Every segment up to the start of the scan lies within the file; the
// decoder would otherwise allocate and wait for what a length promises.
bool jpegSegmentsFit(QIODevice &device, bool *storesResolution)
{
    const qint64 end = device.size();
    qint64 at = jpegStart.size();
    for (;;) {
        at = nextMarkerCode(device, at);
        if (at < 0)
            return false;
        const quint8 code = quint8(readAt(device, at, 1).at(0));
        if (code == startOfImage || code == endOfImage)
            return false;
        // A stuffed zero, or a marker that carries no length.
        if (code == 0 || code == temporary || (code >= firstRestart && code <= lastRestart)) {
            ++at;
            continue;
        }
        const QByteArray length = readAt(device, at + 1, 2);
        if (length.size() < 2)
            return false;
        const qint64 segmentLength = bigEndian(length, 0, 2);
        if (segmentLength < 2 || at + 1 + segmentLength > end)
            return false;
        if (code == startOfScan)
            return true;
        if (code == jfifSegment)
            *storesResolution = jfifGivesDensity(readAt(device, at + 1, qMin<qint64>(segmentLength, 16)));
        at += 1 + segmentLength;
    }
}

// Every chunk (length, type, data, check) up to the image data lies within
// the file, and none claims more than a PNG chunk may hold.
bool pngChunksFit(QIODevice &device, bool *storesResolution)
{
    const qint64 end = device.size();
    qint64 at = pngSignature.size();
    for (;;) {
        const QByteArray head = readAt(device, at, 8);
        if (head.size() < 8)
            return false;
        const quint32 length = bigEndian(head, 0, 4);
        if (length > largestPngChunk || at + 12 + qint64(length) > end)
            return false;
        const QByteArray type = head.mid(4);
        if (type == "IDAT" || type == "IEND")
            return true;
        // Qt takes pixels per metre (unit 1) only.
        if (type == "pHYs" && length == 9) {
            const QByteArray data = readAt(device, at + 8, 9);
            *storesResolution = data.size() == 9 && quint8(data.at(8)) == 1 && bigEndian(data, 0, 4) > 0
                                && bigEndian(data, 0, 4) <= quint32(std::numeric_limits<int>::max());
        }
        at += 12 + qint64(length);
    }
}

// Other formats are taken to store their resolution, as the program's own
// BMP and TIFF files do.
bool structureFits(QIODevice &device, bool *storesResolution)
{
    const QByteArray start = device.peek(pngSignature.size());
    *storesResolution = !start.startsWith(jpegStart) && start != pngSignature;
    if (start.startsWith(jpegStart))
        return jpegSegmentsFit(device, storesResolution);
    if (start == pngSignature)
        return pngChunksFit(device, storesResolution);
    return true;
}

} // namespace

PictureReader::PictureReader(const QString &path)
    : file(path)
{
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)
        || !structureFits(file, &storesResolution) || !file.seek(0))
        return;
    reader.setDevice(&file);
    reader.setAutoTransform(false);
    if (!reader.canRead())
        return;
    detectedFormat = reader.format();
    declaredSize = reader.size();
    readable = !declaredSize.isValid() || isWithinBounds(declaredSize);
}

QImage PictureReader::read()
{
    QImage image = readable ? reader.read() : QImage();
    // Qt would give it the screen's resolution, and so another magnification
    // on every screen.
    if (!image.isNull() && !storesResolution) {
        image.setDotsPerMeterX(standardDotsPerMetre);
        image.setDotsPerMeterY(standardDotsPerMetre);
    }
    return image;
}

QImage PictureReader::readScaledToWidth(int width)
{
    if (readable && !declaredSize.isEmpty() && reader.supportsOption(QImageIOHandler::ScaledSize)) {
        // The height QImage::scaledToWidth gives in its fast transformation.
        const qreal factor = qreal(width) / declaredSize.width();
        const QSize scaled(width, qRound(factor * declaredSize.height()));
        if (!scaled.isEmpty()) {
            reader.setScaledSize(scaled);
            return reader.read();
        }
    }
    const QImage whole = read();
    return whole.isNull() ? whole : whole.scaledToWidth(width, Qt::FastTransformation);
}

bool PictureReader::isWithinBounds(QSize size)
{
    return size.width() > 0 && size.height() > 0 && size.width() <= largestSide
           && size.height() <= largestSide
           && qint64(size.width()) * size.height() * 4 < largestDecodedBytes;
}
