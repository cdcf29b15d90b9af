#include "picturereader.h"

#include "dotspermetre.h"

#include <QFileInfo>
#include <QIODevice>
#include <QPixelFormat>

namespace {

// The most bits a pixel of the formats read here decodes to, for a format
// the decoder does not tell beforehand.
constexpr int largestPixelBits = 64;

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
        {"jpeg", QByteArray("\xFF\xD8\xFF", 3), PictureStructures::jpeg},
        {"png", QByteArray("\x89PNG\r\n\x1A\n", 8), PictureStructures::png},
        {"bmp", QByteArray("BM"), PictureStructures::bmp},
        {"tiff", QByteArray("II*\0", 4), PictureStructures::tiff},
        {"tiff", QByteArray("MM\0*", 4), PictureStructures::tiff},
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
    readable = isWithinBounds(declaredSize, reader.imageFormat());
}

QImage PictureReader::read()
{
    QImage image = readable ? reader.read() : QImage();
    if (image.isNull())
        return image;
    // Qt would give it the screen's resolution, and so another magnification
    // on every screen.
    if (!structure.storesResolutionX)
        image.setDotsPerMeterX(standardDotsPerMetre);
    if (!structure.storesResolutionY)
        image.setDotsPerMeterY(standardDotsPerMetre);
    return image;
}

QImage PictureReader::readScaledToWidth(int width)
{
    if (readable && reader.supportsOption(QImageIOHandler::ScaledSize)) {
        // The height QImage::scaledToWidth gives in its fast transformation.
        const qreal factor = qreal(width) / declaredSize.width();
        const QSize scaled(width, qRound(factor * declaredSize.height()));
        if (!scaled.isEmpty()) {
            reader.setScaledSize(scaled);
            return reader.read();
        }
    }
    const QImage whole = read();
    return whole.isNull() ? whole : whole.scaledToWidth(width, Qt::FastTransformation);
}

bool PictureReader::isWithinBounds(QSize size, QImage::Format format)
{
    // A damaged header may leave a decoder telling a format that is none.
    const bool known = format > QImage::Format_Invalid && format < QImage::NImageFormats;
    const int bits = known ? int(QImage::toPixelFormat(format).bitsPerPixel()) : largestPixelBits;
    // As QImage lays out its lines: each a whole number of 32-bit words.
    const qint64 lineBytes = (qint64(size.width()) * bits + 31) / 32 * 4;
    return size.width() > 0 && size.height() > 0 && size.width() <= largestSide
           && size.height() <= largestSide && lineBytes * size.height() < largestDecodedBytes;
}
