/*
 * Tests PictureResolution's conversions from pixels per metre to dots per metre and to a JFIF
 * density, and its writing and saving of a resolution into JPEG, PNG, BMP and TIFF files. Each
 * test makes a file in a temporary folder, either from an encoded picture or from bytes shaped by
 * the damaged helpers. It writes a resolution into the file, then reads the file back through
 * PictureReader, as the program does, and through QImageReader for the pixels. The checks are that
 * a write changes only the density's bytes and keeps the pixels and format. A refused or failed
 * write must leave the file and folder as they were, and a refusal must come from the headers
 * alone. Peak memory must stay near one decode plus the file.
 */
#include "allocationwatch.h"
#include "damagedpictures.h"
#include "dotspermetre.h"
#include "filesizelimit.h"
#include "memoryuse.h"
#include "namedpipe.h"
#include "picturereader.h"
#include "pictureresolution.h"
#include "testfiles.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Rows of colour steps, so that a re-encoded JPEG would differ.
QImage picture()
{
    // Red is at most 63 * 4 = 252 and green at most 47 * 5 = 235, so both stay within a byte; only
    // blue wraps, through the % 256.
    QImage image(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 5, (x * y) % 256));
    }
    // A known density in the saved file, so every write below has one to replace.
    image.setDotsPerMeterX(standardDotsPerMetre);
    image.setDotsPerMeterY(standardDotsPerMetre);
    return image;
}

// The largest grey picture the reader takes, at 4 bytes a pixel as it
// counts them, in a file as large as its pixels.
QImage largestGrey()
{
    // 10000 x 9900 is 99 000 000 pixels, or 396 000 000 bytes at four a pixel. Each row is filled
    // with y % 256, so neighbouring rows differ.
    QImage image(10000, 9900, QImage::Format_Grayscale8);
    for (int y = 0; y < image.height(); ++y)
        std::memset(image.scanLine(y), y % 256, size_t(image.width()));
    image.setDotsPerMeterX(standardDotsPerMetre);
    image.setDotsPerMeterY(standardDotsPerMetre);
    return image;
}

// Pixels as any Qt reader sees them; the format comes from the bytes, so a JPEG named p.png still
// decodes as a JPEG.
QImage readPicture(const QString &path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

// Where the dots per metre are concerned, as the program reads them.
QImage readResolution(const QString &path)
{
    return PictureReader(path).read();
}

// The start of image (2 bytes), the APP0 marker (2) and a JFIF segment of length 16 end at byte
// 20.
const int jfifHeaderEnd = 20;
// The value of a standard JFIF segment's length field, which counts its own two bytes.
const int jfifLength = 16;

// The picture without its JFIF header, its three components named as given,
// and with an Adobe segment of the colour transform when one is given (0:
// not YCbCr), as cjpeg -rgb writes one coded in RGB.
QByteArray jpegCodedAs(const QByteArray &componentNames, int adobeTransform = -1)
{
    // Bytes 2 to 19 are the JFIF segment, so after this the frame header follows the start of
    // image directly.
    QByteArray bytes = damaged::jpeg();
    bytes.remove(2, jfifHeaderEnd - 2);
    // The first SOF0 and SOS markers. In the frame header the first component id is 10 bytes past
    // the marker, after the marker, length, precision, height, width and count, and each component
    // takes 3 bytes. In the scan header it is 5 bytes past, and each takes 2.
    const int frame = bytes.indexOf("\xFF\xC0");
    const int scan = bytes.indexOf("\xFF\xDA");
    // The same name goes into the frame and into the scan, so the scan still refers to components
    // the frame declares.
    for (int n = 0; n < 3; ++n) {
        bytes[frame + 10 + 3 * n] = componentNames.at(n);
        bytes[scan + 5 + 2 * n] = componentNames.at(n);
    }
    // An APP14 segment goes straight after the start of image, before any other, and its last byte
    // is the transform.
    if (adobeTransform >= 0)
        bytes.insert(2, damaged::jpegSegment(0xEE, QByteArray("Adobe\0\x64\0\0\0\0", 11) + char(adobeTransform)));
    return bytes;
}

} // namespace

// Qt Test runs each slot once for every row its _data slot adds, and fetches that row's columns
// with QFETCH.
class TestPictureResolution : public QObject
{
    Q_OBJECT

private slots:
    void dotsPerMetre_data();
    void dotsPerMetre();
    void jpegDensity_data();
    void jpegDensity();
    void writeKeepsThePixels_data();
    void writeKeepsThePixels();
    void writeReadsBackAsTheProgramReads_data();
    void writeReadsBackAsTheProgramReads();
    void nothingToWriteInto_data();
    void nothingToWriteInto();
    void namedPipeIsNeverOpened();
    void fullDiskKeepsThePicture_data();
    void fullDiskKeepsThePicture();
    void savedJpegCarriesTheNearestDensity_data();
    void savedJpegCarriesTheNearestDensity();
    void photoReopensAtItsMagnification_data();
    void photoReopensAtItsMagnification();
    void writeChangesOnlyTheDensity_data();
    void writeChangesOnlyTheDensity();
};

// A calibrated value is rounded: 50 * 3779.527... = 188976.38 gives 188976, and 3779.53 gives
// 3780. An uncalibrated one drops its fraction, so the same 3779.53 gives 3779. Zero, values above
// INT_MAX (2147483647), infinity and NaN give none.
void TestPictureResolution::dotsPerMetre_data()
{
    QTest::addColumn<float>("pixelsPerMetre");
    QTest::addColumn<bool>("calibrated");
    QTest::addColumn<int>("dots");    // -1: none
    QTest::newRow("at 50") << float(50 * 3779.527587890625) << true << 188976;
    QTest::newRow("read at 50.006") << 188999.06f << true << 188999;
    QTest::newRow("at 1") << 3779.527587890625f << true << 3780;
    QTest::newRow("reset") << 3779.527587890625f << false << 3779;
    QTest::newRow("own uncalibrated photo") << 1890.0f << false << 1890;
    QTest::newRow("zero") << 0.0f << true << -1;
    QTest::newRow("beyond an int") << 3e9f << true << -1;
    QTest::newRow("inf") << std::numeric_limits<float>::infinity() << true << -1;
    QTest::newRow("nan") << std::numeric_limits<float>::quiet_NaN() << false << -1;
}

void TestPictureResolution::dotsPerMetre()
{
    QFETCH(float, pixelsPerMetre);
    QFETCH(bool, calibrated);
    QFETCH(int, dots);
    // value_or(-1) turns "none" into the -1 the rows expect.
    QCOMPARE(PictureResolution::dotsPerMetre(pixelsPerMetre, calibrated).value_or(-1), dots);
}

// Unit 1 is per inch and 2 per centimetre, as in JFIF. 188976 / 39.37 = 4800 dpi, which reads back
// as 188976. 189000 is a whole 1890 per cm. An uncalibrated 3779 gives 95 dpi, below the 96 that
// 3780 gives, and reads back as 95 * 39.37 = 3740. 10000000 is capped at the 16-bit 65535 per cm,
// that is 6553500.
void TestPictureResolution::jpegDensity_data()
{
    QTest::addColumn<int>("dots");
    QTest::addColumn<bool>("calibrated");
    QTest::addColumn<int>("unit");    // 0: none fits
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("readBack");
    QTest::newRow("at 50, per inch") << 188976 << true << 1 << 4800 << 188976;
    QTest::newRow("a whole 100, per cm") << 189000 << true << 2 << 1890 << 189000;
    QTest::newRow("at 1") << 3780 << true << 1 << 96 << 3780;
    QTest::newRow("reset stays uncalibrated") << 3779 << false << 1 << 95 << 3740;
    QTest::newRow("own uncalibrated photo") << 1890 << false << 1 << 48 << 1890;
    // The most a header holds is nearest; Qt's own writer would wrap it.
    QTest::newRow("beyond what JFIF holds") << 10000000 << true << 2 << 65535 << 6553500;
    QTest::newRow("65536 per cm") << 6553600 << true << 2 << 65535 << 6553500;
}

void TestPictureResolution::jpegDensity()
{
    QFETCH(int, dots);
    QFETCH(bool, calibrated);
    QFETCH(int, unit);
    QFETCH(int, value);
    QFETCH(int, readBack);
    const std::optional<JpegDensity> density = PictureResolution::jpegDensity(dots, calibrated);
    // A density must exist exactly when the row names a unit.
    QCOMPARE(density.has_value(), unit != 0);
    if (!density)
        return;
    QCOMPARE(int(density->unit), unit);
    QCOMPARE(int(density->value), value);
    // The density's own conversion must give the value a reader of the file would get.
    QCOMPARE(density->dotsPerMetre(), readBack);

    // The program reads it back so.
    QTemporaryDir folder;
    const QString path = folder.filePath("p.jpg");
    // A real file round trip through write and PictureReader, in both axes.
    QVERIFY(picture().save(path));
    QVERIFY(PictureResolution::write(path, float(dots), calibrated));
    QCOMPARE(readResolution(path).dotsPerMeterX(), readBack);
    QCOMPARE(readResolution(path).dotsPerMeterY(), readBack);
}

// headerLength 16 leaves the encoder's JFIF segment. 0 removes it, and 2, 3 or 15 rewrite its
// length field so that it cannot hold a density. The TIFF rows check that 4800 dpi comes back as
// 188976, and that a 99 MB picture stays within the memory bound.
void TestPictureResolution::writeKeepsThePixels_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<int>("headerLength");    // of the JFIF segment; 0: none
    QTest::addColumn<int>("dots");
    QTest::addColumn<QImage>("image");
    QTest::newRow("jpeg") << "p.jpg" << QByteArray("jpeg") << jfifLength << 188976 << picture();
    QTest::newRow("jpeg without JFIF header") << "p.jpg" << QByteArray("jpeg") << 0 << 188976 << picture();
    QTest::newRow("jpeg named otherwise") << "p.png" << QByteArray("jpeg") << jfifLength << 188976 << picture();
    // Too short to hold a density: a header of its own goes before it.
    QTest::newRow("jpeg, JFIF segment of length 2") << "p.jpg" << QByteArray("jpeg") << 2 << 188976 << picture();
    QTest::newRow("jpeg, JFIF segment of length 3") << "p.jpg" << QByteArray("jpeg") << 3 << 188976 << picture();
    QTest::newRow("jpeg, JFIF segment of length 15") << "p.jpg" << QByteArray("jpeg") << 15 << 188976 << picture();
    QTest::newRow("png") << "p.png" << QByteArray("png") << 0 << 188976 << picture();
    QTest::newRow("bmp") << "p.bmp" << QByteArray("bmp") << 0 << 188976 << picture();
    QTest::newRow("tiff, in whole dots per inch") << "p.tif" << QByteArray("tiff") << 0 << 188976 << picture();
    QTest::newRow("tiff of the largest grey picture") << "p.tif" << QByteArray("tiff") << 0 << 188976
                                                       << largestGrey();
}

void TestPictureResolution::writeKeepsThePixels()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    QFETCH(int, headerLength);
    QFETCH(int, dots);
    QFETCH(QImage, image);
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    QVERIFY(image.save(path, format.constData(), 95));
    // Only an intact 16-byte JFIF segment counts as a header to write into.
    const bool jfif = headerLength == jfifLength;
    // Bytes 4 and 5 are the APP0 length field, big-endian, after the start of image and the
    // marker.
    if (format == "jpeg" && !jfif) {
        QByteArray bytes = readFile(path);
        if (headerLength == 0)
            bytes.remove(2, jfifHeaderEnd - 2);
        else
            bytes.replace(4, 2, damaged::bigEndian(quint32(headerLength), 2));
        writeFile(path, bytes);
    }
    // The whole file before the write, kept only for JPEGs, whose compressed bytes are compared
    // below.
    const QByteArray before = format == "jpeg" ? readFile(path) : QByteArray();
    const QImage pixels = readPicture(path);
    QVERIFY(!pixels.isNull());

    // The bound's base: the file once plus the decoded pixels. For picture() that is the file plus
    // 64 * 48 * 4 = 12288 bytes. For largestGrey it is the TIFF plus 99 000 000 bytes at one byte
    // a pixel.
    const qint64 held = QFileInfo(path).size() + pixels.sizeInBytes();
    // Measures how far memory use rises above its level at this point, while write runs.
    const MemoryPeak peak;
    QVERIFY(PictureResolution::write(path, float(50 * 3779.527587890625), true));
    QVERIFY(peak.above() >= 0);
    // One decode at a time, and the file's bytes once, with what the
    // decoder holds beside them.
    QVERIFY2(peak.above() < held * 5 / 4 + 4 * 1024 * 1024,
             qPrintable(QString("%1 MB for %2 MB").arg(peak.above() / 1e6).arg(held / 1e6)));
    const QImage after = readPicture(path);
    // The format is unchanged, so a JPEG named p.png is still written as a JPEG.
    QCOMPARE(QImageReader(path).format(), format);
    QCOMPARE(after, pixels);
    const int read = readResolution(path).dotsPerMeterX();
    // 188976 dots per metre must read as magnification 50.00, at two decimals.
    QCOMPARE(qRound(magnificationFromDotsPerMetre(read) * 100), 5000);
    QCOMPARE(read, dots);
    if (format == "jpeg") {
        // The compressed data are the very same bytes behind the header.
        const QByteArray bytes = readFile(path);
        // After the write a 20-byte JFIF header always starts the file. With an intact one,
        // everything after byte 20 matches the old file after its byte 20. Otherwise everything
        // after byte 20 matches the old file after its start of image, so a short old segment is
        // kept behind the new header.
        QCOMPARE(bytes.mid(jfifHeaderEnd), before.mid(jfif ? jfifHeaderEnd : 2));
    }
}

void TestPictureResolution::writeReadsBackAsTheProgramReads_data()
{
    QTest::addColumn<QByteArray>("content");
    using damaged::jpegSegment;
    using damaged::jpegWithAfterJfif;
    // The same encoded JPEG is the base of both rows, with a different APP0 segment put after its
    // JFIF one.
    const QByteArray jpeg = damaged::encoded(picture(), "JPG");
    QTest::newRow("jpeg, a JFXX segment after its JFIF")
        << jpegWithAfterJfif(jpeg, jpegSegment(0xE0, QByteArray("JFXX\0\x10", 6) + QByteArray(64, 'x')));
    QTest::newRow("jpeg, an AVI1 segment after its JFIF")
        << jpegWithAfterJfif(jpeg, jpegSegment(0xE0, QByteArray("AVI1\0\0\0\0", 8)));
}

// Segments after the JFIF one that the decoder does not take as a header
// leave the density written there in force.
void TestPictureResolution::writeReadsBackAsTheProgramReads()
{
    // The file holds only these bytes, named p.jpg, and the write must still give 188976 when
    // PictureReader reads it.
    QFETCH(QByteArray, content);
    QTemporaryDir folder;
    const QString path = folder.filePath("p.jpg");
    writeFile(path, content);
    QVERIFY(PictureResolution::write(path, float(50 * 3779.527587890625), true));
    QCOMPARE(PictureReader(path).read().dotsPerMeterX(), 188976);
}

// An empty row makes no file at all. The 20000 x 20000 declaration is 400 000 000 pixels, beyond
// the 99 000 000 of largestGrey that a write accepts. 0x7FFFFFFF is 2147483647 bytes. JFIF lengths
// 0 and 1 are shorter than the length field itself, and 0xFFFF runs past the end.
void TestPictureResolution::nothingToWriteInto_data()
{
    QTest::addColumn<QByteArray>("content");    // empty: no file
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("not a picture") << QByteArray("just some text, not a picture");
    QTest::newRow("truncated png") << QByteArray("png");
    QTest::newRow("jpeg declaring 61841 x 61841") << damaged::jpegDeclaring(QSize(61841, 61841));
    QTest::newRow("jpeg declaring 20000 x 20000") << damaged::jpegDeclaring(QSize(20000, 20000));
    QTest::newRow("png text claiming 2 GB") << damaged::pngWithTextClaiming(0x7FFFFFFF);
    QTest::newRow("jpeg that does not decode") << damaged::jpegThatDoesNotDecode();
    QTest::newRow("jpeg, JFIF segment of length 0") << damaged::jpegWithFirstSegmentLength(0);
    QTest::newRow("jpeg, JFIF segment of length 1") << damaged::jpegWithFirstSegmentLength(1);
    QTest::newRow("jpeg, JFIF segment past the end") << damaged::jpegWithFirstSegmentLength(0xFFFF);
    // The second one is the density a reader takes.
    QTest::newRow("jpeg, JFIF segment twice") << damaged::jpegWithJfifTwice();
    // A JFIF header would make a decoder take them as YCbCr, in other colours.
    QTest::newRow("jpeg coded in RGB") << jpegCodedAs("RGB", 0);
    QTest::newRow("jpeg coded in RGB, without an Adobe segment") << jpegCodedAs("RGB");
    QTest::newRow("jpeg in YCbCr, with an Adobe transform 0") << jpegCodedAs("\x01\x02\x03", 0);
    // A TIFF with more than one page is refused, as is each row below.
    damaged::TiffLayout pages;
    pages.pages = 2;
    QTest::newRow("tiff of two pages") << damaged::tiffMade(pages);
    using damaged::littleEndian;
    // Its pixels begin in the header, where the first directory's place is.
    QByteArray pixelsInHeader = damaged::tiffMade({});
    // A strip offsets entry (tag 273, type 4, count 1) whose value is 8. Replacing only its last
    // four bytes with 4 makes the strip begin where the header holds the first directory's offset.
    const QByteArray stripAt8 = damaged::littleEndian16(273) + damaged::littleEndian16(4) + littleEndian(1) + littleEndian(8);
    QTest::newRow("tiff whose pixels hold its header")
        << pixelsInHeader.replace(stripAt8, stripAt8.left(8) + littleEndian(4));
    // Its core header holds no pixels per metre.
    QTest::newRow("bmp with a core header")
        << "BM" + littleEndian(14 + 12 + 16) + littleEndian(0) + littleEndian(26) + littleEndian(12)
               + QByteArray::fromHex("0200020001001800") + QByteArray(16, char(0x40));
    // Formats that carry no density, so a picture written anew would read
    // at the screen's.
    for (const char *format : {"ppm", "pgm", "ico", "xpm", "wbmp"})
        QTest::newRow(format) << damaged::encoded(picture(), format);
}

void TestPictureResolution::nothingToWriteInto()
{
    QFETCH(QByteArray, content);
    QTemporaryDir folder;
    const QString path = folder.filePath("p.png");
    QByteArray bytes = content;
    // The row's text stands for a real PNG cut to its first 100 bytes.
    if (content == "png") {
        QVERIFY(picture().save(path));
        bytes = readFile(path).left(100);
    }
    if (!bytes.isEmpty())
        writeFile(path, bytes);

    // Records the largest single allocation made while write runs.
    const AllocationWatch allocations;
    QVERIFY(!PictureResolution::write(path, 188976.4f, true));
    // Refused from the header alone, not after decoding what it declares.
    QVERIFY2(allocations.largest() < 4 * 1024 * 1024, qPrintable(QString::number(allocations.largest())));
    // On refusal the file is untouched and nothing is left beside it: no file when there was none,
    // or just the one.
    QCOMPARE(QFile::exists(path), !bytes.isEmpty());
    QCOMPARE(readFile(path), bytes);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), bytes.isEmpty() ? 0 : 1);
}

// Opening one to read would wait for a writer for ever.
void TestPictureResolution::namedPipeIsNeverOpened()
{
    QTemporaryDir folder;
    // A named pipe where a picture would be. Opening it to read would wait for a writer for ever.
    const NamedPipe pipe(folder.filePath("p.jpg"));
    QVERIFY(pipe.isMade());

    // The write must be refused without opening the pipe.
    QVERIFY(!PictureResolution::write(folder.filePath("p.jpg"), 188976.4f, true));
    QVERIFY(!pipe.wasOpened());
}

void TestPictureResolution::fullDiskKeepsThePicture_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("jpeg") << "p.jpg";
    QTest::newRow("png") << "p.png";
}

void TestPictureResolution::fullDiskKeepsThePicture()
{
    QFETCH(QString, name);
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    QVERIFY(picture().save(path));
    const QByteArray before = readFile(path);
    {
        // A file size limit of half the picture's bytes, in force only inside the braces. A new
        // copy of the file cannot be written in full, and later reads run without the limit.
        const FileSizeLimit nearlyFull(rlim_t(before.size() / 2));
        QVERIFY(!PictureResolution::write(path, float(50 * 3779.527587890625), true));
    }
    // A failed write leaves the old bytes and no partly written file beside them.
    QCOMPARE(readFile(path), before);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// The same caps as jpegDensity, through save instead of write. 7559055 (magnification 2000) and
// 6553600 are both beyond 65535 per cm and read as 6553500. 1890 is 48 dpi and reads back as 1890.
void TestPictureResolution::savedJpegCarriesTheNearestDensity_data()
{
    QTest::addColumn<int>("dotsPerMetre");
    QTest::addColumn<int>("readBack");
    QTest::newRow("at 50") << 188976 << 188976;
    QTest::newRow("without magnification") << 1890 << 1890;
    QTest::newRow("at 2000, beyond what JFIF holds") << 7559055 << 6553500;
    QTest::newRow("65536 per cm") << 6553600 << 6553500;
}

void TestPictureResolution::savedJpegCarriesTheNearestDensity()
{
    QFETCH(int, dotsPerMetre);
    QFETCH(int, readBack);
    QImage image = picture();
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    QTemporaryDir folder;
    // Saves at quality 95 with the image's own dots per metre.
    QVERIFY(PictureResolution::save(image, folder.filePath("p.jpg"), 95));
    const QImage saved = readResolution(folder.filePath("p.jpg"));
    QCOMPARE(saved.dotsPerMeterX(), readBack);
    QCOMPARE(saved.dotsPerMeterY(), readBack);
}

void TestPictureResolution::photoReopensAtItsMagnification_data()
{
    // 0 is a photo taken without magnification. It gets no written copy below, and is expected to
    // read as uncalibrated.
    QTest::addColumn<double>("magnification");    // 0: none
    for (double magnification : {1.0, 1.5, 2.0, 2.5, 0.0, 0.5})
        QTest::newRow(qPrintable(QString::number(magnification))) << magnification;
}

// A photo is saved with its magnification's dots per metre, and a written
// back one with the picture's, which magnification 1 is within 0.013 %.
void TestPictureResolution::photoReopensAtItsMagnification()
{
    QFETCH(double, magnification);
    QImage image = picture();
    image.setDotsPerMeterX(photoDotsPerMetre(magnification));
    image.setDotsPerMeterY(photoDotsPerMetre(magnification));
    QTemporaryDir folder;
    QVERIFY(PictureResolution::save(image, folder.filePath("taken.jpg"), 95));
    QStringList names{"taken.jpg"};
    // Only a real magnification is written into a plain picture as well.
    if (magnification > 0) {
        QVERIFY(picture().save(folder.filePath("written.jpg")));
        QVERIFY(PictureResolution::write(folder.filePath("written.jpg"), float(magnification * baseResolution()),
                                         isCalibrated(magnification)));
        names << "written.jpg";
    }
    for (const QString &name : qAsConst(names)) {
        const double read = magnificationFromDotsPerMetre(readResolution(folder.filePath(name)).dotsPerMeterX());
        // Each file must read within 0.001 of the magnification if it counts as calibrated, and
        // within 0.001 of 0 if not.
        QVERIFY2(qAbs(read - (isCalibrated(magnification) ? magnification : 0)) < 0.001,
                 qPrintable(name + ": " + QString::number(read, 'f', 5)));
    }
}

namespace {

// A BMP of 2 x 2 pixels of 32 bits, the fourth byte of each its alpha.
QByteArray bmp32()
{
    using damaged::littleEndian;
    // Four pixels of four bytes each, 16 bytes in all.
    const QByteArray pixels = QByteArray::fromHex("10203040" "50607080" "90a0b0c0" "d0e0f0ff");
    // A 40-byte info header: its size, width 2, height 2, a planes and bits field, no compression,
    // the 16 bytes of pixels, its own pixels per metre in x and y, then two zero counts. The x and
    // y values lie at 14 + 24 = 38, which the bmp rows below let change.
    const QByteArray info = littleEndian(40) + littleEndian(2) + littleEndian(2) + QByteArray::fromHex("01002000")
                            + littleEndian(0) + littleEndian(quint32(pixels.size())) + littleEndian(2835)
                            + littleEndian(2835) + littleEndian(0) + littleEndian(0);
    // The file size is 14 + 40 + 16 = 70, and the pixels begin at 54.
    return "BM" + littleEndian(quint32(14 + info.size() + pixels.size())) + littleEndian(0)
           + littleEndian(14 + 40) + info + pixels;
}

// The chunks a re-encoding through Qt used to lose.
QByteArray pngChunksOfItsOwn()
{
    using damaged::pngChunk;
    // Chunks a write must carry over byte for byte, beside the pHYs it changes.
    return pngChunk("sBIT", QByteArray::fromHex("080808")) + pngChunk("bKGD", QByteArray::fromHex("001000200030"))
           + pngChunk("sCAL", QByteArray("\x01" "0.5\0" "0.5", 8)) + pngChunk("tIME", QByteArray::fromHex("07e8010203040506"))
           + pngChunk("eXIf", QByteArray("MM\0*\0\0\0\x08\0\0", 10));
}

// The tags a re-encoding through Qt used to lose, and a resolution of its
// own: 299 and 301 dpi.
QList<damaged::TiffField> tiffFieldsOfItsOwn(bool resolution)
{
    using damaged::littleEndian;
    using damaged::littleEndian16;
    // Counts include each string's terminating zero: "a specimen" is 10 characters, so its count
    // is 11.
    QList<damaged::TiffField> fields{{270, 2, 11, QByteArray("a specimen", 11)},
                                     {274, 3, 1, littleEndian16(6)},
                                     {305, 2, 6, QByteArray("tests", 6)},
                                     {306, 2, 20, QByteArray("2024:01:02 03:04:05", 20)},
                                     {315, 2, 4, QByteArray("Ann", 4)}};
    // XResolution and YResolution as rationals (type 5) with denominator 1, and ResolutionUnit 2,
    // inches, as in TIFF.
    if (resolution)
        fields << damaged::TiffField{282, 5, 1, littleEndian(299) + littleEndian(1)}
               << damaged::TiffField{283, 5, 1, littleEndian(301) + littleEndian(1)}
               << damaged::TiffField{296, 3, 1, littleEndian16(2)};
    return fields;
}

QByteArray tiffOfItsOwn(const QList<damaged::TiffField> &fields)
{
    // 8 x 8 pixels of four samples each, with the given extra fields.
    damaged::TiffLayout layout;
    layout.size = QSize(8, 8);
    layout.samples = 4;
    layout.fields = fields;
    return damaged::tiffMade(layout);
}

// A TIFF of two pages cut after its first: the first directory points to
// a second one just past the end.
QByteArray tiffCutAfterItsFirstPage()
{
    damaged::TiffLayout pages;
    pages.pages = 2;
    const QByteArray whole = damaged::tiffMade(pages);
    // The header's bytes 4 to 7 hold the first directory's offset, and that directory starts with
    // its entry count.
    const quint32 first = qFromLittleEndian<quint32>(whole.constData() + 4);
    const quint16 count = qFromLittleEndian<quint16>(whole.constData() + first);
    // The next directory's offset follows the count's 2 bytes and 12 bytes for each entry. Cutting
    // the file there makes that offset point exactly at the end.
    return whole.left(int(qFromLittleEndian<quint32>(whole.constData() + first + 2 + 12 * count)));
}

using Fields = QVector<QPoint>;    // offset and length of each that may change

} // namespace

// For each row: the file, the byte ranges the write may change, where bytes are inserted, and what
// the changed ranges must hold afterwards. A -1 length means the insertion is whatever the file
// grew by, here at its end.
void TestPictureResolution::writeChangesOnlyTheDensity_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<QPoint>("inserted");    // where and how long; -1 long: all the file grew by
    QTest::addColumn<QByteArray>("written");    // the fields after, one after another; empty: any

    using damaged::littleEndian;
    using damaged::littleEndian16;
    using damaged::pngChunk;
    using damaged::pngWith;
    const QByteArray withPhys = pngWith(pngChunk("pHYs", damaged::physData(5000, 1)) + pngChunksOfItsOwn());
    // 13 bytes past the type: pHYs's 9 data bytes and its 4-byte CRC.
    QTest::newRow("png") << withPhys << Fields{{withPhys.indexOf("pHYs") + 4, 13}} << QPoint() << QByteArray();
    const QByteArray withoutPhys = pngWith(pngChunksOfItsOwn());
    // With no pHYs, 21 new bytes go before the IDAT chunk's length field: 4 for the length, 4 for
    // the type, 9 of data and 4 of CRC.
    QTest::newRow("png without pHYs") << withoutPhys << Fields{} << QPoint(withoutPhys.indexOf("IDAT") - 4, 21)
                                      << QByteArray();
    const QByteArray shortPhys = pngWith(pngChunk("pHYs", QByteArray(5, 'x')) + pngChunksOfItsOwn());
    // A 5-byte pHYs cannot hold a density, so a full one is inserted before it and it stays
    // unchanged.
    QTest::newRow("png, pHYs of 5 bytes") << shortPhys << Fields{} << QPoint(shortPhys.indexOf("pHYs") - 4, 21)
                                          << QByteArray();

    // The x and y pixels per metre at offset 38, 8 bytes, in either row order.
    QTest::newRow("bmp of 32 bits") << bmp32() << Fields{{38, 8}} << QPoint() << QByteArray();
    QTest::newRow("bmp stored top down") << damaged::bmpTopDown() << Fields{{38, 8}} << QPoint() << QByteArray();

    const QByteArray tiff = tiffOfItsOwn(tiffFieldsOfItsOwn(true));
    // The ResolutionUnit entry. Its value is 8 bytes in, after the tag, type and count, hence the
    // + 8 below.
    const QByteArray inchUnit = littleEndian16(296) + littleEndian16(3) + littleEndian(1) + littleEndian16(2);
    QTest::newRow("tiff") << tiff
                          << Fields{{tiff.indexOf(littleEndian(299) + littleEndian(1)), 8},
                                    {tiff.indexOf(littleEndian(301) + littleEndian(1)), 8},
                                    {tiff.indexOf(inchUnit) + 8, 2}}
                          << QPoint() << QByteArray();
    // Without rational resolution fields, a new directory is appended at the end, and only the
    // header's first-directory offset at 4 changes to point to it.
    QTest::newRow("tiff without resolution") << tiffOfItsOwn(tiffFieldsOfItsOwn(false)) << Fields{{4, 4}}
                                             << QPoint(tiffOfItsOwn(tiffFieldsOfItsOwn(false)).size(), -1)
                                             << QByteArray();
    // DOUBLE (type 12) resolutions are treated like none: a directory is appended, as in the row
    // above.
    double value = 300;
    const QByteArray asDouble(reinterpret_cast<const char *>(&value), 8);
    const QByteArray doubles = tiffOfItsOwn(tiffFieldsOfItsOwn(false) << damaged::TiffField{282, 12, 1, asDouble}
                                                                    << damaged::TiffField{283, 12, 1, asDouble});
    QTest::newRow("tiff, resolution as doubles") << doubles << Fields{{4, 4}} << QPoint(doubles.size(), -1)
                                                 << QByteArray();
    const QByteArray cut = tiffCutAfterItsFirstPage();
    QTest::newRow("tiff cut after its first page") << cut << Fields{{4, 4}} << QPoint(cut.size(), -1) << QByteArray();

    // Other programs take an Exif resolution before the JFIF density, so
    // both say the same.
    using damaged::bigEndian;
    const QByteArray perInch = damaged::repeated(littleEndian(4800) + littleEndian(1), 2) + littleEndian16(2);
    // The JFIF segment is removed and an Exif segment put where it was. The write then inserts 18
    // new bytes at offset 2, a JFIF segment like the one removed.
    QByteArray exifAlone = damaged::jpeg().remove(2, jfifHeaderEnd - 2);
    exifAlone.insert(2, damaged::exifSegment(true));
    // 16 bytes are the X and Y rationals, which become 4800/1 in little-endian, and the unit
    // becomes 2, per inch.
    QTest::newRow("jpeg, resolution in Exif alone")
        << exifAlone
        << Fields{{exifAlone.indexOf(littleEndian(72) + littleEndian(1)), 16}, {exifAlone.indexOf(inchUnit) + 8, 2}}
        << QPoint(2, jfifHeaderEnd - 2) << perInch;
    const QByteArray both = damaged::jpegWithAfterJfif(damaged::jpeg(), damaged::exifSegment(false));
    const QByteArray bigEndianInchUnit = bigEndian(296, 2) + bigEndian(3, 2) + bigEndian(1, 4) + bigEndian(2, 2);
    // At 13 lie the JFIF unit and two densities, 5 bytes: past the start of image, marker, length,
    // the 5-byte identifier and the 2-byte version. They become 1 and 4800 twice, and the
    // big-endian Exif values become 4800/1 twice and unit 2.
    QTest::newRow("jpeg, resolution in JFIF and in Exif, big-endian")
        << both
        << Fields{{13, 5},
                  {both.indexOf(bigEndian(72, 4) + bigEndian(1, 4)), 16},
                  {both.indexOf(bigEndianInchUnit) + 8, 2}}
        << QPoint() << "\x01" + bigEndian(4800, 2) + bigEndian(4800, 2)
               + damaged::repeated(bigEndian(4800, 4) + bigEndian(1, 4), 2) + bigEndian(2, 2);
    // A copy of its directory after its 66 bytes: two fractions and four
    // entries, the segment and the header telling.
    const QByteArray unitless = damaged::jpegWithAfterJfif(damaged::jpeg(), damaged::exifSegment(true, false));
    // The Exif length field is at 22, since the segment starts at 20, and the TIFF header's
    // first-directory offset is at 20 + 4 + 6 + 4 = 34. 70 bytes are appended to the segment: 16 +
    // 2 + 4 * 12 + 4. The new length is 2 + 6 + 66 + 70, and the directory now begins at 66 + 16.
    QTest::newRow("jpeg, Exif resolution without its unit")
        << unitless << Fields{{13, 5}, {jfifHeaderEnd + 2, 2}, {jfifHeaderEnd + 4 + 6 + 4, 4}}
        << QPoint(jfifHeaderEnd + damaged::exifSegment(true, false).size(), 16 + 2 + 4 * 12 + 4)
        << "\x01" + bigEndian(4800, 2) + bigEndian(4800, 2) + bigEndian(2 + 6 + 66 + 70, 2) + littleEndian(66 + 16);
    // Written where it points, its directory would be lost.
    QByteArray overDirectory = damaged::jpegWithAfterJfif(damaged::jpeg(), damaged::exifSegment(true));
    const QByteArray xEntry = littleEndian16(282) + littleEndian16(5) + littleEndian(1);
    // XResolution's value offset is set to 8, where the directory itself is, so writing there
    // would overwrite the directory's bytes.
    overDirectory.replace(overDirectory.indexOf(xEntry) + 8, 4, littleEndian(8));
    // As in the row above, but with 78 bytes of TIFF data, so the new length is 2 + 6 + 78 + 70
    // and the directory begins at 78 + 16.
    QTest::newRow("jpeg, Exif resolution over its own directory")
        << overDirectory << Fields{{13, 5}, {jfifHeaderEnd + 2, 2}, {jfifHeaderEnd + 4 + 6 + 4, 4}}
        << QPoint(jfifHeaderEnd + damaged::exifSegment(true).size(), 16 + 2 + 4 * 12 + 4)
        << "\x01" + bigEndian(4800, 2) + bigEndian(4800, 2) + bigEndian(2 + 6 + 78 + 70, 2) + littleEndian(78 + 16);
}

// Every byte but the density's stays, and so does the picture.
void TestPictureResolution::writeChangesOnlyTheDensity()
{
    QFETCH(QByteArray, content);
    QFETCH(Fields, fields);
    QFETCH(QPoint, inserted);
    QFETCH(QByteArray, written);
    QTemporaryDir folder;
    const QString path = folder.filePath("picture");
    writeFile(path, content);
    const QImage before = PictureReader(path).read();
    QVERIFY(!before.isNull());

    QVERIFY(PictureResolution::write(path, float(50 * 3779.527587890625), true));
    const QByteArray after = readFile(path);
    // The growth is the row's length, or, for -1, after.size() - content.size().
    const int insertedLength = inserted.y() < 0 ? after.size() - content.size() : inserted.y();
    QCOMPARE(after.size(), content.size() + insertedLength);
    // Every old byte outside a field must still be there, at its old offset or shifted by the
    // growth from inserted.x() on. For the Exif-alone row a byte at 2 is now at 20.
    for (int at = 0; at < content.size(); ++at) {
        const bool field = std::any_of(fields.begin(), fields.end(), [at](const QPoint &f) {
            return at >= f.x() && at < f.x() + f.y();
        });
        const int moved = insertedLength > 0 && at >= inserted.x() ? at + insertedLength : at;
        QVERIFY2(field || after.at(moved) == content.at(at), qPrintable(QString::number(at)));
    }
    // The fields are located in the new file, moved past any insertion, joined in row order and
    // compared in hex.
    if (!written.isEmpty()) {
        QByteArray fieldsAfter;
        for (const QPoint &f : qAsConst(fields)) {
            const int moved = insertedLength > 0 && f.x() >= inserted.x() ? f.x() + insertedLength : f.x();
            fieldsAfter += after.mid(moved, f.y());
        }
        QCOMPARE(fieldsAfter.toHex(), written.toHex());
    }
    // The pixels as PictureReader sees them are unchanged, and both axes carry 188976.
    const QImage read = PictureReader(path).read();
    QCOMPARE(read, before);
    QCOMPARE(read.dotsPerMeterX(), 188976);
    QCOMPARE(read.dotsPerMeterY(), 188976);

    // And again, as every close of the window may: reset to none.
    QVERIFY(PictureResolution::write(path, baseResolution(), false));
    QCOMPARE(PictureReader(path).read(), before);
    QVERIFY(!isCalibrated(magnificationFromDotsPerMetre(PictureReader(path).read().dotsPerMeterX())));
}

QTEST_MAIN(TestPictureResolution)
#include "tst_pictureresolution.moc"
