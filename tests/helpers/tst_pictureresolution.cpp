/*
 * Checks PictureResolution from both ends: how a float resolution in pixels per metre and a
 * calibrated flag become whole dots per metre and a JFIF density, and how write() puts that
 * resolution into an existing file. Pictures are saved by Qt into temporary folders, sometimes
 * patched with the damaged helpers, and read back with QImageReader or PictureReader. A successful
 * write must keep the pixels, and for a JPEG its compressed bytes. A refused write must come fast,
 * allocate little and leave the file and folder as they were, also for a named pipe or under a
 * file size limit.
 */
#include "allocationwatch.h"
#include "damagedpictures.h"
#include "dotspermetre.h"
#include "filesizelimit.h"
#include "namedpipe.h"
#include "picturereader.h"
#include "pictureresolution.h"
#include "testfiles.h"

#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// Rows of colour steps, so that a re-encoded JPEG would differ.
QImage picture()
{
    QImage image(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 5, (x * y) % 256));
    }
    image.setDotsPerMeterX(standardDotsPerMetre);
    image.setDotsPerMeterY(standardDotsPerMetre);
    return image;
}

QImage readPicture(const QString &path)
{
    QImageReader reader(path);
    // Format from the bytes, not the name, so a JPEG saved as p.png still reads as a JPEG.
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

// Where the JFIF segment Qt writes ends: start of image (2), APP0 marker (2) and a segment length
// of 16 that includes its own two bytes.
const int jfifHeaderEnd = 20;
const int jfifLength = 16;

} // namespace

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
};

void TestPictureResolution::dotsPerMetre_data()
{
    QTest::addColumn<float>("pixelsPerMetre");
    QTest::addColumn<bool>("calibrated");
    QTest::addColumn<int>("dots");    // -1: none
    // 50 times 3779.527587890625 is 188976.38, which the calibrated row expects as 188976.
    QTest::newRow("at 50") << float(50 * 3779.527587890625) << true << 188976;
    QTest::newRow("read at 50.006") << 188999.06f << true << 188999;
    // The same value calibrated and not: calibrated, 3779.53 becomes 3780; uncalibrated it becomes
    // 3779, while 1890.0 stays 1890.
    QTest::newRow("at 1") << 3779.527587890625f << true << 3780;
    QTest::newRow("reset") << 3779.527587890625f << false << 3779;
    QTest::newRow("own uncalibrated photo") << 1890.0f << false << 1890;
    // No value comes back for zero, for 3e9, which is past an int's 2147483647, or for infinity
    // and NaN.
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
    QCOMPARE(PictureResolution::dotsPerMetre(pixelsPerMetre, calibrated).value_or(-1), dots);
}

void TestPictureResolution::jpegDensity_data()
{
    QTest::addColumn<int>("dots");
    QTest::addColumn<bool>("calibrated");
    QTest::addColumn<int>("unit");    // 0: none fits
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("readBack");
    // 4800 per inch is 188976.38 per metre, so this row expects inches; 189000 is exactly 1890 per
    // cm, so the next row expects centimetres.
    QTest::newRow("at 50, per inch") << 188976 << true << 1 << 4800 << 188976;
    QTest::newRow("a whole 100, per cm") << 189000 << true << 2 << 1890 << 189000;
    // Calibrated 3780 is expected per cm (38, read back as 3800); uncalibrated 3779 per inch (96).
    // Reading back drops the fraction: 48 per inch is 1889.76 and reads as 1889.
    QTest::newRow("at 1 stays calibrated") << 3780 << true << 2 << 38 << 3800;
    QTest::newRow("reset stays uncalibrated") << 3779 << false << 1 << 96 << 3779;
    QTest::newRow("own uncalibrated photo") << 1890 << false << 1 << 48 << 1889;
    // The most a header holds is nearest; Qt's own writer would wrap it.
    QTest::newRow("beyond what JFIF holds") << 10000000 << true << 2 << 65535 << 6553500;
    // 65536 per cm is one more than 16 bits hold, so it is also held at 65535.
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
    // unit 0 would mean no density is expected; each present row expects one.
    QCOMPARE(density.has_value(), unit != 0);
    if (!density)
        return;
    QCOMPARE(int(density->unit), unit);
    QCOMPARE(int(density->value), value);
    QCOMPARE(density->dotsPerMetre(), readBack);

    // Qt reads it back so.
    QTemporaryDir folder;
    const QString path = folder.filePath("p.jpg");
    // Saved by Qt first, so write() changes a real file, and QImageReader then checks the result
    // against readBack.
    QVERIFY(picture().save(path));
    QVERIFY(PictureResolution::write(path, float(dots), calibrated));
    QCOMPARE(readPicture(path).dotsPerMeterX(), readBack);
    QCOMPARE(readPicture(path).dotsPerMeterY(), readBack);
}

void TestPictureResolution::writeKeepsThePixels_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<int>("headerLength");    // of the JFIF segment; 0: none
    QTest::addColumn<int>("dots");
    QTest::newRow("jpeg") << "p.jpg" << QByteArray("jpeg") << jfifLength << 188976;
    // 0 strips the JFIF segment; 2, 3 and 15 keep it but with a length too short for the density;
    // jfifLength leaves Qt's own header as it is.
    QTest::newRow("jpeg without JFIF header") << "p.jpg" << QByteArray("jpeg") << 0 << 188976;
    QTest::newRow("jpeg named otherwise") << "p.png" << QByteArray("jpeg") << jfifLength << 188976;
    // Too short to hold a density: a header of its own goes before it.
    QTest::newRow("jpeg, JFIF segment of length 2") << "p.jpg" << QByteArray("jpeg") << 2 << 188976;
    QTest::newRow("jpeg, JFIF segment of length 3") << "p.jpg" << QByteArray("jpeg") << 3 << 188976;
    QTest::newRow("jpeg, JFIF segment of length 15") << "p.jpg" << QByteArray("jpeg") << 15 << 188976;
    QTest::newRow("png") << "p.png" << QByteArray("png") << 0 << 188976;
    QTest::newRow("bmp") << "p.bmp" << QByteArray("bmp") << 0 << 188976;
    QTest::newRow("tiff, in whole dots per inch") << "p.tif" << QByteArray("tiff") << 0 << 188976;
}

void TestPictureResolution::writeKeepsThePixels()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    QFETCH(int, headerLength);
    QFETCH(int, dots);
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    // The reference pixels are read from the saved file, not taken from picture(), so JPEG loss
    // does not count against write().
    QVERIFY(picture().save(path, format.constData(), 95));
    const bool jfif = headerLength == jfifLength;
    // Only JPEG rows other than jfifLength are patched: for 0, bytes 2 to 19 are removed;
    // otherwise the big-endian length at offset 4 is rewritten.
    if (format == "jpeg" && !jfif) {
        QByteArray bytes = readFile(path);
        if (headerLength == 0)
            bytes.remove(2, jfifHeaderEnd - 2);
        else
            bytes.replace(4, 2, damaged::bigEndian(quint32(headerLength), 2));
        writeFile(path, bytes);
    }
    // before holds the patched file, the baseline for the compressed-data check below.
    const QByteArray before = readFile(path);
    const QImage pixels = readPicture(path);
    QVERIFY(!pixels.isNull());

    QVERIFY(PictureResolution::write(path, float(50 * 3779.527587890625), true));
    const QImage after = readPicture(path);
    // The format found from the content must stay the one saved, including a JPEG under a .png
    // name.
    QCOMPARE(QImageReader(path).format(), format);
    QCOMPARE(after.convertToFormat(QImage::Format_RGB32), pixels.convertToFormat(QImage::Format_RGB32));
    // Magnification is compared to two decimals, 50.00 as 5000, because TIFF is not held to the
    // exact dots checked next.
    QCOMPARE(qRound(magnificationFromDotsPerMetre(after.dotsPerMeterX()) * 100), 5000);
    if (format != "tiff")
        QCOMPARE(after.dotsPerMeterX(), dots);
    if (format == "jpeg") {
        // The compressed data are the very same bytes behind the header.
        const QByteArray bytes = readFile(path);
        // With Qt's header both files share the bytes from 20 on. Without one, or with a short
        // one, everything after the start of image must follow a fresh 16-byte header, so a short
        // segment survives untouched behind it.
        QCOMPARE(bytes.mid(jfifHeaderEnd), before.mid(jfif ? jfifHeaderEnd : 2));
    }
}

void TestPictureResolution::writeReadsBackAsTheProgramReads_data()
{
    QTest::addColumn<QByteArray>("content");
    using damaged::jpegSegment;
    using damaged::jpegWithAfterJfif;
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
    QFETCH(QByteArray, content);
    QTemporaryDir folder;
    const QString path = folder.filePath("p.jpg");
    writeFile(path, content);
    QVERIFY(PictureResolution::write(path, float(50 * 3779.527587890625), true));
    // Read back through PictureReader, as the program reads, and expected at the 188976 that
    // write() was given.
    QCOMPARE(PictureReader(path).read().dotsPerMeterX(), 188976);
}

void TestPictureResolution::nothingToWriteInto_data()
{
    QTest::addColumn<QByteArray>("content");    // empty: no file
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("not a picture") << QByteArray("just some text, not a picture");
    // Not content but a marker: nothingToWriteInto() turns it into the first 100 bytes of a PNG
    // saved by Qt.
    QTest::newRow("truncated png") << QByteArray("png");
    QTest::newRow("jpeg declaring 61841 x 61841") << damaged::jpegDeclaring(QSize(61841, 61841));
    QTest::newRow("jpeg declaring 20000 x 20000") << damaged::jpegDeclaring(QSize(20000, 20000));
    QTest::newRow("png text claiming 2 GB") << damaged::pngWithTextClaiming(0x7FFFFFFF);
    QTest::newRow("jpeg that does not decode") << damaged::jpegThatDoesNotDecode();
    // Lengths 0 and 1 are below the two bytes that the length field takes; 0xFFFF runs past the
    // end of the file.
    QTest::newRow("jpeg, JFIF segment of length 0") << damaged::jpegWithFirstSegmentLength(0);
    QTest::newRow("jpeg, JFIF segment of length 1") << damaged::jpegWithFirstSegmentLength(1);
    QTest::newRow("jpeg, JFIF segment past the end") << damaged::jpegWithFirstSegmentLength(0xFFFF);
    // The second one is the density a reader takes.
    QTest::newRow("jpeg, JFIF segment twice") << damaged::jpegWithJfifTwice();
    damaged::TiffLayout pages;
    pages.pages = 2;
    // tiffMade links two directories here, the first one pointing at the second.
    QTest::newRow("tiff of two pages") << damaged::tiffMade(pages);
    // Formats that carry no density, so a picture written anew would read
    // at the screen's.
    for (const char *format : {"ppm", "pgm", "ico", "xpm", "wbmp"})
        QTest::newRow(format) << damaged::encoded(picture(), format);
}

void TestPictureResolution::nothingToWriteInto()
{
    QFETCH(QByteArray, content);
    QTemporaryDir folder;
    // The name is p.png for every row, so a JPEG or TIFF must be refused by its content.
    const QString path = folder.filePath("p.png");
    QByteArray bytes = content;
    if (content == "png") {
        QVERIFY(picture().save(path));
        bytes = readFile(path).left(100);
    }
    // Empty content leaves no file at the path, which is the missing row.
    if (!bytes.isEmpty())
        writeFile(path, bytes);

    QElapsedTimer elapsed;
    elapsed.start();
    // Watched only over write(), once the file is in place.
    const AllocationWatch allocations;
    QVERIFY(!PictureResolution::write(path, 188976.4f, true));
    // Refused from the header alone, not after decoding what it declares.
    QVERIFY2(elapsed.elapsed() < 1000, qPrintable(QString::number(elapsed.elapsed())));
    QVERIFY2(allocations.largest() < 4 * 1024 * 1024, qPrintable(QString::number(allocations.largest())));
    // The file exists only when the row wrote one, with its bytes unchanged, and the folder holds
    // no other file, hidden ones included.
    QCOMPARE(QFile::exists(path), !bytes.isEmpty());
    QCOMPARE(readFile(path), bytes);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), bytes.isEmpty() ? 0 : 1);
}

// Opening one to read would wait for a writer for ever.
void TestPictureResolution::namedPipeIsNeverOpened()
{
    QTemporaryDir folder;
    const NamedPipe pipe(folder.filePath("p.jpg"));
    QVERIFY(pipe.isMade());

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
        // Half the original size, so any rewrite of the whole file fails partway; the limit lives
        // only inside these braces, before the checks read the file.
        const FileSizeLimit nearlyFull(rlim_t(before.size() / 2));
        QVERIFY(!PictureResolution::write(path, float(50 * 3779.527587890625), true));
    }
    // A failed write must leave the original bytes, with no partial or extra file beside them.
    QCOMPARE(readFile(path), before);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void TestPictureResolution::savedJpegCarriesTheNearestDensity_data()
{
    QTest::addColumn<int>("dotsPerMetre");
    QTest::addColumn<int>("readBack");
    QTest::newRow("at 50") << 188976 << 188976;
    // 1890 reads back as 1889, as in the uncalibrated jpegDensity row, and both large values come
    // back held at 65535 per cm.
    QTest::newRow("without magnification") << 1890 << 1889;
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
    // save() takes the density from the image itself at quality 95; no calibration flag is passed.
    QVERIFY(PictureResolution::save(image, folder.filePath("p.jpg"), 95));
    const QImage saved = readPicture(folder.filePath("p.jpg"));
    QCOMPARE(saved.dotsPerMeterX(), readBack);
    QCOMPARE(saved.dotsPerMeterY(), readBack);
}

QTEST_MAIN(TestPictureResolution)
#include "tst_pictureresolution.moc"
