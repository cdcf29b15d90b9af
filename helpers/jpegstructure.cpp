#include "forwardreader.h"
#include "picturestructure.h"

#include <QByteArray>
#include <QIODevice>

namespace {

constexpr int startOfImage = 0xD8;
constexpr int endOfImage = 0xD9;
constexpr int startOfScan = 0xDA;
constexpr int jfifSegment = 0xE0;
constexpr int temporary = 0x01;
constexpr int firstRestart = 0xD0;
constexpr int lastRestart = 0xD7;
// The part of a JFIF segment after its length that the decoder reads as
// the header: "JFIF\0", version, unit and the two densities.
constexpr int jfifHeader = 14;
constexpr int unitAt = 7;

bool isRestart(int code)
{
    return code >= firstRestart && code <= lastRestart;
}

int bigEndian16(const QByteArray &bytes, int at)
{
    return quint8(bytes.at(at)) << 8 | quint8(bytes.at(at + 1));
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
    if (data.size() < jfifHeader || !data.startsWith(QByteArray("JFIF\0", 5)))
        return;
    const int unit = quint8(data.at(unitAt));
    const bool perInchOrCentimetre = unit == 1 || unit == 2;
    found->storesResolutionX = perInchOrCentimetre && bigEndian16(data, unitAt + 1) != 0;
    found->storesResolutionY = perInchOrCentimetre && bigEndian16(data, unitAt + 3) != 0;
}

} // namespace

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
    for (int markers = 0;; ++markers) {
        const int code = nextMarker(in, inScan);
        if (code < 0 || code == endOfImage) {
            found.sound = scanned;
            return found;
        }
        inScan = false;
        if (code == startOfImage || markers == mostJpegMarkers)
            return {};
        if (code == temporary || isRestart(code))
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
        if (code == jfifSegment) {
            readJfif(in.take(qMin(data, jfifHeader)), &found);
            in.skip(data - qMin(data, jfifHeader));
        } else {
            in.skip(data);
        }
        if (code == startOfScan)
            scanned = inScan = true;
    }
}
