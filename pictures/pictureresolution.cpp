#include "pictureresolution.h"

#include "densityfields.h"
#include "dotspermetre.h"
#include "imagefile.h"
#include "jpeglayout.h"
#include "picturereader.h"
#include "picturestructure.h"
#include "wholefile.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QVector>
#include <QtEndian>

#include <cmath>
#include <limits>
#include <utility>

namespace {

// Start of image, then the JFIF segment: marker, length 16, "JFIF\0",
// version 1.01, density unit and the two densities, no thumbnail.
const QByteArray startOfImage("\xFF\xD8", 2);
const QByteArray jfifMarker("\xFF\xE0", 2);
constexpr int lengthAt = 4;
constexpr int jfifAt = lengthAt + 2;
constexpr int unitAt = jfifAt + JpegLayout::jfifUnitAt;
constexpr int densityAt = jfifAt + JpegLayout::jfifDensityAt;
constexpr int jfifEnd = jfifAt + JpegLayout::jfifHeader;
// A photo is a few megabytes; anything far larger is not one of ours.
constexpr qint64 largestFile = 512 * 1024 * 1024;

bool isJpeg(const QByteArray &bytes)
{
    return bytes.size() > 3 && bytes.startsWith(JpegLayout::start);
}

int firstSegmentLength(const QByteArray &bytes)
{
    return qFromBigEndian<quint16>(bytes.constData() + lengthAt);
}

// A JFIF segment too short for the density is none: its density bytes
// would be the next segment's.
bool hasJfifHeader(const QByteArray &bytes)
{
    return bytes.size() >= jfifEnd && bytes.mid(2, 2) == jfifMarker
           && firstSegmentLength(bytes) >= jfifEnd - lengthAt
           && bytes.mid(jfifAt, JpegLayout::jfifName.size()) == JpegLayout::jfifName;
}

// The pixels of a decoded picture, so that a second decode is checked
// against the first without both held whole; empty for none. The bytes
// past each line's pixels are the decoder's leftovers. SHA-1 is enough: a
// change to find is a decoder's, which no one chooses to collide.
QByteArray pixelDigest(const QImage &image)
{
    if (image.isNull())
        return {};
    QCryptographicHash digest(QCryptographicHash::Sha1);
    const int shape[] = {image.width(), image.height(), int(image.format())};
    digest.addData(reinterpret_cast<const char *>(shape), int(sizeof shape));
    const QVector<QRgb> colours = image.colorTable();
    digest.addData(reinterpret_cast<const char *>(colours.constData()), colours.size() * int(sizeof(QRgb)));
    const int lineBytes = int((qint64(image.width()) * image.depth() + 7) / 8);
    for (int y = 0; y < image.height(); ++y)
        digest.addData(reinterpret_cast<const char *>(image.constScanLine(y)), lineBytes);
    return digest.result();
}

// A decoder may take the density from elsewhere (a later JFIF segment, a
// second pHYs), or not decode the file at all, and a crafted file may keep
// pixels where the header's fields are; only the picture as the program
// reads it tells. The pixels must be those the digest was made of.
bool readsWithDensity(const QByteArray &file, int dotsPerMetre, const QByteArray &pixels)
{
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    const QImage image = PictureReader(&buffer).read();
    return !image.isNull() && image.dotsPerMeterX() == dotsPerMetre && image.dotsPerMeterY() == dotsPerMetre
           && pixelDigest(image) == pixels;
}

void putDensity(QByteArray *bytes, JpegDensity density)
{
    (*bytes)[unitAt] = char(density.unit);
    for (int at : {densityAt, densityAt + 2})
        qToBigEndian(density.value, bytes->data() + at);
}

} // namespace

int JpegDensity::dotsPerMetre() const
{
    return PictureStructures::jfifDotsPerMetre(unit, value).value_or(0);
}

std::optional<int> PictureResolution::dotsPerMetre(float pixelsPerMetre, bool calibrated)
{
    const double dots = calibrated ? std::round(double(pixelsPerMetre)) : std::trunc(double(pixelsPerMetre));
    if (!std::isfinite(dots) || dots < 1 || dots > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(dots);
}

std::optional<JpegDensity> PictureResolution::jpegDensity(int dotsPerMetre, bool calibrated)
{
    const double perInchValue = dotsPerMetre * 0.0254;
    const double perCentimetreValue = dotsPerMetre / 100.0;
    const std::pair<quint8, double> candidates[] = {
        {JpegLayout::jfifPerInch, std::floor(perInchValue)},
        {JpegLayout::jfifPerInch, std::ceil(perInchValue)},
        {JpegLayout::jfifPerCentimetre, std::floor(perCentimetreValue)},
        {JpegLayout::jfifPerCentimetre, std::ceil(perCentimetreValue)},
    };
    std::optional<JpegDensity> best;
    for (const auto &[unit, value] : candidates) {
        // Beyond what a header holds, the most it does is nearest.
        const double held = qMin<double>(value, std::numeric_limits<quint16>::max());
        if (held < 1)
            continue;
        const JpegDensity density{unit, quint16(held)};
        const int readBack = density.dotsPerMetre();
        if (isCalibrated(magnificationFromDotsPerMetre(readBack)) != calibrated)
            continue;
        if (!best || std::abs(readBack - dotsPerMetre) < std::abs(best->dotsPerMetre() - dotsPerMetre))
            best = density;
    }
    return best;
}

std::optional<QByteArray> PictureResolution::withDensity(QByteArray bytes, JpegDensity density)
{
    if (!isJpeg(bytes))
        return std::nullopt;
    if (!hasJfifHeader(bytes)) {
        QByteArray header = jfifMarker + QByteArray("\x00\x10", 2) + JpegLayout::jfifName
                            + QByteArray("\x01\x01\x00\x00\x00\x00\x00\x00\x00", 9);
        bytes.insert(startOfImage.size(), header);
    }
    putDensity(&bytes, density);
    return DensityFields::exif(std::move(bytes), density.unit, density.value);
}

bool PictureResolution::write(const QString &path, float pixelsPerMetre, bool calibrated)
{
    const std::optional<int> dots = dotsPerMetre(pixelsPerMetre, calibrated);
    if (!dots)
        return false;
    QByteArray format;
    // The fields are where the file says, and a JPEG's JFIF header makes a
    // decoder take three components as YCbCr, whatever an Adobe segment or
    // the components' names say: one coded in RGB would change colour. So
    // the pixels are checked, one decode at a time, and the file's bytes
    // are held once, changed where they lie.
    QByteArray pixels;
    {
        PictureReader reader(path);
        // A file of several pages is left to the programs that made it.
        if (!reader.canRead() || reader.hasMorePictures())
            return false;
        format = reader.format();
        pixels = pixelDigest(reader.read());
        if (pixels.isEmpty())
            return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > largestFile)
        return false;
    QByteArray bytes = file.readAll();
    file.close();

    int wanted = *dots;
    std::optional<QByteArray> changed;
    if (format == "jpeg") {
        const std::optional<JpegDensity> density = jpegDensity(*dots, calibrated);
        changed = density ? withDensity(std::move(bytes), *density) : std::nullopt;
        wanted = density ? density->dotsPerMetre() : 0;
    } else if (format == "png") {
        changed = DensityFields::png(std::move(bytes), *dots);
    } else if (format == "bmp") {
        changed = DensityFields::bmp(std::move(bytes), *dots);
    } else if (format == "tiff") {
        changed = DensityFields::tiff(std::move(bytes), *dots);
    }
    return changed && readsWithDensity(*changed, wanted, pixels) && replaceFileWhole(path, *changed);
}

bool PictureResolution::save(const QImage &image, const QString &path, int quality, QString *error)
{
    const QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
    if (format != "jpg" && format != "jpeg")
        return saveImageFile(image, path, quality, error);

    const bool calibrated = isCalibrated(magnificationFromDotsPerMetre(image.dotsPerMeterX()));
    const std::optional<JpegDensity> density = jpegDensity(image.dotsPerMeterX(), calibrated);
    const std::optional<QByteArray> encoded = encodedImage(image, "jpeg", quality, error);
    if (!encoded)
        return false;
    // Qt's own header stands when no density reads back on the right side.
    const std::optional<QByteArray> bytes = density ? withDensity(*encoded, *density) : std::nullopt;
    return replaceFileWhole(path, bytes.value_or(*encoded), error);
}
