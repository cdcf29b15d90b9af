#include "bmplayout.h"
#include "picturestructure.h"

#include <QByteArray>
#include <QIODevice>
#include <QtEndian>

#include <utility>

using namespace BmpLayout;

// The decoder checks the rest itself; only whether it takes the pixels per
// metre is told here: from a header that holds them, where they are not zero.
PictureStructure PictureStructures::bmp(QIODevice &device)
{
    if (!device.seek(0))
        return {};
    const QByteArray header = device.read(pixelsPerMetreAt + 8);
    if (header.size() < fileHeader + 4 || !header.startsWith(signature))
        return {};
    PictureStructure found;
    found.sound = true;
    if (header.size() == pixelsPerMetreAt + 8
        && qFromLittleEndian<qint32>(header.constData() + fileHeader) >= windowsHeader) {
        for (auto [at, axis] : {std::pair(pixelsPerMetreAt, &found.dotsPerMetreX),
                                std::pair(pixelsPerMetreAt + 4, &found.dotsPerMetreY)}) {
            if (const auto value = qFromLittleEndian<qint32>(header.constData() + at))
                *axis = value;
        }
    }
    return found;
}
