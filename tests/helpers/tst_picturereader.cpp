/*
 * Drives PictureReader through QtTest over pictures written into temporary folders, most of them
 * built by the damaged helpers. Each read of a refused file is timed and its allocations watched.
 * So a header that declares a huge picture must be turned down from what it declares, not after
 * decoding, and the file must be left as it was. main sets the font resolution before the
 * application exists; resolution() relies on it to tell the screen's value apart from the one
 * expected for pictures that store none.
 */
#include "allocationwatch.h"
#include "damagedpictures.h"
#include "namedpipe.h"
#include "picturereader.h"
#include "testfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

// What a refused picture may cost at most.
constexpr qint64 refusalMilliseconds = 1000;
// With refusalMilliseconds, the ceiling reading() sets for a refused file: 4 MiB, far below the
// 400 MB that 10000 x 10000 comes to at four bytes a pixel.
constexpr std::size_t refusalBytes = 4 * 1024 * 1024;

} // namespace

class TestPictureReader : public QObject
{
    Q_OBJECT

private slots:
    void reading_data();
    void reading();
    void namedPipeIsNeverOpened();
    void resolution_data();
    void resolution();
    void bounds_data();
    void bounds();
};

void TestPictureReader::reading_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("kind");    // "file", "folder" or "missing"
    QTest::addColumn<QByteArray>("format");    // empty: refused or unreadable

    using namespace damaged;
    const QByteArray none;
    QTest::newRow("jpeg") << jpeg() << "file" << QByteArray("jpeg");
    QTest::newRow("png") << png() << "file" << QByteArray("png");
    QTest::newRow("bmp") << encoded(picture(), "BMP") << "file" << QByteArray("bmp");
    QTest::newRow("tiff") << encoded(picture(), "TIFF") << "file" << QByteArray("tiff");
    // 61841 x 61841 and 10000 x 10000 break the area bound that bounds() tests, 20001 x 8 only the
    // side bound, so each way of being too large is covered.
    QTest::newRow("jpeg declaring 61841 x 61841") << jpegDeclaring(QSize(61841, 61841)) << "file" << none;
    QTest::newRow("jpeg declaring 10000 x 10000") << jpegDeclaring(QSize(10000, 10000)) << "file" << none;
    QTest::newRow("jpeg declaring 20001 x 8") << jpegDeclaring(QSize(20001, 8)) << "file" << none;
    QTest::newRow("bmp declaring 16000 x 16000") << bmpDeclaring(QSize(16000, 16000)) << "file" << none;
    // 0xFFFF runs the first segment far past the end of the small file; a length of 1 is less than
    // the two bytes the length field itself takes.
    QTest::newRow("jpeg segment past the end") << jpegWithFirstSegmentLength(0xFFFF) << "file" << none;
    QTest::newRow("jpeg segment shorter than its length") << jpegWithFirstSegmentLength(1) << "file"
                                                          << none;
    QTest::newRow("jpeg cut before its scan") << jpeg().left(100) << "file" << none;
    // 0x7FFFFFFF claims a text chunk of about 2 GB; a reader that allocated by the claimed length
    // would break refusalBytes.
    QTest::newRow("png text claiming 2 GB") << pngWithTextClaiming(0x7FFFFFFF) << "file" << none;
    QTest::newRow("png text past the end") << pngWithTextClaiming(5000) << "file" << none;
    QTest::newRow("png cut in its image data") << png().left(png().size() - 20) << "file" << none;
    QTest::newRow("text") << QByteArray("no picture at all") << "file" << none;
    QTest::newRow("empty") << QByteArray() << "file" << none;
    // These rows carry no content: reading() makes a directory at the path, or leaves nothing
    // there.
    QTest::newRow("folder") << none << "folder" << none;
    QTest::newRow("missing") << none << "missing" << none;
}

void TestPictureReader::reading()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, kind);
    QFETCH(QByteArray, format);
    QTemporaryDir folder;
    // Every row uses the same .jpg name, so a PNG, BMP or TIFF must be found by its content.
    const QString path = folder.filePath("picture.jpg");
    if (kind == QLatin1String("file"))
        writeFile(path, content);
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(path));

    QElapsedTimer elapsed;
    elapsed.start();
    // Made after the timer is started and just before the reader, so both measure only the
    // construction and the read.
    const AllocationWatch allocations;
    PictureReader reader(path);
    const QImage image = reader.read();

    // An empty format means every query must show refusal: canRead false, a null image and, below,
    // no valid size.
    QCOMPARE(reader.canRead(), !format.isEmpty());
    QCOMPARE(reader.format(), format);
    QCOMPARE(image.isNull(), format.isEmpty());
    if (!format.isEmpty()) {
        // 64 x 48 is the default size of damaged::picture(), which every readable row encodes.
        QCOMPARE(reader.size(), QSize(64, 48));
        QCOMPARE(image.size(), QSize(64, 48));
        return;
    }
    QVERIFY(!reader.size().isValid());
    QVERIFY2(elapsed.elapsed() < refusalMilliseconds, qPrintable(QString::number(elapsed.elapsed())));
    QVERIFY2(allocations.largest() < refusalBytes, qPrintable(QString::number(allocations.largest())));
    // A refusal must not touch the file: its bytes read back as they were written.
    QCOMPARE(readFile(path), content);
}

// Opening one to read would wait for a writer for ever.
void TestPictureReader::namedPipeIsNeverOpened()
{
    QTemporaryDir folder;
    const NamedPipe pipe(folder.filePath("picture.jpg"));
    QVERIFY(pipe.isMade());

    PictureReader reader(folder.filePath("picture.jpg"));

    QVERIFY(!reader.canRead());
    QVERIFY(reader.read().isNull());
    QVERIFY(!pipe.wasOpened());
}

namespace {

QImage pictureAt(int dotsPerMetre)
{
    QImage image = damaged::picture();
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    return image;
}

QByteArray withoutPngChunk(QByteArray png, const char *type)
{
    // The four bytes before the type are the chunk's big-endian length; the chunk takes 12 more
    // for length, type and check.
    const int at = png.indexOf(type) - 4;
    return png.remove(at, 12 + int(qFromBigEndian<quint32>(png.constData() + at)));
}

QByteArray withJfifUnit(QByteArray jpeg, char unit)
{
    // In a JFIF header the unit byte comes after the start of image, the APP0 marker, the length,
    // JFIF\0 and the version, at offset 13; unit 0 gives a density with no unit.
    jpeg[13] = unit;
    return jpeg;
}

} // namespace

void TestPictureReader::resolution_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("dotsPerMetre");
    using damaged::encoded;
    const QByteArray png50 = encoded(pictureAt(189000), "PNG");
    const QByteArray jpeg50 = encoded(pictureAt(189000), "JPG");
    QTest::newRow("png") << png50 << 189000;
    // With no stored resolution the rows expect 3780, not the 3937 that a new QImage gets here.
    QTest::newRow("png without pHYs") << withoutPngChunk(png50, "pHYs") << 3780;
    // pHYs + 12 skips the type and both 4-byte densities to land on the unit byte, where 0 is
    // PNG's unknown unit.
    QTest::newRow("png in no unit") << QByteArray(png50).replace(png50.indexOf("pHYs") + 12, 1, "\0", 1) << 3780;
    QTest::newRow("jpeg") << jpeg50 << 189000;
    QTest::newRow("jpeg in no unit") << withJfifUnit(jpeg50, 0) << 3780;
    // Bytes 2 to 19 are the whole JFIF segment as Qt writes it, marker and length included, so
    // only the start of image stays in front of the rest.
    QTest::newRow("jpeg without JFIF") << jpeg50.left(2) + jpeg50.mid(20) << 3780;
    // Too short for the decoder to take as JFIF: its last two bytes dropped.
    QTest::newRow("jpeg with a JFIF segment of 14") << QByteArray(jpeg50).remove(18, 2).replace(4, 2, "\0\x0e", 2)
                                                   << 3780;
    QTest::newRow("bmp") << encoded(pictureAt(5000), "BMP") << 5000;
}

// Qt gives a picture that stores none the screen's resolution, which is not
// the standard one here.
void TestPictureReader::resolution()
{
    QFETCH(QByteArray, content);
    QFETCH(int, dotsPerMetre);
    // 100 per inch from main's QT_FONT_DPI is 3937 per metre; this check shows that the screen's
    // value is not the 3780 expected for pictures that store none.
    QCOMPARE(QImage(1, 1, QImage::Format_RGB32).dotsPerMeterX(), 3937);
    QTemporaryDir folder;
    writeFile(folder.filePath("picture"), content);
    const QImage image = PictureReader(folder.filePath("picture")).read();
    QCOMPARE(image.size(), QSize(64, 48));
    QCOMPARE(image.dotsPerMeterX(), dotsPerMetre);
    QCOMPARE(image.dotsPerMeterY(), dotsPerMetre);
}

void TestPictureReader::bounds_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("within");

    // The rows set the bounds: each side at most 20000, and fewer than 100,000,000 pixels, the 400
    // MB of the names at four bytes a pixel, so 9999 x 9999 passes and 10000 x 10000 does not.
    QTest::newRow("a camera's photo") << QSize(2592, 1944) << true;
    QTest::newRow("9999 x 9999") << QSize(9999, 9999) << true;
    QTest::newRow("20000 x 4999") << QSize(20000, 4999) << true;
    QTest::newRow("20000 x 5000, 400 MB") << QSize(20000, 5000) << false;
    QTest::newRow("10000 x 10000, 400 MB") << QSize(10000, 10000) << false;
    QTest::newRow("20001 wide") << QSize(20001, 1) << false;
    QTest::newRow("20001 high") << QSize(1, 20001) << false;
    QTest::newRow("65535 x 65535") << QSize(65535, 65535) << false;
    // Empty sizes are out of bounds, a single zero side as much as both.
    QTest::newRow("nothing") << QSize(0, 0) << false;
    QTest::newRow("no width") << QSize(0, 100) << false;
}

void TestPictureReader::bounds()
{
    QFETCH(QSize, size);
    QFETCH(bool, within);
    QCOMPARE(PictureReader::isWithinBounds(size), within);
}

int main(int argc, char *argv[])
{
    // A screen of 100 dpi, as many X servers have.
    qputenv("QT_FONT_DPI", "100");
    // The environment variable has to be set before this constructor so that qExec runs with 100
    // dpi in force.
    QGuiApplication app(argc, argv);
    TestPictureReader test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_picturereader.moc"
