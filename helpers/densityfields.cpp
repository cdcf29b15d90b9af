/*
 * Writes a print resolution, given in dots per metre, into a PNG, BMP or TIFF file's bytes without
 * decoding the picture. It uses a pHYs chunk for PNG, the info header's two density fields for
 * BMP, and the XResolution, YResolution and ResolutionUnit entries for TIFF. Each function takes
 * the file by value and returns the changed copy, or nullopt for a non-positive density or a
 * structure it does not follow. TiffBytes reads and writes numbers in the byte order the TIFF
 * header names, over a reference to the array being changed.
 */
#include "densityfields.h"

#include <QVector>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>

namespace {

quint32 bigEndian32(const QByteArray &bytes, qint64 at)
{
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

QByteArray bigEndianBytes(quint32 value)
{
    QByteArray encoded(4, '\0');
    qToBigEndian(value, encoded.data());
    return encoded;
}

QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    const QByteArray checked = type + data;
    const uLong check = crc32(0, reinterpret_cast<const Bytef *>(checked.constData()), uInt(checked.size()));
    // A chunk is its data's length, the type, the data, then a CRC over type and data: twelve
    // bytes around the data.
    return bigEndianBytes(quint32(data.size())) + checked + bigEndianBytes(quint32(check));
}

// A TIFF's numbers in its own byte order.
class TiffBytes
{
public:
    explicit TiffBytes(QByteArray &bytes)
        : bytes(bytes)
        , littleEndian(bytes.startsWith("II"))
    {
    }

    // Negative arguments are refused first, so an offset read from the file cannot reach outside
    // the array.
    bool has(qint64 at, qint64 count) const { return at >= 0 && count >= 0 && at + count <= bytes.size(); }

    quint32 get(qint64 at, int size) const
    {
        quint32 value = 0;
        // Bytes are shifted in most significant first: the field's last byte for II, its first for
        // MM. E.g. II bytes 2A 00 at size 2 give 0x002A.
        for (int n = 0; n < size; ++n)
            value = value << 8 | quint8(bytes.at(int(at) + (littleEndian ? size - 1 - n : n)));
        return value;
    }

    QByteArray encoded(quint32 value, int size) const
    {
        QByteArray out(size, '\0');
        // Byte n carries bits 8n and up: it goes first in the field for II, last for MM.
        for (int n = 0; n < size; ++n)
            out[littleEndian ? n : size - 1 - n] = char(value >> (8 * n));
        return out;
    }

    void put(qint64 at, quint32 value, int size) { bytes.replace(int(at), size, encoded(value, size)); }

    QByteArray &bytes;
    const bool littleEndian;
};

constexpr int pngSignature = 8;
constexpr int physLength = 9;
constexpr int bmpFileHeader = 14;
constexpr int bmpWindowsHeader = 40;
// The X pixels-per-metre field of the info header; Y follows four bytes later.
constexpr int bmpPixelsPerMetreAt = bmpFileHeader + 24;

constexpr quint16 xResolution = 282;
constexpr quint16 yResolution = 283;
constexpr quint16 resolutionUnit = 296;
constexpr quint16 shortType = 3;
constexpr quint16 rationalType = 5;
constexpr quint16 perCentimetre = 3;
constexpr int entryLength = 12;
// Offsets of 32 bits, and the file may only grow so far.
constexpr qint64 largestTiff = 0xFFFFFFF0;

struct TiffEntry
{
    quint16 tag;
    QByteArray bytes;    // all twelve
};

} // namespace

std::optional<QByteArray> DensityFields::png(QByteArray bytes, int dotsPerMetre)
{
    if (dotsPerMetre <= 0 || !bytes.startsWith(QByteArray("\x89PNG\r\n\x1A\n", pngSignature)))
        return std::nullopt;
    // Unit byte 1 marks both densities as per metre; X and Y get the same value.
    const QByteArray phys = pngChunk("pHYs", bigEndianBytes(quint32(dotsPerMetre))
                                                 + bigEndianBytes(quint32(dotsPerMetre)) + char(1));
    // The decoder takes the first pHYs it finds whole before the image data;
    // one of another length it passes over, so the new one goes before it.
    for (qint64 at = pngSignature; at + 12 <= bytes.size();) {
        const quint32 length = bigEndian32(bytes, at);
        const QByteArray type = bytes.mid(int(at) + 4, 4);
        if (type == "pHYs" || type == "IDAT") {
            if (type == "pHYs" && length == physLength)
                return std::move(bytes.replace(int(at), phys.size(), phys));
            return std::move(bytes.insert(int(at), phys));
        }
        // A length larger than the whole file, or reaching IEND before any IDAT, ends the walk
        // without a change.
        if (type == "IEND" || length > quint32(bytes.size()))
            return std::nullopt;
        at += 12 + qint64(length);
    }
    return std::nullopt;
}

std::optional<QByteArray> DensityFields::bmp(QByteArray bytes, int dotsPerMetre)
{
    if (dotsPerMetre <= 0 || !bytes.startsWith("BM") || bytes.size() < bmpFileHeader + bmpWindowsHeader)
        return std::nullopt;
    const auto littleEndian32 = [&](int at) {
        return quint32(quint8(bytes.at(at))) | quint32(quint8(bytes.at(at + 1))) << 8
               | quint32(quint8(bytes.at(at + 2))) << 16 | quint32(quint8(bytes.at(at + 3))) << 24;
    };
    // The info header's own size, at offset 14, must cover the 40-byte header that holds the
    // density fields.
    if (littleEndian32(bmpFileHeader) < bmpWindowsHeader)
        return std::nullopt;
    for (int at : {bmpPixelsPerMetreAt, bmpPixelsPerMetreAt + 4}) {
        for (int n = 0; n < 4; ++n)
            bytes[at + n] = char(quint32(dotsPerMetre) >> (8 * n));
    }
    return bytes;
}

std::optional<QByteArray> DensityFields::tiff(QByteArray changed, int dotsPerMetre)
{
    if (dotsPerMetre <= 0 || (!changed.startsWith("II*\0") && !changed.startsWith(QByteArray("MM\0*", 4))))
        return std::nullopt;
    TiffBytes file(changed);
    const qint64 directory = file.get(4, 4);
    if (!file.has(directory, 2))
        return std::nullopt;
    const int count = int(file.get(directory, 2));
    const qint64 entriesAt = directory + 2;
    // The entries and the four-byte next-directory offset after them must all lie in the file.
    if (count == 0 || !file.has(entriesAt, qint64(count) * entryLength + 4))
        return std::nullopt;

    QVector<TiffEntry> entries;
    QVector<qint64> places[3];
    const quint16 resolutionTags[3] = {xResolution, yResolution, resolutionUnit};
    for (int n = 0; n < count; ++n) {
        const qint64 at = entriesAt + qint64(n) * entryLength;
        const auto tag = quint16(file.get(at, 2));
        entries.append({tag, changed.mid(int(at), entryLength)});
        for (int r = 0; r < 3; ++r) {
            if (tag == resolutionTags[r])
                places[r].append(at);
        }
    }
    // Dots per centimetre as a fraction: 3937 dots per metre becomes 3937/100.
    const QByteArray rational = file.encoded(quint32(dotsPerMetre), 4) + file.encoded(100, 4);

    // In place: each once, the resolutions as fractions, the unit a number.
    const auto usual = [&](const QVector<qint64> &at, quint16 type) {
        // A value count of 1 means the short unit sits in the entry itself, and each rational sits
        // at the offset the entry holds.
        return at.size() == 1 && file.get(at.first() + 2, 2) == type && file.get(at.first() + 4, 4) == 1;
    };
    if (usual(places[0], rationalType) && usual(places[1], rationalType) && usual(places[2], shortType)) {
        const qint64 xAt = file.get(places[0].first() + 8, 4);
        const qint64 yAt = file.get(places[1].first() + 8, 4);
        if (file.has(xAt, 8) && file.has(yAt, 8)) {
            changed.replace(int(xAt), 8, rational);
            changed.replace(int(yAt), 8, rational);
            // A short fills the first two bytes of the four-byte value field.
            file.put(places[2].first() + 8, perCentimetre, 2);
            return changed;
        }
    }

    // Appended: the fractions, then the directory without any resolution
    // entry and with the three in their order among the others.
    if (count + 3 > 0xFFFF)
        return std::nullopt;
    // A next directory past the end (a file cut after its first page) is
    // none; kept, it would point into the bytes appended here.
    const quint32 next = file.get(entriesAt + qint64(count) * entryLength, 4);
    const quint32 keptNext = file.has(next, 2) ? next : 0;
    if (changed.size() % 2)
        changed.append('\0');
    const qint64 valuesAt = changed.size();
    // E.g. a 1001-byte file is padded to 1002, its fractions go at 1002 and 1010, and the
    // directory at 1018.
    const qint64 newDirectory = valuesAt + 2 * rational.size();
    // The count, the entries and the next offset must all stay within reach of a 32-bit offset.
    if (newDirectory + 2 + qint64(count + 3) * entryLength + 4 > largestTiff)
        return std::nullopt;
    const auto entry = [&](quint16 tag, quint16 type, const QByteArray &value) {
        return TiffEntry{tag, file.encoded(tag, 2) + file.encoded(type, 2) + file.encoded(1, 4) + value};
    };
    // Every resolution entry goes, duplicates included, so only the three new ones remain.
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const TiffEntry &e) {
                                     return std::find(std::begin(resolutionTags), std::end(resolutionTags), e.tag)
                                            != std::end(resolutionTags);
                                 }),
                  entries.end());
    for (const TiffEntry &added :
         {entry(xResolution, rationalType, file.encoded(quint32(valuesAt), 4)),
          entry(yResolution, rationalType, file.encoded(quint32(valuesAt + rational.size()), 4)),
          entry(resolutionUnit, shortType, file.encoded(perCentimetre, 2) + QByteArray(2, '\0'))}) {
        // Inserted before the first larger tag, so entries already in ascending order stay so.
        const auto later = std::find_if(entries.begin(), entries.end(),
                                        [&](const TiffEntry &e) { return e.tag > added.tag; });
        entries.insert(later, added);
    }
    changed += rational + rational + file.encoded(quint32(entries.size()), 2);
    for (const TiffEntry &e : qAsConst(entries))
        changed += e.bytes;
    changed += file.encoded(keptNext, 4);
    // The header now points at the new directory; the old one stays in the bytes but is no longer
    // reached.
    file.put(4, quint32(newDirectory), 4);
    return changed;
}
