#include "picturestructure.h"
#include "tifflayout.h"

#include <QByteArray>
#include <QIODevice>
#include <QMap>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace {

using namespace TiffLayout;

constexpr quint32 pixarLog = 32909;
constexpr quint32 lerc = 34887;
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

// The directory of a file, its entries' values wherever they lie.
class TiffFile
{
public:
    TiffFile(QIODevice &device, const QByteArray &header)
        : device(device)
        , order(header)
    {
    }

    quint32 number(const QByteArray &bytes, int at, int size) const { return order.number(bytes, at, size); }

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

    // One number of any type the decoder converts, as it converts it; none
    // for another type or count, or bytes that are not there.
    std::optional<double> number(const Entry &entry) const
    {
        static const QMap<quint16, int> sizes{{Byte, 1},         {SignedByte, 1}, {Short, 2},       {SignedShort, 2},
                                              {Long, 4},         {SignedLong, 4}, {Float, 4},       {Rational, 8},
                                              {SignedRational, 8}, {Double, 8},   {Long8, 8},       {SignedLong8, 8}};
        const int size = sizes.value(entry.type);
        if (size == 0 || entry.count != 1)
            return std::nullopt;
        const QByteArray bytes = size <= 4 ? entry.value : bytesAt(number(entry.value, 0, 4), size);
        if (bytes.size() < size)
            return std::nullopt;
        const quint32 first = number(bytes, 0, qMin(size, 4));
        switch (entry.type) {
        case SignedByte:
            return double(qint8(first));
        case SignedShort:
            return double(qint16(first));
        case SignedLong:
            return double(qint32(first));
        case Float: {
            float value;
            std::memcpy(&value, &first, sizeof value);
            return double(value);
        }
        case Rational:
        case SignedRational: {
            const quint32 second = number(bytes, 4, 4);
            if (first == 0 || second == 0)
                return 0.0;
            return entry.type == Rational ? double(first) / second : double(qint32(first)) / qint32(second);
        }
        case Double:
        case Long8:
        case SignedLong8: {
            const quint64 whole = order.get<quint64>(bytes.constData());
            if (entry.type == Long8)
                return double(whole);
            if (entry.type == SignedLong8)
                return double(qint64(whole));
            double value;
            std::memcpy(&value, &whole, sizeof value);
            return value;
        }
        default:
            return double(first);
        }
    }

    QIODevice &device;
    const ByteOrder order;
};

// The dots per metre Qt sets from the resolution, axis by axis, as the
// decoder gives it: a unit it does not take is inch, and an axis it does
// not take reads as 0, which Qt passes over.
void readResolution(const TiffFile &file, const QMap<quint16, Entry> &entries, PictureStructure *found)
{
    // It takes only whole numbers from 1 to 3.
    static const QVector<quint16> fractions{Rational, SignedRational, Float, Double};
    const Entry unitEntry = entries.value(ResolutionUnit);
    const double unitValue = fractions.contains(unitEntry.type) ? 0 : file.number(unitEntry).value_or(0);
    const int unit = unitValue >= noUnit && unitValue <= perCentimetre ? int(unitValue) : perInch;
    if (unit == noUnit)
        return;
    const double perMetre = unit == perCentimetre ? 100 : 100 / 2.54;
    const auto axis = [&](Tag tag) -> std::optional<int> {
        const std::optional<double> value = entries.contains(tag) ? file.number(entries.value(tag)) : std::nullopt;
        // It refuses what is negative or not a number, and holds a float.
        if (!value || !(*value >= 0))
            return std::nullopt;
        const double dots = std::round(double(float(qMin<double>(*value, std::numeric_limits<float>::max()))) * perMetre);
        if (dots < 1 || dots > std::numeric_limits<int>::max())
            return std::nullopt;
        return int(dots);
    };
    found->dotsPerMetreX = axis(XResolution);
    found->dotsPerMetreY = axis(YResolution);
}

// The decoder holds a whole tile or strip of raw samples at a time, and
// some codings need more beside it: what they need, counted with the picture
// as the decoder holds it until the end; none where the block and that take
// more than the bound.
std::optional<qint64> besideBlock(const TiffFile &file, const QMap<quint16, Entry> &entries)
{
    const auto number = [&](Tag tag, quint32 otherwise) {
        return entries.contains(tag) ? double(file.value(entries.value(tag)).value_or(0)) : double(otherwise);
    };
    const double width = number(ImageWidth, 0);
    const double height = number(ImageLength, 0);
    if (width < 1 || height < 1)
        return std::nullopt;
    double bits = 1;
    for (quint32 value : file.values(entries.value(BitsPerSample), 16))
        bits = qMax(bits, double(value));
    // Stored in planes apart, a block of every plane is held at once.
    const double samples = qMax(number(SamplesPerPixel, 1), 1.0);
    const double sampleBytes = std::ceil(bits / 8) * samples;

    const double rows = number(RowsPerStrip, 0);
    const double stripPixels = width * (rows < 1 ? height : qMin(rows, height));
    double blockPixels = stripPixels;
    if (entries.contains(TileWidth) || entries.contains(TileLength)) {
        blockPixels = number(TileWidth, 0) * number(TileLength, 0);
        if (blockPixels < 1 || blockPixels > qMax(smallestTooLargeTile, tileToPicture * width * height))
            return std::nullopt;
    }
    const double block = blockPixels * sampleBytes;
    // PixarLog unpacks a strip of the picture's width, tiled or not, to 16
    // bits a sample; LERC unpacks a block into a second one, with a byte a
    // pixel of its mask.
    const double compression = number(Compression, 1);
    double beside = 0;
    if (compression == pixarLog)
        beside = qMax(stripPixels, blockPixels) * samples * 2;
    else if (compression == lerc)
        beside = block + blockPixels;
    if (block + beside > PictureStructures::largestDecodedBytes)
        return std::nullopt;
    return qint64(beside);
}

} // namespace

// Reads the first directory, the one the decoder reads, and whether another
// follows it.
PictureStructure PictureStructures::tiff(QIODevice &device)
{
    if (!device.seek(0))
        return {};
    const QByteArray header = device.read(headerLength);
    if (header.size() != headerLength || !isTiff(header))
        return {};
    const TiffFile file(device, header);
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
    const std::optional<qint64> beside = besideBlock(file, entries);
    found.sound = beside.has_value();
    found.decoderBytes = beside.value_or(0);
    readResolution(file, entries, &found);
    const quint32 next = file.number(table, int(count) * entryLength, 4);
    const QByteArray nextCount = next == 0 ? QByteArray() : file.bytesAt(next, 2);
    found.morePictures = !nextCount.isEmpty() && file.number(nextCount, 0, 2) > 0;
    return found;
}
