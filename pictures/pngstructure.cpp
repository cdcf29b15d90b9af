#include "forwardreader.h"
#include "picturestructure.h"
#include "pnglayout.h"

#include <QByteArray>
#include <QIODevice>

#include <zlib.h>

#include <array>
#include <cmath>
#include <optional>

namespace {

using namespace PngLayout;

constexpr quint32 largestChunk = 0x7FFFFFFF;
// Image data may take twice the raw picture and this: room to store it
// uncompressed, in blocks however small.
constexpr qint64 imageDataMargin = 4096;

// The bytes of the filtered rows the image data unpacks to, for every pass
// of an interlaced picture; a double, since a header can declare far more
// than any integer holds. Zero for a header the decoder refuses.
double rawPictureBytes(const QByteArray &header)
{
    const double width = bigEndian32(header, 0);
    const double height = bigEndian32(header, 4);
    const int depth = quint8(header.at(8));
    static const std::array<int, 7> channelsOfType{1, 0, 3, 1, 2, 0, 4};
    const int type = quint8(header.at(9));
    const int channels = type < int(channelsOfType.size()) ? channelsOfType.at(type) : 0;
    if (channels == 0 || depth == 0)
        return 0;
    const double bitsPerPixel = double(channels) * depth;
    const auto rows = [bitsPerPixel](double width, double height) {
        return width < 1 || height < 1 ? 0.0 : height * (1 + std::ceil(width * bitsPerPixel / 8));
    };
    if (quint8(header.at(12)) == 0)
        return rows(width, height);
    // Adam7: the first column, first row and steps of each pass.
    static const int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                     {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    double bytes = 0;
    for (const auto &pass : passes)
        bytes += rows(std::ceil((width - pass[0]) / pass[2]), std::ceil((height - pass[1]) / pass[3]));
    return bytes;
}

// What compressed text unpacks to, up to a little past the limit. Damaged
// data unpack as far as they go, as the decoder unpacks them.
qint64 unpackedLength(const QByteArray &compressed, qint64 limit)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return limit + 1;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.constData()));
    stream.avail_in = uInt(compressed.size());
    std::array<Bytef, 64 * 1024> scratch;
    qint64 unpacked = 0;
    int result = Z_OK;
    while (result == Z_OK && unpacked <= limit) {
        stream.next_out = scratch.data();
        stream.avail_out = uInt(scratch.size());
        result = inflate(&stream, Z_NO_FLUSH);
        unpacked += qint64(scratch.size() - stream.avail_out);
    }
    inflateEnd(&stream);
    return unpacked;
}

// Where the compressed text of a text chunk's data begins; -1 when it is
// not compressed. zTXt: keyword, 0, method, text; iTXt: keyword, 0, flag,
// method, language, 0, translated keyword, 0, text.
int compressedTextAt(quint32 type, const QByteArray &data)
{
    const int keywordEnd = data.indexOf('\0');
    if (keywordEnd < 0)
        return -1;
    if (type == compressedText)
        return keywordEnd + 2;
    if (type != internationalText || keywordEnd + 1 >= data.size() || data.at(keywordEnd + 1) == 0)
        return -1;
    const int languageEnd = data.indexOf('\0', keywordEnd + 3);
    const int translatedEnd = languageEnd < 0 ? -1 : data.indexOf('\0', languageEnd + 1);
    return translatedEnd < 0 ? -1 : translatedEnd + 1;
}

// What the decoder spends on a text chunk: it holds the data whole, and
// unpacks compressed text. Reads the data, not the check.
qint64 textCost(ForwardReader &in, quint32 type, qint64 length, qint64 budget)
{
    if (type == plainText || length > budget) {
        in.skip(length);
        return length;
    }
    const QByteArray data = in.take(length);
    const int at = compressedTextAt(type, data);
    if (at < 0 || at > data.size())
        return length;
    return length + unpackedLength(data.mid(at), budget - length);
}

bool isText(quint32 type)
{
    return type == plainText || type == compressedText || type == internationalText;
}

// The first pHYs before the image data whose check is right is the one the
// decoder takes; a damaged one it drops, later ones it ignores.
bool readPhys(ForwardReader &in, qint64 length, PictureStructure *found)
{
    if (length != physLength) {
        in.skip(length + 4);
        return false;
    }
    const QByteArray data = in.take(physLength);
    const QByteArray check = in.take(4);
    if (data.size() != physLength || check.size() != 4)
        return false;
    uLong crc = crc32(0, reinterpret_cast<const Bytef *>("pHYs"), 4);
    crc = crc32(crc, reinterpret_cast<const Bytef *>(data.constData()), physLength);
    if (crc != bigEndian32(check, 0))
        return false;
    const bool perMetreUnit = quint8(data.at(physUnitAt)) == perMetre;
    // The decoder hands on all 32 bits, which Qt takes as an int.
    const auto perAxis = [&](int at) {
        const quint32 value = bigEndian32(data, at);
        return perMetreUnit && value != 0 ? std::optional<int>(qint32(value)) : std::nullopt;
    };
    found->dotsPerMetreX = perAxis(0);
    found->dotsPerMetreY = perAxis(4);
    return true;
}

} // namespace

// Walks every chunk up to the end of the image, as the decoder reads them
// all: each must lie within the file, the image data must not be longer
// than the raw picture could need, and the text not more than a modest
// amount.
PictureStructure PictureStructures::png(QIODevice &device)
{
    if (!device.seek(0))
        return {};
    ForwardReader in(device);
    if (in.take(signature.size()) != signature)
        return {};
    const QByteArray first = in.take(8);
    if (first.size() != 8 || bigEndian32(first, 0) != headerLength || bigEndian32(first, 4) != imageHeader)
        return {};
    const QByteArray header = in.take(headerLength);
    if (header.size() != headerLength || !in.skip(4))
        return {};
    const double largestImageData = 2 * rawPictureBytes(header) + imageDataMargin;

    PictureStructure found;
    bool physTaken = false;
    bool imageDataSeen = false;
    qint64 imageDataLength = 0;
    qint64 textLength = 0;
    for (;;) {
        char head[8];
        if (!in.read(head, 8))
            return {};
        const quint32 type = bigEndian32(head + 4);
        // The decoder does not read the end's check.
        if (type == imageEnd) {
            found.sound = imageDataSeen;
            return found;
        }
        const quint32 length = bigEndian32(head);
        if (length > largestChunk || qint64(length) + 4 > in.remaining())
            return {};
        if (type == imageData) {
            imageDataSeen = true;
            imageDataLength += length;
            if (imageDataLength > largestImageData)
                return {};
            in.skip(length + 4);
        } else if (type == physicalSize && !physTaken && !imageDataSeen) {
            physTaken = readPhys(in, length, &found);
        } else if (isText(type)) {
            textLength += textCost(in, type, length, largestTextBytes - textLength);
            if (textLength > largestTextBytes)
                return {};
            in.skip(4);
        } else {
            in.skip(length + 4);
        }
    }
}
