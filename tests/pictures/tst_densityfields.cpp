/*
 * Tests the DensityFields functions, which take a picture file's bytes and a density and return
 * the bytes with resolution fields set, or no result when they cannot be set. Each row names the
 * format, gives the input, the density and, for Exif, the JFIF unit, and optionally the exact
 * bytes expected. Rows that check decoding read the result back with QImage and compare its dots
 * per metre. The damaged namespace builds every input, so the rows vary one part of an otherwise
 * normal file.
 */
#include "damagedpictures.h"
#include "densityfields.h"

#include <QImage>
#include <QtTest>

class TestDensityFields : public QObject
{
    Q_OBJECT

private slots:
    void fields_data();
    void fields();
};

namespace {

using namespace damaged;

// The density that most rows ask for, in dots per metre.
constexpr int dots = 7000;

QByteArray physChunk(quint32 perMetre)
{
    // PNG's pHYs unit 1 is the metre, so the value goes in as it is, on both axes.
    return pngChunk("pHYs", physData(perMetre, 1));
}

QByteArray bmp()
{
    return encoded(picture(), "BMP");
}

// The pixels per metre of its information header, both axes.
QByteArray bmpAt(quint32 perMetre)
{
    // Offset 38 is 14 bytes of file header plus 24 bytes into the information header, where the
    // horizontal and then the vertical pixels per metre sit.
    return bmp().replace(38, 8, littleEndian(perMetre) + littleEndian(perMetre));
}

// 8 x 8 grey pixels, with a resolution of its own or none.
QByteArray tiffWith(const QList<TiffField> &fields)
{
    TiffLayout layout;
    layout.size = QSize(8, 8);
    layout.fields = fields;
    return tiffMade(layout);
}

// Tags 282 and 283 are the X and Y resolution as rationals (type 5), and 296 is the unit as a
// short (type 3). The 8-byte rationals do not fit beside the tag, so tiffMade stores them after
// the directory.
QList<TiffField> tiffResolution(quint32 dots, quint32 perUnit, quint16 unit)
{
    const QByteArray rational = littleEndian(dots) + littleEndian(perUnit);
    return {{282, 5, 1, rational}, {283, 5, 1, rational}, {296, 3, 1, littleEndian16(unit)}};
}

QByteArray jpegWithExif(const QByteArray &segment)
{
    return jpegWithAfterJfif(jpeg(), segment);
}

} // namespace

void TestDensityFields::fields_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("density");    // dots per metre, or an Exif's JFIF density
    QTest::addColumn<int>("jfifUnit");
    QTest::addColumn<QByteArray>("expected");    // empty: any bytes
    QTest::addColumn<int>("readBack");    // the dots per metre decoded; 0: nothing, -1: not decoded

    const QByteArray nothing;
    // Only the pHYs value changes, so the expected file is the same picture made with a pHYs of
    // 7000.
    QTest::newRow("png, pHYs replaced") << "png" << pngWith(physChunk(5000)) << dots << 0
                                        << pngWith(physChunk(dots)) << dots;
    QTest::newRow("png without pHYs, one before its image data")
        << "png" << pngWith(QByteArray()) << dots << 0 << pngWith(physChunk(dots)) << dots;
    // A pHYs of 5 bytes instead of 9 is not replaced; a whole chunk goes in before it.
    const QByteArray shortPhys = pngChunk("pHYs", QByteArray(5, 'x'));
    QTest::newRow("png, pHYs of 5 bytes, a whole one before it")
        << "png" << pngWith(shortPhys) << dots << 0 << pngWith(physChunk(dots) + shortPhys) << dots;
    QByteArray physAfterData = pngWith(physChunk(5000), true);
    const QByteArray physBeforeData =
        QByteArray(physAfterData).insert(physAfterData.indexOf("IDAT") - 4, physChunk(dots));
    QTest::newRow("png, pHYs after its image data, which the decoder passes over")
        << "png" << physAfterData << dots << 0 << physBeforeData << dots;
    // 8 signature bytes and the 25-byte IHDR chunk (length, type, 13 data bytes, check) leave
    // nothing to put a pHYs before.
    QTest::newRow("png without image data") << "png" << png().left(8 + 25) << dots << 0 << nothing << 0;
    QTest::newRow("png, no dots") << "png" << pngWith(physChunk(5000)) << 0 << 0 << nothing << 0;
    QTest::newRow("a jpeg for a png") << "png" << jpeg() << dots << 0 << nothing << 0;

    QTest::newRow("bmp") << "bmp" << bmpAt(2835) << dots << 0 << bmpAt(dots) << dots;
    // An information header of size 12 is the core form, which has no pixels-per-metre fields.
    QTest::newRow("bmp with a core header, which has no place")
        << "bmp" << bmp().replace(14, 4, littleEndian(12)) << dots << 0 << nothing << 0;
    // Cut at 40 bytes, the file ends before the fields at 38 to 45.
    QTest::newRow("bmp cut in its header") << "bmp" << bmp().left(40) << dots << 0 << nothing << 0;
    QTest::newRow("bmp, no dots") << "bmp" << bmp() << 0 << 0 << nothing << 0;

    // Per inch in, per centimetre out: 7000 dots per metre is 7000/100 on unit 3, that is 70 per
    // centimetre.
    QTest::newRow("tiff, resolution in place, per centimetre")
        << "tiff" << tiffWith(tiffResolution(299, 1, 2)) << dots << 0 << tiffWith(tiffResolution(dots, 100, 3))
        << dots;
    QTest::newRow("tiff without resolution, a copy of its directory")
        << "tiff" << tiffWith({}) << dots << 0 << nothing << dots;
    const QByteArray asDouble(8, '\0');
    QTest::newRow("tiff, resolution as doubles, a copy of its directory")
        << "tiff" << tiffWith({{282, 12, 1, asDouble}, {283, 12, 1, asDouble}}) << dots << 0 << nothing << dots;
    // A TIFF header is 8 bytes, so 6 leaves no directory offset.
    QTest::newRow("tiff cut in its header") << "tiff" << tiffWith({}).left(6) << dots << 0 << nothing << 0;
    QTest::newRow("a png for a tiff") << "tiff" << png() << dots << 0 << nothing << 0;

    // For Exif the density and unit are JFIF ones, so 4800 on unit 1 is 4800 per inch, written on
    // TIFF unit 2.
    QTest::newRow("jpeg without Exif, as it was") << "exif" << jpeg() << 4800 << 1 << jpeg() << -1;
    const QByteArray orientationAlone =
        QByteArray("II*\0", 4) + littleEndian(8) + littleEndian16(1) + littleEndian16(274) + littleEndian16(3)
        + littleEndian(1) + littleEndian16(1) + QByteArray(2, '\0') + littleEndian(0);
    QTest::newRow("Exif without resolution, as it was")
        << "exif" << jpegWithExif(exifSegmentHolding(orientationAlone)) << 4800 << 1
        << jpegWithExif(exifSegmentHolding(orientationAlone)) << -1;
    QTest::newRow("Exif, little-endian, per inch")
        << "exif" << jpegWithExif(exifSegment(true)) << 4800 << 1
        << jpegWithExif(exifSegment(true, true, 4800, 1, 2)) << -1;
    // JFIF unit 2 (per centimetre) comes out as TIFF unit 3, here 1890 per centimetre.
    QTest::newRow("Exif, big-endian, per centimetre")
        << "exif" << jpegWithExif(exifSegment(false)) << 1890 << 2
        << jpegWithExif(exifSegment(false, true, 1890, 1, 3)) << -1;
    // The segment has no unit entry, and 65400 bytes of padding bring it near what its two-byte
    // length can count; the row expects no result.
    QTest::newRow("Exif without its unit, that a copy would take past its segment")
        << "exif" << jpegWithExif(exifSegmentHolding(exifTiff(true, false) + QByteArray(65400, '\0'))) << 4800 << 1
        << nothing << 0;
    QTest::newRow("Exif, a unit no JFIF header has") << "exif" << jpegWithExif(exifSegment(true)) << 4800 << 3
                                                     << nothing << 0;
    QTest::newRow("Exif, no density") << "exif" << jpegWithExif(exifSegment(true)) << 0 << 1 << nothing << 0;
    // Its fourth byte is not 42's other half: no TIFF structure, left as it was.
    const QByteArray notTiff = jpegWithExif(exifSegmentHolding(exifTiff(true).replace(3, 1, "\x01")));
    QTest::newRow("Exif whose start is II* and then not 0, as it was")
        << "exif" << notTiff << 4800 << 1 << notTiff << -1;
}

// Where the fields are set, every other byte stays; where they cannot be,
// nothing.
void TestDensityFields::fields()
{
    QFETCH(QString, field);
    QFETCH(QByteArray, bytes);
    QFETCH(int, density);
    QFETCH(int, jfifUnit);
    QFETCH(QByteArray, expected);
    QFETCH(int, readBack);

    std::optional<QByteArray> changed;
    if (field == "png")
        changed = DensityFields::png(bytes, density);
    else if (field == "bmp")
        changed = DensityFields::bmp(bytes, density);
    else if (field == "tiff")
        changed = DensityFields::tiff(bytes, density);
    else
        changed = DensityFields::exif(bytes, quint8(jfifUnit), quint16(density));

    // readBack 0 is the only value that expects no result; -1 still expects bytes but skips
    // decoding.
    QCOMPARE(changed.has_value(), readBack != 0);
    if (!changed)
        return;
    if (!expected.isEmpty())
        QCOMPARE(changed->toHex(), expected.toHex());
    if (readBack > 0) {
        const QImage read = QImage::fromData(*changed);
        QVERIFY(!read.isNull());
        QCOMPARE(read.dotsPerMeterX(), readBack);
        QCOMPARE(read.dotsPerMeterY(), readBack);
    }
}

QTEST_MAIN(TestDensityFields)
#include "tst_densityfields.moc"
