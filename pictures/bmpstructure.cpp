#include "picturestructure.h"

#include <QByteArray>
#include <QIODevice>

#include <utility>

namespace {

// The file header, then the size of the information header that follows.
constexpr int fileHeader = 14;
// The information header from Windows 3 on holds the pixels per metre.
constexpr int windowsHeader = 40;
constexpr int pixelsPerMetreAt = fileHeader + 24;

qint32 littleEndian32(const QByteArray &bytes, int at)
{
    quint32 value = 0;
    for (int n = 3; n >= 0; --n)
        value = value << 8 | quint8(bytes.at(at + n));
    return qint32(value);
}

} // namespace

// The decoder checks the rest itself; only whether it takes the pixels per
// metre is told here: from a header that holds them, where they are not zero.
PictureStructure PictureStructures::bmp(QIODevice &device)
{
    if (!device.seek(0))
        return {};
    const QByteArray header = device.read(pixelsPerMetreAt + 8);
    if (header.size() < fileHeader + 4 || !header.startsWith("BM"))
        return {};
    PictureStructure found;
    found.sound = true;
    if (header.size() == pixelsPerMetreAt + 8 && littleEndian32(header, fileHeader) >= windowsHeader) {
        for (auto [at, axis] : {std::pair(pixelsPerMetreAt, &found.dotsPerMetreX),
                                std::pair(pixelsPerMetreAt + 4, &found.dotsPerMetreY)}) {
            if (const qint32 value = littleEndian32(header, at))
                *axis = value;
        }
    }
    return found;
}
