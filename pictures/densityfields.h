#ifndef DENSITYFIELDS_H
#define DENSITYFIELDS_H

#include <QByteArray>

#include <optional>

// A picture file's bytes with its resolution set to the dots per metre on
// both axes in the header's own fields, every other byte left as it was;
// nothing when the file has no place for them that its decoder would take.
// The bytes are changed where they lie: a caller that moves them in keeps
// no second copy of a large file.
namespace DensityFields {

// The pHYs chunk, replaced where it stands before the image data or put
// right before the image data, with its check.
std::optional<QByteArray> png(QByteArray bytes, int dotsPerMetre);
// The pixels per metre of an information header that holds them.
std::optional<QByteArray> bmp(QByteArray bytes, int dotsPerMetre);
// XResolution, YResolution and ResolutionUnit of the first directory, per
// centimetre: in place where all three stand in their usual form, their
// fractions apart from the header and the directory, else in a copy of that
// directory appended to the file, to which the header then points; the old
// one stays, unread.
std::optional<QByteArray> tiff(QByteArray bytes, int dotsPerMetre);
// The resolution of the first directory in a JPEG's first Exif segment, as
// a tiff's, where that directory holds one: in the unit and whole number of
// a JFIF density (1 per inch, 2 per centimetre), so that the programs that
// take it before the JFIF header read the same. The bytes as they were
// where it holds none; nothing where it cannot be set within the segment.
std::optional<QByteArray> exif(QByteArray jpeg, quint8 jfifUnit, quint16 density);

} // namespace DensityFields

#endif
