#include "picturestructure.h"

#include <QByteArray>
#include <QIODevice>
#include <QMap>

#include <cmath>
#include <optional>

namespace {

enum Tag : quint16 {
    ImageWidth = 256,
    ImageLength = 257,
    BitsPerSample = 258,
    SamplesPerPixel = 277,
    RowsPerStrip = 278,
    XResolution = 282,
    YResolution = 283,
    PlanarConfiguration = 284,
    ResolutionUnit = 296,
    TileWidth = 322,
    TileLength = 323,
};

enum Type : quint16 { Byte = 1, Short = 3, Long = 4, Rational = 5 };

constexpr int entryLength = 12;
constexpr int planesApart = 2;
constexpr int perInch = 2;
constexpr int perCentimetre = 3;
// A tile may be larger than the picture, as encoders make tiles of a fixed
// size, but not by far.
constexpr double smallestTooLargeTile = 1024 * 1024;
constexpr double tileToPicture = 4;

struct Entry
{
    quint16 type = 0;
    quint32 count = 0;
    QByteArray value;    // the four bytes that hold the value or its place
};

// The numbers of a file in its own byte order.
class TiffFile
{
public:
    TiffFile(QIODevice &device, bool littleEndian)
        : device(device)
        , littleEndian(littleEndian)
    {
    }

    quint32 number(const QByteArray &bytes, int at, int size) const
    {
        quint32 value = 0;
        for (int n = 0; n < size; ++n) {
            const int byte = littleEndian ? at + size - 1 - n : at + n;
            value = value << 8 | quint8(bytes.at(byte));
        }
        return value;
    }

    // The bytes at the place, all of them or none.
    QByteArray bytesAt(qint64 offset, qint64 count) const
    {
        if (offset < 0 || count < 0 || offset + count > device.size() || !device.seek(offset))
            return {};
        const QByteArray bytes = device.read(count);
        return bytes.size() == count ? bytes : QByteArray();
    }

    // The first values of an entry of whole numbers.
    QVector<quint32> values(const Entry &entry, int most) const
    {
        const int size = entry.type == Byte ? 1 : entry.type == Short ? 2 : entry.type == Long ? 4 : 0;
        const int count = int(qMin<quint32>(entry.count, quint32(most)));
        if (size == 0 || count == 0)
            return {};
        const QByteArray bytes = qint64(entry.count) * size <= 4
                                     ? entry.value
                                     : bytesAt(number(entry.value, 0, 4), qint64(count) * size);
        QVector<quint32> found;
        for (int n = 0; n < count && (n + 1) * size <= bytes.size(); ++n)
            found.append(number(bytes, n * size, size));
        return found;
    }

    std::optional<quint32> value(const Entry &entry) const
    {
        const QVector<quint32> found = values(entry, 1);
        return found.isEmpty() ? std::nullopt : std::optional<quint32>(found.first());
    }

    // A resolution as the decoder reads it; zero when it gives none.
    double rational(const Entry &entry) const
    {
        if (entry.type != Rational)
            return value(entry).value_or(0);
        const QByteArray bytes = bytesAt(number(entry.value, 0, 4), 8);
        if (bytes.isEmpty() || number(bytes, 4, 4) == 0)
            return 0;
        return double(number(bytes, 0, 4)) / number(bytes, 4, 4);
    }

    QIODevice &device;
    const bool littleEndian;
};

// Whether the decoder sets dots per metre from the resolution, rounded as it
// rounds them: it takes both axes or neither.
void readResolution(const TiffFile &file, const QMap<quint16, Entry> &entries, PictureStructure *found)
{
    if (!entries.contains(XResolution) || !entries.contains(YResolution))
        return;
    const quint32 unit = entries.contains(ResolutionUnit)
                             ? file.value(entries.value(ResolutionUnit)).value_or(0)
                             : quint32(perInch);
    const double perMetre = unit == perInch ? 100 / 2.54 : unit == perCentimetre ? 100 : 0;
    found->storesResolutionX = std::round(file.rational(entries.value(XResolution)) * perMetre) != 0;
    found->storesResolutionY = std::round(file.rational(entries.value(YResolution)) * perMetre) != 0;
}

// The decoder holds a whole tile or strip of raw samples at a time.
bool blocksFit(const TiffFile &file, const QMap<quint16, Entry> &entries)
{
    const auto number = [&](Tag tag, quint32 otherwise) {
        return entries.contains(tag) ? double(file.value(entries.value(tag)).value_or(0)) : double(otherwise);
    };
    const double width = number(ImageWidth, 0);
    const double height = number(ImageLength, 0);
    if (width < 1 || height < 1)
        return false;
    double bits = 1;
    for (quint32 value : file.values(entries.value(BitsPerSample), 16))
        bits = qMax(bits, double(value));
    const double samples = number(PlanarConfiguration, 1) == planesApart ? 1 : number(SamplesPerPixel, 1);
    const double sampleBytes = std::ceil(bits / 8) * qMax(samples, 1.0);

    if (entries.contains(TileWidth) || entries.contains(TileLength)) {
        const double tile = number(TileWidth, 0) * number(TileLength, 0);
        return tile >= 1 && tile * sampleBytes <= PictureStructures::largestDecodedBytes
               && tile <= qMax(smallestTooLargeTile, tileToPicture * width * height);
    }
    const double rows = number(RowsPerStrip, 0);
    return width * (rows < 1 ? height : qMin(rows, height)) * sampleBytes
           <= PictureStructures::largestDecodedBytes;
}

} // namespace

// Reads the first directory, the one the decoder reads, and whether another
// follows it.
PictureStructure PictureStructures::tiff(QIODevice &device)
{
    if (!device.seek(0))
        return {};
    const QByteArray header = device.read(8);
    if (header.size() != 8 || (!header.startsWith("II*\0") && !header.startsWith(QByteArray("MM\0*", 4))))
        return {};
    const TiffFile file(device, header.startsWith("II"));
    const quint32 directory = file.number(header, 4, 4);
    const QByteArray countBytes = file.bytesAt(directory, 2);
    if (countBytes.isEmpty())
        return {};
    const quint32 count = file.number(countBytes, 0, 2);
    const QByteArray table = file.bytesAt(qint64(directory) + 2, qint64(count) * entryLength + 4);
    if (count == 0 || table.isEmpty())
        return {};

    QMap<quint16, Entry> entries;
    for (quint32 n = 0; n < count; ++n) {
        const int at = int(n) * entryLength;
        const auto tag = quint16(file.number(table, at, 2));
        // The decoder takes the first of a tag twice.
        if (!entries.contains(tag))
            entries.insert(tag, Entry{quint16(file.number(table, at + 2, 2)), file.number(table, at + 4, 4),
                                      table.mid(at + 8, 4)});
    }
    PictureStructure found;
    found.sound = blocksFit(file, entries);
    readResolution(file, entries, &found);
    const quint32 next = file.number(table, int(count) * entryLength, 4);
    const QByteArray nextCount = next == 0 ? QByteArray() : file.bytesAt(next, 2);
    found.morePictures = !nextCount.isEmpty() && file.number(nextCount, 0, 2) > 0;
    return found;
}
