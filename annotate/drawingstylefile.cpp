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
// every count against what is left, and every byte that Qt casts to one of
// its enumerations against the values it has, before Qt's own operators read
// them: those reserve room for whatever count a damaged file claims, and
// cast whatever byte it holds.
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
            if (!pen() || !color() || !font() || !skip(unitSize + reservedSize))
                return false;
        }
        return buffer.atEnd();
    }

private:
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
        if (in.status() != QDataStream::Ok || brushStyle != Qt::SolidPattern || !color())
            return false;
        quint32 dashes = 0;
        return skip(transformSize + doubleSize) && count(&dashes, doubleSize, maximumDashes)
               && skip(qint64(dashes) * doubleSize + doubleSize + 1);
    }

    // Spec; alpha, red, green, blue and pad.
    bool color() { return enumeration(QColor::ExtendedRgb) && skip(5 * 2); }

    // Family and style name; point and pixel size; style hint; strategy,
    // character set, weight, style bits, stretch, pitch and spacing bits,
    // letter and word spacing; hinting preference; capitalization; the list
    // of families.
    bool font()
    {
        if (!string() || !string() || !skip(doubleSize + 4) || !enumeration(QFont::Fantasy)
            || !skip(2 + 1 + 1 + 1 + 2 + 1 + 4 + 4) || !enumeration(QFont::PreferFullHinting)
            || !enumeration(QFont::Capitalize))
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

    // A byte for an enumeration whose values run from 0 to last.
    bool enumeration(int last)
    {
        quint8 value = 0;
        in >> value;
        return in.status() == QDataStream::Ok && value <= last;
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

// Qt keeps a pen's style, cap and join as bits of one word and reads back
// whatever bits a file holds, also bits that name none of them.
bool sane(const QPen &pen)
{
    const double width = pen.widthF();
    const Qt::PenCapStyle cap = pen.capStyle();
    const Qt::PenJoinStyle join = pen.joinStyle();
    return pen.style() >= Qt::NoPen && pen.style() <= Qt::DashDotDotLine
           && (cap == Qt::FlatCap || cap == Qt::SquareCap || cap == Qt::RoundCap)
           && (join == Qt::MiterJoin || join == Qt::BevelJoin || join == Qt::RoundJoin
               || join == Qt::SvgMiterJoin)
           && std::isfinite(width) && width >= 0 && width <= maximumPenWidth
           && pen.color().isValid();
}

bool sane(const DrawingStyle &style)
{
    const double fontSize = style.font.pointSizeF() > 0 ? style.font.pointSizeF()
                                                         : style.font.pixelSize();
    return sane(style.pen) && style.color.isValid()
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

bool DrawingStyleFile::write(const DrawingStyles &styles, QString *error) const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << styles.drawStyle << styles.measureStyle << styles.textStyle;
    return out.status() == QDataStream::Ok && replaceFileWhole(path, bytes, error);
}
