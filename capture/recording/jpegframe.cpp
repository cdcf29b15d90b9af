/*
 * Finds a Motion-JPEG picture's layout by walking its markers without decoding it. Walk checks the
 * start of image and reads each segment by its length. It checks the frame header, Huffman and
 * quantisation tables and scan headers against each other, then skips the coded data to the end of
 * image. Its fields gather what earlier segments defined (components, table ids), so that each
 * scan can be checked against them. jpegFrameLayout returns the result, whose completeLength sizes
 * the buffer that copyCompleteJpeg fills, putting the four standard tables before the first scan
 * marker when the picture has none.
 */
#include "jpegframe.h"

#include "jpeglayout.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

using JpegLayout::endOfImage;
using JpegLayout::isRestart;
using JpegLayout::restartInterval;
using JpegLayout::startOfImage;
using JpegLayout::startOfScan;
using JpegLayout::temporary;

constexpr unsigned char huffmanTable = 0xC4;
constexpr unsigned char quantisationTable = 0xDB;

// The Huffman-coded frames a decoder of 8-bit pictures takes; lossless,
// hierarchical and arithmetic-coded ones are not a camera's.
bool isHuffmanFrame(unsigned char code)
{
    return code == 0xC0 || code == 0xC1 || code == 0xC2;
}

// Codes 0xC3 to 0xCF are refused as frames, except the Huffman table marker and 0xC8 and 0xCC,
// which layout skips by their length like any other segment.
bool isOtherFrame(unsigned char code)
{
    return code >= 0xC3 && code <= 0xCF && code != huffmanTable && code != 0xC8 && code != 0xCC;
}

// One Huffman table of the standard's Annex K as its own segment: the
// count of codes of each length from 1 to 16 bits, then the symbols.
template <size_t Symbols>
struct StandardTable
{
    // The high nibble is the table class (0 DC, 1 AC) and the low nibble its id, as
    // readHuffmanTables splits it.
    unsigned char classAndId;
    // Their sum must equal Symbols, since a reader takes that many symbols after them.
    std::array<unsigned char, 16> counts;
    std::array<unsigned char, Symbols> symbols;
};

// Table K.3: luminance DC differences.
constexpr StandardTable<12> luminanceDc{
    0x00, {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}};
// Table K.4: chrominance DC differences.
constexpr StandardTable<12> chrominanceDc{
    0x01, {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}};
// Table K.5: luminance AC coefficients.
constexpr StandardTable<162> luminanceAc{
    0x10,
    {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7D},
    {0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61,
     0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xA1, 0x08, 0x23, 0x42, 0xB1, 0xC1, 0x15, 0x52,
     0xD1, 0xF0, 0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0A, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x25,
     0x26, 0x27, 0x28, 0x29, 0x2A, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x43, 0x44, 0x45,
     0x46, 0x47, 0x48, 0x49, 0x4A, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x63, 0x64,
     0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x83,
     0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99,
     0x9A, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6,
     0xB7, 0xB8, 0xB9, 0xBA, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xD2, 0xD3,
     0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8,
     0xE9, 0xEA, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA}};
// Table K.6: chrominance AC coefficients.
constexpr StandardTable<162> chrominanceAc{
    0x11,
    {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77},
    {0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61,
     0x71, 0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xA1, 0xB1, 0xC1, 0x09, 0x23, 0x33,
     0x52, 0xF0, 0x15, 0x62, 0x72, 0xD1, 0x0A, 0x16, 0x24, 0x34, 0xE1, 0x25, 0xF1, 0x17, 0x18,
     0x19, 0x1A, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x43, 0x44,
     0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x63,
     0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A,
     0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97,
     0x98, 0x99, 0x9A, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xB2, 0xB3, 0xB4,
     0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA,
     0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7,
     0xE8, 0xE9, 0xEA, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA}};

// Marker, length, class and id, counts, symbols.
template <size_t Symbols>
constexpr size_t segmentLength(const StandardTable<Symbols> &)
{
    // For example, 12 symbols give 33 bytes and 162 give 183.
    return 2 + 2 + 1 + 16 + Symbols;
}

// 33 + 183 + 33 + 183 = 432 bytes added to a picture that has no tables of its own.
constexpr size_t standardTablesLength = segmentLength(luminanceDc) + segmentLength(luminanceAc)
                                        + segmentLength(chrominanceDc)
                                        + segmentLength(chrominanceAc);

template <size_t Symbols>
unsigned char *writeSegment(const StandardTable<Symbols> &table, unsigned char *out)
{
    // The length field counts itself and the payload but not the two marker bytes: 31 for a
    // 12-symbol table.
    const size_t length = segmentLength(table) - 2;
    *out++ = 0xFF;
    *out++ = huffmanTable;
    *out++ = static_cast<unsigned char>(length >> 8);
    *out++ = static_cast<unsigned char>(length & 0xFF);
    *out++ = table.classAndId;
    out = std::copy(table.counts.begin(), table.counts.end(), out);
    // Returns the byte after the segment, so that the caller can chain the next write.
    return std::copy(table.symbols.begin(), table.symbols.end(), out);
}

// Walks one picture's bytes; each step checks what it reads lies within them.
class Walk
{
public:
    // Keeps only a pointer, so the bytes must outlive the walk.
    Walk(const unsigned char *bytes, size_t count)
        : bytes(bytes), count(count)
    {
    }

    // Returns a default layout, whose empty size marks it not whole, at the first fault; otherwise
    // the layout once an end of image follows a scan.
    JpegFrameLayout layout()
    {
        // Four bytes is the least that can hold a start and an end of image marker.
        if (count < 4 || bytes[0] != 0xFF || bytes[1] != startOfImage)
            return {};
        at = 2;
        for (;;) {
            const size_t markerAt = at;
            // Before any scan, a marker must follow the previous segment directly; after one, the
            // coded data is searched for the next marker.
            const int code = scanned ? markerAfterScan() : markerBetweenSegments();
            if (code < 0)
                return {};
            if (code == endOfImage) {
                if (!scanned)
                    return {};
                // at sits just past the end-of-image marker, so any trailing bytes are left out of
                // length.
                found.length = at;
                return found;
            }
            // Taken as a marker alone, with no length to read or skip.
            if (code == temporary)
                continue;
            // A second start of image, a restart outside coded data or a refused frame type makes
            // the picture not whole.
            if (code == startOfImage || isRestart(code) || isOtherFrame(code))
                return {};
            if (at + 2 > count)
                return {};
            // Big-endian, and it counts its own two bytes, so at + length lands on the next
            // marker.
            const size_t length = qFromBigEndian<quint16>(bytes + at);
            if (length < 2 || length > count - at)
                return {};
            const unsigned char *segment = bytes + at + 2;
            const size_t data = length - 2;
            // at moves past the segment here; the readers below look only at segment and data.
            at += length;
            bool sound = true;
            // A segment of any other code is skipped by its length alone.
            if (isHuffmanFrame(code))
                sound = readFrame(segment, data, code);
            else if (code == huffmanTable)
                sound = readHuffmanTables(segment, data);
            else if (code == quantisationTable)
                sound = readQuantisationTables(segment, data);
            else if (code == restartInterval)
                sound = data == 2;
            else if (code == startOfScan)
                sound = readScan(segment, data, markerAt);
            if (!sound)
                return {};
        }
    }

private:
    // Before the first scan: fill bytes, then a marker.
    int markerBetweenSegments()
    {
        // The previous segment must end exactly at a marker; any other byte there ends the walk.
        if (at >= count || bytes[at] != 0xFF)
            return -1;
        // A run of 0xFF bytes may come before the code.
        while (at < count && bytes[at] == 0xFF)
            ++at;
        // Returns the code and leaves at on the length field; -1 when the bytes run out.
        return at < count ? bytes[at++] : -1;
    }

    // Through a scan's coded data: its stuffed zeros and restart markers
    // are data.
    int markerAfterScan()
    {
        // Coded data that runs to the end without another marker gives -1.
        while (at < count) {
            const void *ff = std::memchr(bytes + at, 0xFF, count - at);
            if (!ff)
                return -1;
            // at moves to the byte after the 0xFF found.
            at = size_t(static_cast<const unsigned char *>(ff) - bytes) + 1;
            while (at < count && bytes[at] == 0xFF)
                ++at;
            if (at >= count)
                return -1;
            const unsigned char code = bytes[at++];
            // Any other code ends the scan's data; layout treats it like a marker between
            // segments, so a further scan is read through its header there.
            if (code != 0 && !isRestart(code))
                return code;
        }
        return -1;
    }

    bool readFrame(const unsigned char *segment, size_t data, int segmentCode)
    {
        // Only one frame header is taken, and only 8-bit precision; data < 6 guards the fixed
        // fields read next.
        if (frameSeen || data < 6 || segment[0] != 8)
            return false;
        const int height = qFromBigEndian<quint16>(segment + 1);
        const int width = qFromBigEndian<quint16>(segment + 3);
        components = segment[5];
        // Each component takes three bytes, so three components need data of exactly 15.
        if (width == 0 || height == 0 || (components != 1 && components != 3)
            || data != 6 + 3 * size_t(components))
            return false;
        for (int n = 0; n < components; ++n) {
            const unsigned char *component = segment + 6 + 3 * n;
            // The sampling factors are the high and low nibbles, each 1 to 4; the quantisation
            // selector is 0 to 3.
            const int horizontal = component[1] >> 4;
            const int vertical = component[1] & 15;
            if (horizontal < 1 || horizontal > 4 || vertical < 1 || vertical > 4 || component[2] > 3)
                return false;
            // Indexed by the component's place in the header, for readScan to find by id.
            ids[n] = component[0];
            quantisers[n] = component[2];
        }
        frameSeen = true;
        // Only this flag changes which tables readScan asks each scan for.
        progressive = segmentCode == 0xC2;
        size = cv::Size(width, height);
        return true;
    }

    bool readHuffmanTables(const unsigned char *segment, size_t data)
    {
        // Set even if the segment then proves bad; that ends the walk anyway.
        found.huffmanTables = true;
        size_t n = 0;
        while (n < data) {
            // Each table has a class-and-id byte and 16 counts before its symbols.
            if (data - n < 17)
                return false;
            const int tableClass = segment[n] >> 4;
            const int id = segment[n] & 15;
            if (tableClass > 1 || id > 3)
                return false;
            size_t symbols = 0;
            for (int length = 0; length < 16; ++length)
                symbols += segment[n + 1 + length];
            // The symbols are as many as the counts sum to, at most 256, and must lie within the
            // segment; counts summing to 12 make a table of 29 bytes.
            if (symbols > 256 || data - n - 17 < symbols)
                return false;
            // Bit id is set for each table defined in that class; a later table of the same id
            // just sets it again.
            huffman[tableClass] |= 1 << id;
            n += 17 + symbols;
        }
        return true;
    }

    bool readQuantisationTables(const unsigned char *segment, size_t data)
    {
        size_t n = 0;
        while (n < data) {
            const int precision = segment[n] >> 4;
            const int id = segment[n] & 15;
            // Precision 0 is 8-bit values (64 bytes), 1 is 16-bit (128 bytes).
            const size_t values = precision == 0 ? 64 : 128;
            // n < data keeps data - n - 1 from wrapping below zero.
            if (precision > 1 || id > 3 || data - n - 1 < values)
                return false;
            // Bit id marks a defined table, matched against each component's selector in readScan.
            quantisation |= 1 << id;
            n += 1 + values;
        }
        return true;
    }

    bool readScan(const unsigned char *segment, size_t data, size_t markerAt)
    {
        // A scan names components of the frame header, so that header must come first.
        if (!frameSeen || data < 1)
            return false;
        const int scanComponents = segment[0];
        // A count byte, two bytes per component and three spectral bytes: 10 for three components.
        if (scanComponents < 1 || scanComponents > components || data != 4 + 2 * size_t(scanComponents))
            return false;
        // The standard tables stand for a picture that has none, and only
        // for the two of each class they are.
        const int dcTables = found.huffmanTables ? huffman[0] : 0x3;
        const int acTables = found.huffmanTables ? huffman[1] : 0x3;
        // A progressive picture's scan codes its DC or its AC coefficients,
        // and a DC scan that refines codes none.
        const unsigned char *spectral = segment + 1 + 2 * scanComponents;
        // In a progressive picture, a scan with start 0 and a high approximation of 0 is a first
        // DC pass; a start above 0 is an AC pass, which asks for AC tables only.
        const bool codesDc = !progressive || (spectral[0] == 0 && (spectral[2] >> 4) == 0);
        const bool codesAc = !progressive || spectral[0] > 0;
        for (int n = 0; n < scanComponents; ++n) {
            const unsigned char id = segment[1 + 2 * n];
            // An id absent from the frame header, or one whose quantisation table is undefined,
            // fails the scan.
            int component = 0;
            while (component < components && ids[component] != id)
                ++component;
            if (component == components || !(quantisation >> quantisers[component] & 1))
                return false;
            // The high nibble selects the DC table and the low nibble the AC table.
            const int dc = segment[2 + 2 * n] >> 4;
            const int ac = segment[2 + 2 * n] & 15;
            if ((codesDc && !(dcTables >> dc & 1)) || (codesAc && !(acTables >> ac & 1)))
                return false;
        }
        // Only the first scan sets firstScan, where copyCompleteJpeg puts the standard tables, and
        // the size reported.
        if (!scanned) {
            found.firstScan = markerAt;
            found.size = size;
        }
        scanned = true;
        return true;
    }

    const unsigned char *const bytes;
    const size_t count;
    size_t at = 0;
    // Filled as segments are read, and returned only when the walk succeeds.
    JpegFrameLayout found;
    // Switches the marker search to skipping coded data.
    bool scanned = false;
    bool frameSeen = false;
    bool progressive = false;
    cv::Size size;
    int components = 0;
    std::array<unsigned char, 3> ids{};
    std::array<unsigned char, 3> quantisers{};
    // A bit set of the quantisation table ids defined so far.
    int quantisation = 0;
    // One bit set per class (0 DC, 1 AC) of the Huffman table ids defined so far.
    std::array<int, 2> huffman{};
};

} // namespace

size_t JpegFrameLayout::completeLength() const
{
    // For example, a 5000-byte picture without tables needs 5432.
    return huffmanTables ? length : length + standardTablesLength;
}

JpegFrameLayout jpegFrameLayout(const unsigned char *bytes, size_t count)
{
    // A null pointer yields a layout that is not whole.
    if (!bytes)
        return {};
    return Walk(bytes, count).layout();
}

void copyCompleteJpeg(const unsigned char *bytes, const JpegFrameLayout &layout, unsigned char *out)
{
    // out must hold completeLength() bytes, and the layout must come from these same bytes.
    if (layout.huffmanTables) {
        std::memcpy(out, bytes, layout.length);
        return;
    }
    // Everything before the first scan marker goes first, then the tables, then the rest through
    // the end of image.
    std::memcpy(out, bytes, layout.firstScan);
    out += layout.firstScan;
    // In the order a JPEG encoder writes them.
    out = writeSegment(luminanceDc, out);
    out = writeSegment(luminanceAc, out);
    out = writeSegment(chrominanceDc, out);
    out = writeSegment(chrominanceAc, out);
    // Bytes past length are not copied.
    std::memcpy(out, bytes + layout.firstScan, layout.length - layout.firstScan);
}
