#include "drawingstylefile.h"

#include "wholefile.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>

#include <cmath>

namespace {

constexpr int styleCount = 3;

// Longer dash patterns and font family lists than any window makes.
constexpr quint32 maximumDashes = 64;
constexpr quint32 maximumFamilies = 64;
constexpr double maximumPenWidth = 1000.0;
constexpr double maximumFontSize = 1000.0;

// Walks the records as version 19 of the stream lays them out and checks
// every count against what is left, before Qt's own operators read them:
// those reserve room for whatever count a damaged file claims.
class RecordLayout
{
public:
    explicit RecordLayout(const QByteArray &bytes)
    {
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        in.setDevice(&buffer);
    }

    bool holdsStyles(int count)
    {
        for (int n = 0; n < count; ++n) {
            if (!pen() || !skip(colorSize) || !font() || !skip(unitSize + reservedSize))
                return false;
        }
        return buffer.atEnd();
    }

private:
    static constexpr int colorSize = 11;
    static constexpr int doubleSize = 8;
    static constexpr int transformSize = 9 * doubleSize;
    static constexpr int unitSize = 4;
    static constexpr int reservedSize = doubleSize;

    // Style bits, cosmetic flag, width; a solid brush (its style, colour and
    // transform); miter limit; dash pattern; dash offset; default-width flag.
    bool pen()
    {
        if (!skip(2 + 1 + doubleSize))
            return false;
        quint8 brushStyle = 0;
        in >> brushStyle;
        if (in.status() != QDataStream::Ok || brushStyle != Qt::SolidPattern)
            return false;
        quint32 dashes = 0;
        return skip(colorSize + transformSize + doubleSize) && count(&dashes, doubleSize, maximumDashes)
               && skip(qint64(dashes) * doubleSize + doubleSize + 1);
    }

    // Family and style name; size, pixel size, hints, weight and the other
    // fixed fields; the list of families.
    bool font()
    {
        if (!string() || !string() || !skip(doubleSize + 4 + 19))
            return false;
        quint32 families = 0;
        if (!count(&families, 4, maximumFamilies))
            return false;
        for (quint32 n = 0; n < families; ++n) {
            if (!string())
                return false;
        }
        return true;
    }

    bool string()
    {
        quint32 bytes = 0;
        in >> bytes;
        if (in.status() != QDataStream::Ok)
            return false;
        if (bytes == 0xFFFFFFFFu)
            return true;
        return bytes % 2 == 0 && skip(bytes);
    }

    bool count(quint32 *n, int elementSize, quint32 limit)
    {
        in >> *n;
        return in.status() == QDataStream::Ok && *n <= limit
               && qint64(*n) * elementSize <= buffer.bytesAvailable();
    }

    bool skip(qint64 bytes)
    {
        return bytes <= buffer.bytesAvailable() && in.skipRawData(int(bytes)) == bytes;
    }

    QBuffer buffer;
    QDataStream in;
};

bool sane(const DrawingStyle &style)
{
    const double width = style.pen.widthF();
    const double fontSize = style.font.pointSizeF() > 0 ? style.font.pointSizeF()
                                                         : style.font.pixelSize();
    return style.pen.style() >= Qt::NoPen && style.pen.style() <= Qt::DashDotDotLine
           && std::isfinite(width) && width >= 0 && width <= maximumPenWidth
           && style.pen.color().isValid() && style.color.isValid()
           && fontSize > 0 && fontSize <= maximumFontSize
           && style.unit >= 0 && style.unit < measureUnitCount;
}

} // namespace

DrawingStyleFile::DrawingStyleFile(const QString &path)
    : path(path)
{
}

DrawingStyles DrawingStyleFile::read() const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return DrawingStyles::withoutFile();
    const QByteArray bytes = file.read(maximumSize + 1);
    if (bytes.size() > maximumSize || !RecordLayout(bytes).holdsStyles(styleCount))
        return DrawingStyles::withoutFile();

    DrawingStyles styles;
    QDataStream in(bytes);
    in >> styles.drawStyle >> styles.measureStyle >> styles.textStyle;
    if (in.status() != QDataStream::Ok || !in.atEnd() || !sane(styles.drawStyle)
        || !sane(styles.measureStyle) || !sane(styles.textStyle))
        return DrawingStyles::withoutFile();
    return styles;
}

bool DrawingStyleFile::write(const DrawingStyles &styles) const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << styles.drawStyle << styles.measureStyle << styles.textStyle;
    return out.status() == QDataStream::Ok && replaceFileWhole(path, bytes);
}
