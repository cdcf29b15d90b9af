#include "picturereader.h"

#include "bmplayout.h"
#include "dotspermetre.h"
#include "jpeglayout.h"
#include "pnglayout.h"
#include "tifflayout.h"

#include <QFileInfo>
#include <QIODevice>
#include <QPixelFormat>

#include <cstring>
#include <limits>

namespace {

// The most bits a pixel of the formats read here decodes to, for a format
// the decoder does not tell beforehand; and the fewest any path makes.
constexpr int largestPixelBits = 64;
constexpr int fewestPixelBits = 32;

// The format by the file's first bytes, and the walk through its structure.
struct Kind
{
    const char *format;
    QByteArray start;
    PictureStructure (*walk)(QIODevice &);
};

const Kind *kindOf(const QByteArray &start)
{
    static const Kind kinds[] = {
        {"jpeg", JpegLayout::start, PictureStructures::jpeg},
        {"png", PngLayout::signature, PictureStructures::png},
        {"bmp", QByteArray(BmpLayout::signature), PictureStructures::bmp},
        {"tiff", TiffLayout::littleEndianStart, PictureStructures::tiff},
        {"tiff", TiffLayout::bigEndianStart, PictureStructures::tiff},
    };
    for (const Kind &kind : kinds) {
        if (start.startsWith(kind.start))
            return &kind;
    }
    return nullptr;
}

} // namespace

PictureReader::PictureReader(const QString &path)
    : file(path)
{
    if (QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly))
        inspect(&file);
}

PictureReader::PictureReader(QIODevice *device)
{
    if (device && device->isReadable() && !device->isSequential())
        inspect(device);
}

void PictureReader::inspect(QIODevice *device)
{
    const Kind *kind = kindOf(device->peek(8));
    if (!kind)
        return;
    structure = kind->walk(*device);
    if (!structure.sound || !device->seek(0))
        return;
    reader.setDevice(device);
    reader.setFormat(kind->format);
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(false);
    if (!reader.canRead())
        return;
    detectedFormat = kind->format;
    declaredSize = reader.size();
    // A BMP stored from its top row down: its decoder tells the height as
    // the header holds it, below zero, and decodes the picture upright.
    if (detectedFormat == "bmp" && declaredSize.height() < 0)
        declaredSize.setHeight(int(qMin<qint64>(-qint64(declaredSize.height()), std::numeric_limits<int>::max())));
    // A damaged header may leave a decoder telling a format that is none,
    // or no value of the type at all: taken as a number, never loaded as one.
    const QImage::Format told = reader.imageFormat();
    int format = 0;
    std::memcpy(&format, &told, sizeof format);
    readable = withinBounds(declaredSize, format, structure.decoderBytes);
    tooLarge = !readable && declaredSize.isValid();
}

// Qt gives a picture that stores none the screen's resolution, and so
// another magnification on every screen; a JFIF density it truncates; and
// a picture read at a smaller size, the screen's or one scaled with it.
QImage PictureReader::withResolution(QImage image) const
{
    if (!image.isNull()) {
        image.setDotsPerMeterX(structure.dotsPerMetreX.value_or(standardDotsPerMetre));
        image.setDotsPerMeterY(structure.dotsPerMetreY.value_or(standardDotsPerMetre));
    }
    return image;
}

QImage PictureReader::read()
{
    return readable ? withResolution(reader.read()) : QImage();
}

QImage PictureReader::readScaledToWidth(int width)
{
    if (readable && reader.supportsOption(QImageIOHandler::ScaledSize)) {
        // The height QImage::scaledToWidth gives in its fast transformation.
        const qreal factor = qreal(width) / declaredSize.width();
        const QSize scaled(width, qRound(factor * declaredSize.height()));
        if (!scaled.isEmpty()) {
            reader.setScaledSize(scaled);
            return withResolution(reader.read());
        }
    }
    const QImage whole = read();
    return whole.isNull() ? whole : whole.scaledToWidth(width, Qt::FastTransformation);
}

bool PictureReader::isWithinBounds(QSize size, QImage::Format format, qint64 decoderBytes)
{
    return withinBounds(size, int(format), decoderBytes);
}

bool PictureReader::withinBounds(QSize size, int format, qint64 decoderBytes)
{
    const bool known = format > QImage::Format_Invalid && format < QImage::NImageFormats;
    const int bits = known ? qMax(int(QImage::toPixelFormat(QImage::Format(format)).bitsPerPixel()), fewestPixelBits)
                           : largestPixelBits;
    const qint64 lineBytes = qint64(size.width()) * bits / 8;
    return size.width() > 0 && size.height() > 0 && size.width() <= largestSide
           && size.height() <= largestSide && decoderBytes >= 0
           && lineBytes * size.height() + decoderBytes < largestDecodedBytes;
}
