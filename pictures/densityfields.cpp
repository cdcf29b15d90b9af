#include "densityfields.h"

#include "bmplayout.h"
#include "jpeglayout.h"
#include "pnglayout.h"
#include "tifflayout.h"

#include <QVector>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <utility>

namespace {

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
    return bigEndianBytes(quint32(data.size())) + checked + bigEndianBytes(quint32(check));
}

// A TIFF structure's bytes, and its numbers in its own byte order.
class TiffBytes
{
public:
    explicit TiffBytes(QByteArray &bytes)
        : bytes(bytes)
        , order(bytes)
    {
    }

    bool has(qint64 at, qint64 count) const { return at >= 0 && count >= 0 && at + count <= bytes.size(); }
    quint32 get(qint64 at, int size) const { return order.number(bytes, at, size); }
    QByteArray encoded(quint32 value, int size) const { return order.encoded(value, size); }
    void put(qint64 at, quint32 value, int size) { bytes.replace(int(at), size, encoded(value, size)); }

    QByteArray &bytes;
    const TiffLayout::ByteOrder order;
};

// Offsets of 32 bits, and the file may only grow so far.
constexpr qint64 largestTiff = 0xFFFFFFF0;
// A segment's length counts itself, in 16 bits, and the Exif name.
constexpr qint64 largestExif = 0xFFFF - 2 - 6;

struct TiffEntry
{
    quint16 tag;
    QByteArray bytes;    // all twelve
};

// The first directory of a TIFF structure, a file's or a JPEG's Exif data,
// as far as its resolution goes.
class FirstDirectory
{
public:
    explicit FirstDirectory(QByteArray &bytes)
        : file(bytes)
    {
        if (!file.has(0, 8))
            return;
        const qint64 directory = file.get(4, 4);
        if (!file.has(directory, 2))
            return;
        count = int(file.get(directory, 2));
        entriesAt = directory + 2;
        if (count == 0 || !file.has(entriesAt, qint64(count) * TiffLayout::entryLength + 4))
            return;
        for (int n = 0; n < count; ++n) {
            const qint64 at = entriesAt + qint64(n) * TiffLayout::entryLength;
            const auto tag = quint16(file.get(at, 2));
            entries.append({tag, bytes.mid(int(at), TiffLayout::entryLength)});
            for (int r = 0; r < 3; ++r) {
                if (tag == resolutionTags[r])
                    places[r].append(at);
            }
        }
        read = true;
    }

    bool isRead() const { return read; }
    bool holdsResolution() const { return !places[0].isEmpty() || !places[1].isEmpty(); }

    // XResolution, YResolution and ResolutionUnit: in place where all three
    // stand in their usual form, else in a copy of the directory appended to
    // the bytes, to which the header then points; the old one stays, unread.
    // False when the copy would take the bytes past the largest size.
    bool setResolution(quint32 dots, quint32 perUnit, quint16 unit, qint64 largest)
    {
        const QByteArray rational = file.encoded(dots, 4) + file.encoded(perUnit, 4);
        return read && (setInPlace(rational, unit) || setInCopy(rational, unit, largest));
    }

private:
    // Each once, the resolutions as fractions, the unit a number.
    bool setInPlace(const QByteArray &rational, quint16 unit)
    {
        const auto usual = [&](const QVector<qint64> &at, quint16 type) {
            return at.size() == 1 && file.get(at.first() + 2, 2) == type && file.get(at.first() + 4, 4) == 1;
        };
        if (!usual(places[0], TiffLayout::Rational) || !usual(places[1], TiffLayout::Rational)
            || !usual(places[2], TiffLayout::Short))
            return false;
        const qint64 xAt = file.get(places[0].first() + 8, 4);
        const qint64 yAt = file.get(places[1].first() + 8, 4);
        // Written over the header, the directory or each other, they would
        // change what they are part of.
        const qint64 directoryEnd = entriesAt + qint64(count) * TiffLayout::entryLength + 4;
        const auto apart = [&](qint64 at) {
            return file.has(at, 8) && at >= 8 && (at + 8 <= entriesAt - 2 || at >= directoryEnd);
        };
        if (!apart(xAt) || !apart(yAt) || (xAt != yAt && qAbs(xAt - yAt) < 8))
            return false;
        file.bytes.replace(int(xAt), 8, rational);
        file.bytes.replace(int(yAt), 8, rational);
        file.put(places[2].first() + 8, unit, 2);
        return true;
    }

    // The fractions, then the directory without any resolution entry and
    // with the three in their order among the others.
    bool setInCopy(const QByteArray &rational, quint16 unit, qint64 largest)
    {
        if (count + 3 > 0xFFFF)
            return false;
        // A next directory past the end (a file cut after its first page) is
        // none; kept, it would point into the bytes appended here.
        const quint32 next = file.get(entriesAt + qint64(count) * TiffLayout::entryLength, 4);
        const quint32 keptNext = file.has(next, 2) ? next : 0;
        const qint64 valuesAt = file.bytes.size() + file.bytes.size() % 2;
        const qint64 newDirectory = valuesAt + 2 * rational.size();
        if (newDirectory + 2 + qint64(count + 3) * TiffLayout::entryLength + 4 > largest)
            return false;
        const auto entry = [&](quint16 tag, quint16 type, const QByteArray &value) {
            return TiffEntry{tag, file.encoded(tag, 2) + file.encoded(type, 2) + file.encoded(1, 4) + value};
        };
        QVector<TiffEntry> copied = entries;
        copied.erase(std::remove_if(copied.begin(), copied.end(),
                                    [&](const TiffEntry &e) {
                                        return std::find(std::begin(resolutionTags), std::end(resolutionTags), e.tag)
                                               != std::end(resolutionTags);
                                    }),
                     copied.end());
        for (const TiffEntry &added :
             {entry(TiffLayout::XResolution, TiffLayout::Rational, file.encoded(quint32(valuesAt), 4)),
              entry(TiffLayout::YResolution, TiffLayout::Rational, file.encoded(quint32(valuesAt + rational.size()), 4)),
              entry(TiffLayout::ResolutionUnit, TiffLayout::Short, file.encoded(unit, 2) + QByteArray(2, '\0'))}) {
            const auto later = std::find_if(copied.begin(), copied.end(),
                                            [&](const TiffEntry &e) { return e.tag > added.tag; });
            copied.insert(later, added);
        }
        if (file.bytes.size() % 2)
            file.bytes.append('\0');
        file.bytes += rational + rational + file.encoded(quint32(copied.size()), 2);
        for (const TiffEntry &e : qAsConst(copied))
            file.bytes += e.bytes;
        file.bytes += file.encoded(keptNext, 4);
        file.put(4, quint32(newDirectory), 4);
        return true;
    }

    static constexpr quint16 resolutionTags[3] = {TiffLayout::XResolution, TiffLayout::YResolution,
                                                  TiffLayout::ResolutionUnit};

    TiffBytes file;
    int count = 0;
    qint64 entriesAt = 0;
    QVector<TiffEntry> entries;
    QVector<qint64> places[3];
    bool read = false;
};

// Where the data of a JPEG's first Exif segment before its image data lie,
// after the marker and length, and how many bytes they take.
std::optional<std::pair<int, int>> firstExifData(const QByteArray &jpeg)
{
    for (int at = 2; at + 4 <= jpeg.size() && quint8(jpeg.at(at)) == 0xFF;) {
        const int code = quint8(jpeg.at(at + 1));
        if (code == 0xFF) {    // a fill byte
            ++at;
            continue;
        }
        if (code == JpegLayout::startOfScan || code == JpegLayout::endOfImage)
            return std::nullopt;
        if (JpegLayout::standsAlone(code)) {
            at += 2;
            continue;
        }
        const int length = qFromBigEndian<quint16>(jpeg.constData() + at + 2);
        if (length < 2 || at + 2 + length > jpeg.size())
            return std::nullopt;
        const QByteArray &name = JpegLayout::exifName;
        if (code == JpegLayout::exifSegment && length - 2 >= name.size() && jpeg.mid(at + 4, name.size()) == name)
            return std::make_pair(at + 4, length - 2);
        at += 2 + length;
    }
    return std::nullopt;
}

} // namespace

std::optional<QByteArray> DensityFields::png(QByteArray bytes, int dotsPerMetre)
{
    using namespace PngLayout;
    if (dotsPerMetre <= 0 || !bytes.startsWith(signature))
        return std::nullopt;
    const QByteArray phys = pngChunk("pHYs", bigEndianBytes(quint32(dotsPerMetre))
                                                 + bigEndianBytes(quint32(dotsPerMetre)) + char(perMetre));
    // The decoder takes the first pHYs it finds whole before the image data;
    // one of another length it passes over, so the new one goes before it.
    for (qint64 at = signature.size(); at + chunkFraming <= bytes.size();) {
        const quint32 length = bigEndian32(bytes, at);
        const quint32 type = bigEndian32(bytes, at + 4);
        if (type == physicalSize || type == imageData) {
            if (type == physicalSize && length == physLength)
                return std::move(bytes.replace(int(at), phys.size(), phys));
            return std::move(bytes.insert(int(at), phys));
        }
        if (type == imageEnd || length > quint32(bytes.size()))
            return std::nullopt;
        at += chunkFraming + qint64(length);
    }
    return std::nullopt;
}

std::optional<QByteArray> DensityFields::bmp(QByteArray bytes, int dotsPerMetre)
{
    using namespace BmpLayout;
    if (dotsPerMetre <= 0 || !bytes.startsWith(signature) || bytes.size() < fileHeader + windowsHeader)
        return std::nullopt;
    if (qFromLittleEndian<quint32>(bytes.constData() + fileHeader) < quint32(windowsHeader))
        return std::nullopt;
    for (int at : {pixelsPerMetreAt, pixelsPerMetreAt + 4})
        qToLittleEndian(quint32(dotsPerMetre), bytes.data() + at);
    return bytes;
}

std::optional<QByteArray> DensityFields::tiff(QByteArray bytes, int dotsPerMetre)
{
    if (dotsPerMetre <= 0 || !TiffLayout::isTiff(bytes))
        return std::nullopt;
    if (!FirstDirectory(bytes).setResolution(quint32(dotsPerMetre), 100, TiffLayout::perCentimetre, largestTiff))
        return std::nullopt;
    return bytes;
}

std::optional<QByteArray> DensityFields::exif(QByteArray jpeg, quint8 jfifUnit, quint16 density)
{
    if (density == 0 || (jfifUnit != JpegLayout::jfifPerInch && jfifUnit != JpegLayout::jfifPerCentimetre))
        return std::nullopt;
    const std::optional<std::pair<int, int>> data = firstExifData(jpeg);
    if (!data)
        return jpeg;
    const int tiffAt = data->first + JpegLayout::exifName.size();
    const int tiffLength = data->second - JpegLayout::exifName.size();
    QByteArray tiff = jpeg.mid(tiffAt, tiffLength);
    if (!TiffLayout::isTiff(tiff))
        return jpeg;
    FirstDirectory directory(tiff);
    // What no program can read, or holds no resolution, others take the
    // JFIF density from.
    if (!directory.isRead() || !directory.holdsResolution())
        return jpeg;
    const quint16 unit = jfifUnit == JpegLayout::jfifPerInch ? TiffLayout::perInch : TiffLayout::perCentimetre;
    if (!directory.setResolution(density, 1, unit, largestExif))
        return std::nullopt;
    jpeg.replace(tiffAt, tiffLength, tiff);
    qToBigEndian(quint16(2 + JpegLayout::exifName.size() + tiff.size()), jpeg.data() + data->first - 2);
    return jpeg;
}
