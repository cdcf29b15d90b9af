#include "forwardreader.h"
#include "jpeglayout.h"
#include "picturestructure.h"

#include <QByteArray>
#include <QIODevice>
#include <QVector>
#include <QtEndian>

#include <cmath>

namespace {

using namespace JpegLayout;

// A JPEG's coefficients are 2 bytes each, 64 to a block.
constexpr qint64 blockBytes = 2 * 64;

// What the decoder spends on a block of a scan, and on each block of a unit
// it starts anew after a restart, in nanoseconds, as measured here
// (libjpeg-turbo 2.1, scans without data over frames of 2000 x 2000 and
// 4000 x 4000, on a loaded machine), with a little room. Huffman coding:
// 4 to 10 a block; with a restart after every unit 12 to 22 in progressive
// scans, and 270 to 390 in sequential ones, each unit after a restart then
// decoded in full from no data. Arithmetic coding: 8 to 68 a block, the
// most in DC scans and sequential ones; with a restart after every unit 22
// to 114, its statistics set anew each time.
struct BlockCost
{
    qint64 block;
    qint64 restarted;
};
constexpr BlockCost huffmanSequentialCost{10, 400};
constexpr BlockCost huffmanProgressiveCost{10, 15};
constexpr BlockCost arithmeticCost{70, 70};

bool isFrame(int code)
{
    // Every start of frame but the Huffman and arithmetic tables and the
    // reserved extension.
    return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

bool isProgressive(int code)
{
    return code == 0xC2 || code == 0xC6 || code == 0xCA || code == 0xCE;
}

bool isArithmetic(int code)
{
    return code >= 0xC9;
}

// The segments the decoder keeps whole: the comments as the picture's text,
// EXIF for its orientation and the ICC profile.
bool isKept(int code)
{
    return code == comment || code == exifSegment || code == iccSegment;
}

int bigEndian16(const QByteArray &bytes, int at)
{
    return qFromBigEndian<quint16>(bytes.constData() + at);
}

// The next marker's code, after the stray bytes, fill bytes and stuffed
// zeros the decoder passes over; in a scan's data a restart marker is data
// too. -1 at the end. Byte by byte in the buffer: a scan's data is most of
// a file.
int nextMarker(ForwardReader &in, bool inScan)
{
    bool afterFF = false;
    int available = 0;
    while (const char *bytes = in.peek(&available)) {
        for (int n = 0; n < available; ++n) {
            const int code = quint8(bytes[n]);
            if (code == 0xFF) {
                afterFF = true;
            } else if (afterFF && code != 0 && !(inScan && isRestart(code))) {
                in.advance(n + 1);
                return code;
            } else {
                afterFF = false;
            }
        }
        in.advance(available);
    }
    return -1;
}

// As the decoder reads a JFIF header: only one long enough to hold the
// densities, and every one of them again, up to the end of the image.
void readJfif(const QByteArray &data, PictureStructure *found)
{
    if (data.size() < jfifHeader || !data.startsWith(jfifName))
        return;
    const int unit = quint8(data.at(jfifUnitAt));
    found->dotsPerMetreX = PictureStructures::jfifDotsPerMetre(unit, bigEndian16(data, jfifDensityAt));
    found->dotsPerMetreY = PictureStructures::jfifDotsPerMetre(unit, bigEndian16(data, jfifDensityAt + 2));
}

// The frame as the decoder lays out its coefficients: each component in
// whole blocks, padded to its sampling factors.
class Frame
{
public:
    Frame(int code, const QByteArray &data)
        : progressive(isProgressive(code))
        , cost(isArithmetic(code) ? arithmeticCost : progressive ? huffmanProgressiveCost : huffmanSequentialCost)
    {
        if (data.size() < 6)
            return;
        const double height = bigEndian16(data, 1);
        const double width = bigEndian16(data, 3);
        const int count = quint8(data.at(5));
        int largestH = 1;
        int largestV = 1;
        for (int n = 0; n < count && 6 + 3 * n + 2 < data.size(); ++n) {
            const int factors = quint8(data.at(6 + 3 * n + 1));
            components.append({quint8(data.at(6 + 3 * n)), qBound(1, factors >> 4, 4), qBound(1, factors & 15, 4), 0});
            largestH = qMax(largestH, components.last().h);
            largestV = qMax(largestV, components.last().v);
        }
        for (Component &component : components) {
            const auto blocks = [](double samples, int factor, int largest) {
                const double inBlocks = std::ceil(samples * factor / (largest * 8.0));
                return std::ceil(inBlocks / factor) * factor;
            };
            component.blocks = qint64(blocks(width, component.h, largestH) * blocks(height, component.v, largestV));
        }
    }

    // The nanoseconds a scan of the components takes the decoder: every
    // block it goes through, and the blocks of every unit between restarts
    // that it decodes anew. A scan of one component goes through it block
    // by block; one of several, unit by unit of each one's sampling factors.
    qint64 scanNanoseconds(const QByteArray &scan, int restartInterval) const
    {
        qint64 blocks = 0;
        qint64 units = 0;
        qint64 unitBlocks = 0;
        const int count = scan.isEmpty() ? 0 : quint8(scan.at(0));
        for (int n = 0; n < count && 1 + 2 * n < scan.size(); ++n) {
            for (const Component &component : components) {
                if (component.id == quint8(scan.at(1 + 2 * n))) {
                    blocks += component.blocks;
                    units = component.blocks / (component.h * component.v);
                    unitBlocks += component.h * component.v;
                }
            }
        }
        if (count == 1) {
            units = blocks;
            unitBlocks = 1;
        }
        const qint64 restarts = restartInterval > 0 ? (units + restartInterval - 1) / restartInterval : 0;
        return blocks * cost.block + qMin(blocks, restarts * unitBlocks) * cost.restarted;
    }

    // A picture read in several scans, progressive or one component at a
    // time, has all its coefficients held until the last.
    qint64 coefficientBytes(const QByteArray &firstScan) const
    {
        const int scanned = firstScan.isEmpty() ? 0 : quint8(firstScan.at(0));
        if (!progressive && scanned >= components.size())
            return 0;
        qint64 blocks = 0;
        for (const Component &component : components)
            blocks += component.blocks;
        return blocks * blockBytes;
    }

private:
    struct Component
    {
        int id;
        int h;
        int v;
        qint64 blocks;
    };

    bool progressive;
    BlockCost cost;
    QVector<Component> components;
};

} // namespace

std::optional<int> PictureStructures::jfifDotsPerMetre(int unit, int density)
{
    if (density <= 0 || (unit != jfifPerInch && unit != jfifPerCentimetre))
        return std::nullopt;
    return unit == jfifPerCentimetre ? 100 * density : int(std::lround(density * 10000.0 / 254));
}

// Walks the markers up to the end of the image, through the data of every
// scan, as the decoder does: it takes densities from anywhere before the
// end. Before the first scan every segment must be whole; after it, the
// decoder makes do with what there is.
PictureStructure PictureStructures::jpeg(QIODevice &device)
{
    if (!device.seek(0))
        return {};
    ForwardReader in(device);
    if (in.next() != 0xFF || in.next() != startOfImage)
        return {};
    PictureStructure found;
    bool scanned = false;
    bool inScan = false;
    std::optional<Frame> frame;
    qint64 scanNanoseconds = 0;
    int interval = 0;
    qint64 keptBytes = 0;
    qint64 commentBytes = 0;
    for (int markers = 0;; ++markers) {
        const int code = nextMarker(in, inScan);
        if (code < 0 || code == endOfImage) {
            found.sound = scanned;
            return found;
        }
        inScan = false;
        if (code == startOfImage || markers == mostJpegMarkers)
            return {};
        if (standsAlone(code))
            continue;

        const QByteArray lengthBytes = in.take(2);
        const int length = lengthBytes.size() == 2 ? bigEndian16(lengthBytes, 0) : -1;
        // After the first scan the decoder takes an end in a segment as the
        // end of the image, and a short length as no data.
        if (length < 0 || length - 2 > in.remaining()) {
            found.sound = scanned;
            return found;
        }
        if (length < 2) {
            if (!scanned)
                return {};
            continue;
        }
        const int data = length - 2;
        if (isKept(code)) {
            keptBytes += data;
            commentBytes += code == comment ? data : 0;
            if (keptBytes > largestKeptJpegBytes || commentBytes > largestTextBytes)
                return {};
        }
        if (code == jfifSegment) {
            readJfif(in.take(qMin(data, jfifHeader)), &found);
            in.skip(data - qMin(data, jfifHeader));
        } else if (code == startOfScan || (isFrame(code) && !frame)) {
            const QByteArray segment = in.take(data);
            if (code != startOfScan) {
                frame.emplace(code, segment);
                continue;
            }
            if (frame && !scanned)
                found.decoderBytes = frame->coefficientBytes(segment);
            scanNanoseconds += frame ? frame->scanNanoseconds(segment, interval) : 0;
            if (scanNanoseconds > mostJpegScanNanoseconds)
                return {};
        } else if (code == restartInterval && data == 2) {
            interval = bigEndian16(in.take(2), 0);
        } else {
            in.skip(data);
        }
        if (code == startOfScan)
            scanned = inScan = true;
    }
}
