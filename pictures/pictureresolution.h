#ifndef PICTURERESOLUTION_H
#define PICTURERESOLUTION_H

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QtGlobal>

#include <optional>

// How a JFIF header carries a resolution: whole dots per inch (unit 1) or
// per centimetre (unit 2), at most 65535.
struct JpegDensity
{
    quint8 unit = 1;
    quint16 value = 0;

    // The dots per metre the program's reader takes from it, the nearest.
    int dotsPerMetre() const;
};

// Writes the resolution that a picture's magnification needs into its
// file's header and leaves every other byte as it was: a JPEG gets the
// density in its JFIF header, and in its Exif resolution where it has one,
// a PNG its pHYs, a BMP the pixels per metre of its information header, a
// TIFF the resolution of its first directory. The file is replaced whole or
// not at all.
namespace PictureResolution {

// The whole dots per metre for the pixels per metre of a picture with or
// without a magnification (rounded, or truncated so that it still reads
// as none); nothing that a file can carry when it is not positive.
std::optional<int> dotsPerMetre(float pixelsPerMetre, bool calibrated);
// The JFIF density that reads back nearest to the dots per metre and on
// the same side of calibration, the largest a header holds for more;
// nothing when none reads back on that side.
std::optional<JpegDensity> jpegDensity(int dotsPerMetre, bool calibrated);
// A JPEG file's bytes with the density set in its JFIF header, which is
// added when it has none, and in its Exif resolution where it has one;
// nothing when they are no JPEG or its Exif segment cannot hold it.
std::optional<QByteArray> withDensity(QByteArray jpeg, JpegDensity density);

// True when the file now carries the resolution, as the program reads
// it back, with the same pixels; otherwise the file is left as it was,
// as is a file of several pages.
bool write(const QString &path, float pixelsPerMetre, bool calibrated);

// Saves the image in the format of the path's suffix, whole or not at
// all, with its dots per metre as near as the file can carry them: a JPEG
// gets the JFIF density that reads back nearest, on the same side of
// calibration, where Qt's writer keeps whole dots per inch in 16 bits.
// On failure, error (when given) says why.
bool save(const QImage &image, const QString &path, int quality = -1, QString *error = nullptr);

} // namespace PictureResolution

#endif
