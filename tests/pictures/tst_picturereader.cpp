/*
 * Tests PictureReader against pictures built in memory, many damaged or made to cost a decoder
 * much memory or time. Each reading row writes its bytes to a file named picture.jpg, so the
 * format must come from content. It reads the file with BytesRead and AllocationWatch running and
 * checks the bytes read, the largest allocation, the format reported and that a refused file is
 * left as it was. Other tests cover a named pipe, the resolution a read picture carries, also
 * through a scaled read, and the size and format bounds the reader allows.
 */
#include "allocationwatch.h"
#include "bytesread.h"
#include "damagedpictures.h"
#include "namedpipe.h"
#include "picturereader.h"
#include "testfiles.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

// What reading a picture, or refusing it, may cost at most: its bytes read
// twice (walked, then decoded) and a buffer more, and a little memory.
constexpr qint64 readingRoom = 64 * 1024;
// No single allocation may reach 4 MiB, 4,194,304 bytes, so holding one of the multi-megabyte rows
// whole, or sizing a buffer from a large declared dimension, fails the row.
constexpr std::size_t readingBytes = 4 * 1024 * 1024;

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
    // Each declared size is past isWithinBounds: 10000 × 10000 at 4 bytes a pixel is 400,000,000
    // bytes, and 20001 is past the largest side, so the reader must refuse from the header.
    QTest::newRow("jpeg declaring 61841 x 61841") << jpegDeclaring(QSize(61841, 61841)) << "file" << none;
    QTest::newRow("jpeg declaring 10000 x 10000") << jpegDeclaring(QSize(10000, 10000)) << "file" << none;
    QTest::newRow("jpeg declaring 20001 x 8") << jpegDeclaring(QSize(20001, 8)) << "file" << none;
    // 16000 × 16000 is 256,000,000 pixels, over a billion bytes at 4 a pixel.
    QTest::newRow("bmp declaring 16000 x 16000") << bmpDeclaring(QSize(16000, 16000)) << "file" << none;
    QTest::newRow("bmp stored top down") << bmpTopDown() << "file" << QByteArray("bmp");
    // Bytes 22 to 25 of a BMP hold its height, negative when stored top down; 0x80000000 is the
    // most negative 32-bit value, whose magnitude no positive int holds.
    QTest::newRow("bmp stored top down, 2147483648 high")
        << QByteArray(bmpTopDown()).replace(22, 4, littleEndian(0x80000000)) << "file" << none;
    // The first segment's length is set to 0xFFFF, reaching past the file, then to 1, less than
    // the two bytes a JPEG length counts for itself.
    QTest::newRow("jpeg segment past the end") << jpegWithFirstSegmentLength(0xFFFF) << "file" << none;
    QTest::newRow("jpeg segment shorter than its length") << jpegWithFirstSegmentLength(1) << "file"
                                                          << none;
    QTest::newRow("jpeg cut before its scan") << jpeg().left(100) << "file" << none;
    // Its decoder tells an image format that is no value of the type.
    QTest::newRow("jpeg of a damaged frame, found by fuzzing")
        << QByteArray::fromBase64(
                                    "/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAMCAgICAgMCAgIBHgMDAwMEBgQEBAQECAYGBQYJCAoKCQgJCQoMDwwKCw4LCQkN"
                                    "EQ0ODxAQERAKDBITEt7e3t7e3t7e3t7e3gKxYsWLFixYsWLFixYsWLFixYsWLFixYsWLFixYsWLFixYsWLFixYsWLFj/xAAV"
                                    "EAEBAAAAAAAAAAAAAAAAAAAAMf/aAAgBAQAGPwKqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqr/xAAUEAEAAAAAAAAAAAAAAAAA"
                                    "AABQ/9oACAEBAAE/IUKqqqqoAAAAAqqqqqv/2gAIAQEAAAAQAAAA/wD/AP8A/8QAFxAAAwEAAAAAAAAAAAAAAAAAABHw8f/a"
                                    "AAgBAQABPxCWSyWSyWSyWSxtjbG2NsbY2xtjbLZbLZbLZbLZbLZbLZbLZbLZbE2JsTYmxNibE2Jslkslkslkslks/9k=")
        << "file" << none;
    QTest::newRow("png text claiming 2 GB") << pngWithTextClaiming(0x7FFFFFFF) << "file" << none;
    QTest::newRow("png text past the end") << pngWithTextClaiming(5000) << "file" << none;
    QTest::newRow("png cut in its image data") << png().left(png().size() - 20) << "file" << none;
    QTest::newRow("text") << QByteArray("no picture at all") << "file" << none;
    QTest::newRow("empty") << QByteArray() << "file" << none;
    QTest::newRow("folder") << none << "folder" << none;
    QTest::newRow("missing") << none << "missing" << none;

    // Many markers, each of which the walk once read 64 KiB for, and which
    // the decoder keeps in a list that costs more with every one.
    const QByteArray jpegStart = jpeg().left(2);
    // jpegStart is the start-of-image marker and jpegRest everything after it, so whatever is
    // repeated goes before the rest of the file.
    const QByteArray jpegRest = jpeg().mid(2);
    // 4,000,000 stuffed zeros make 8,000,000 bytes, about twice readingBytes, and the picture must
    // still read, so they are passed over but never held at once.
    QTest::newRow("jpeg, 4 000 000 stuffed zeros before its frame")
        << jpegStart + repeated(QByteArray("\xFF\x00", 2), 4'000'000) + jpegRest << "file" << QByteArray("jpeg");
    QTest::newRow("jpeg, 1 000 000 restart markers before its frame")
        << jpegStart + repeated(QByteArray("\xFF\xD0", 2), 1'000'000) + jpegRest << "file" << none;
    QTest::newRow("jpeg, 160 000 empty APP15 segments")
        << jpegStart + repeated(jpegSegment(0xEF, QByteArray()), 160'000) + jpegRest << "file" << none;
    const QByteArray comment = jpegSegment(0xFE, QByteArray());
    // 3,000 empty comments still read, while 160,000 are refused, before the frame or after the
    // scan.
    QTest::newRow("jpeg, 3 000 comments") << jpegStart + repeated(comment, 3'000) + jpegRest << "file"
                                          << QByteArray("jpeg");
    QTest::newRow("jpeg, 160 000 comments") << jpegStart + repeated(comment, 160'000) + jpegRest << "file"
                                            << none;
    QTest::newRow("jpeg, 1 000 000 comments") << jpegStart + repeated(comment, 1'000'000) + jpegRest << "file"
                                              << none;
    QTest::newRow("jpeg, 160 000 comments after its scan")
        << jpeg().chopped(2) + repeated(comment, 160'000) + jpeg().right(2) << "file" << none;
    // The decoder keeps comments, EXIF and ICC segments whole, the comments
    // again as text, and passes over the other application segments.
    const QByteArray full(65533, 'a');
    // Each segment carries 65533 bytes; 10 of them, about 640 KB, still read, while 300 comments,
    // EXIF or ICC segments, 19,659,900 bytes the decoder would keep, are refused, and 300 APP3
    // segments read because it passes over them.
    QTest::newRow("jpeg, 10 comments of 64 KB") << jpegStart + repeated(jpegSegment(0xFE, full), 10) + jpegRest
                                                << "file" << QByteArray("jpeg");
    for (const auto &[name, code] : {std::pair("comments", 0xFE), std::pair("EXIF segments", 0xE1),
                                     std::pair("ICC segments", 0xE2)}) {
        QTest::newRow(qPrintable(QString("jpeg, 300 %1 of 64 KB").arg(name)))
            << jpegStart + repeated(jpegSegment(quint8(code), full), 300) + jpegRest << "file" << none;
    }
    QTest::newRow("jpeg, 100 comments of 64 KB") << jpegStart + repeated(jpegSegment(0xFE, full), 100) + jpegRest
                                                 << "file" << none;
    QTest::newRow("jpeg, 300 APP3 segments of 64 KB")
        << jpegStart + repeated(jpegSegment(0xE3, full), 300) + jpegRest << "file" << QByteArray("jpeg");

    // A PNG's chunks are read up to its end, and what they unpack to counts.
    QTest::newRow("png, 1 000 000 empty chunks before its image data")
        << pngWith(repeated(pngChunk("emPt", QByteArray()), 1'000'000)) << "file" << QByteArray("png");
    // Only the chunk's length field and type and keyword follow the image data, the length
    // claiming 0x7FFFFFF0 bytes the file lacks.
    QTest::newRow("png, text after its image data claiming 0x7FFFFFF0 bytes")
        << pngWith(bigEndian(0x7FFFFFF0, 4) + "tEXtComment", true) << "file" << none;
    // Sixteen rows, each a filter byte and 16 pixels of 4 bytes: 16 × 65 = 1040 bytes, the
    // unpacked size of the 16 × 16 picture, whereas 16 MiB unpacked under the same header is
    // refused.
    const QByteArray rows16(16 * (1 + 16 * 4), '\0');
    QTest::newRow("png of 16 x 16") << pngMade(QSize(16, 16), compressed(rows16)) << "file" << QByteArray("png");
    QTest::newRow("png of 16 x 16, image data that unpack to 16 MB")
        << pngMade(QSize(16, 16), compressed(QByteArray(16 * 1024 * 1024, '\0'))) << "file" << none;
    // A zTXt chunk: its keyword, a zero ending it, a compression method byte of zero, then 1 MiB
    // of text deflated; one reads, while 1000 would unpack to about 1 GiB.
    const QByteArray megabyteText = pngChunk("zTXt", "Comment" + QByteArray(2, '\0')
                                                         + compressed(QByteArray(1024 * 1024, 'a')));
    QTest::newRow("png, a compressed text of 1 MB") << pngWith(megabyteText) << "file" << QByteArray("png");
    QTest::newRow("png, 1000 compressed texts of 1 MB") << pngWith(repeated(megabyteText, 1000)) << "file"
                                                        << none;
    // Decoded at 8 bytes a pixel, not the 4 of most pictures.
    QTest::newRow("png of 9999 x 9999 at 16 bits a sample")
        << pngMade(QSize(9999, 9999), compressed(rows16), 16) << "file" << none;
    // Few bits a pixel as decoded, but 4 bytes as the preview's pixmap and
    // as Qt's scaled read.
    QTest::newRow("png of 20000 x 20000 at 1 bit a pixel")
        << pngMade(QSize(20000, 20000), compressed(QByteArray(2501, '\0')), 1, 0) << "file" << none;
    // The 1-bit row above holds a single row of data, a filter byte and 2500 bytes for 20000
    // pixels, and this one a filter byte and 19999 bytes; each picture is about 400,000,000
    // pixels, some 1.6 GB at 4 bytes a pixel.
    QTest::newRow("png of 19999 x 19999 in grey")
        << pngMade(QSize(19999, 19999), compressed(QByteArray(20000, '\0')), 8, 0) << "file" << none;

    // A progressive JPEG's decoder holds every coefficient, and goes through
    // every block for every scan, data or none.
    QTest::newRow("progressive jpeg") << progressiveJpeg() << "file" << QByteArray("jpeg");
    QTest::newRow("progressive jpeg, 3900 scans more") << progressiveJpegDeclaring(QSize(64, 48), 3900)
                                                        << "file" << QByteArray("jpeg");
    // 8500 × 8500 is 289,000,000 bytes at 4 a pixel and 4000 × 4000 only 64,000,000, both within
    // the size bound, so these rows are refused for the decoder's coefficients and its passes over
    // every block in every scan.
    QTest::newRow("progressive jpeg declaring 8500 x 8500")
        << progressiveJpegDeclaring(QSize(8500, 8500)) << "file" << none;
    QTest::newRow("progressive jpeg declaring 4000 x 4000, 3900 scans more")
        << progressiveJpegDeclaring(QSize(4000, 4000), 3900) << "file" << none;
    QTest::newRow("progressive jpeg declaring 4000 x 4000, 300 scans more")
        << progressiveJpegDeclaring(QSize(4000, 4000), 300) << "file" << none;
    // A block costs arithmetic coding several times what it costs Huffman
    // coding, and a restart after every unit more.
    QTest::newRow("arithmetic progressive jpeg, 3900 scans more")
        << jpegCodedAs(progressiveJpegDeclaring(QSize(64, 48), 3900), 0xCA) << "file" << QByteArray("jpeg");
    QTest::newRow("progressive jpeg, restart interval 1, 3900 scans more")
        << jpegWithRestartInterval(progressiveJpegDeclaring(QSize(64, 48), 3900), 1) << "file"
        << QByteArray("jpeg");
    QTest::newRow("arithmetic progressive jpeg declaring 4000 x 4000, 150 scans more")
        << jpegCodedAs(progressiveJpegDeclaring(QSize(4000, 4000), 150), 0xCA) << "file" << none;
    QTest::newRow("progressive jpeg declaring 4000 x 4000, restart interval 1, 150 scans more")
        << jpegWithRestartInterval(progressiveJpegDeclaring(QSize(4000, 4000), 150), 1) << "file" << none;
    QTest::newRow("arithmetic progressive jpeg declaring 4000 x 4000, restart interval 1, 150 scans more")
        << jpegWithRestartInterval(jpegCodedAs(progressiveJpegDeclaring(QSize(4000, 4000), 150), 0xCA), 1)
        << "file" << none;
    // 0xC9 marks an arithmetic sequential frame as 0xCA above marks an arithmetic progressive one;
    // at 64 × 48 both still read, even with 3900 scans more.
    QTest::newRow("arithmetic jpeg") << jpegCodedAs(jpeg(), 0xC9) << "file" << QByteArray("jpeg");

    // The decoder holds a whole tile.
    QTest::newRow("tiff") << tiffMade({}) << "file" << QByteArray("tiff");
    TiffLayout tiled;
    tiled.tile = QSize(256, 256);
    QTest::newRow("tiff of 16 x 16 in tiles of 256 x 256") << tiffMade(tiled) << "file" << QByteArray("tiff");
    // A tile 0x40000000 wide is 1,073,741,824 pixels a row, and one of 8192 × 8192 is 67,108,864
    // pixels, past the 4 MiB allocation bound at even one byte each, though the picture is 16 ×
    // 16.
    tiled.tile = QSize(0x40000000, 16);
    QTest::newRow("tiff of 16 x 16 in a tile 0x40000000 wide") << tiffMade(tiled) << "file" << none;
    tiled.tile = QSize(65536, 65536);
    QTest::newRow("tiff of 16 x 16 in a tile of 65536 x 65536") << tiffMade(tiled) << "file" << none;
    tiled.tile = QSize(8192, 8192);
    QTest::newRow("tiff of 16 x 16 in a tile of 8192 x 8192") << tiffMade(tiled) << "file" << none;
    // Three 16-bit samples are 6 bytes a pixel: 99,980,001 pixels make 599,880,006 bytes, where 4
    // bytes a pixel would stay within the bound.
    TiffLayout deep;
    deep.size = QSize(9999, 9999);
    deep.bitsPerSample = 16;
    deep.samples = 3;
    QTest::newRow("tiff of 9999 x 9999 at 16 bits a sample") << tiffMade(deep) << "file" << none;
    TiffLayout pages;
    pages.pages = 2;
    QTest::newRow("tiff of two pages") << tiffMade(pages) << "file" << QByteArray("tiff");
    // The decoder holds a tile of every plane at once.
    TiffLayout planes;
    planes.samples = 3;
    planes.planesApart = true;
    QTest::newRow("tiff of 16 x 16 in planes apart") << tiffMade(planes) << "file" << QByteArray("tiff");
    // 8000 × 8000 is within the size bound at 256,000,000 bytes, but a tile of 16000 × 16000 for
    // each of the three planes is not.
    planes.size = QSize(8000, 8000);
    planes.tile = QSize(16000, 16000);
    QTest::newRow("tiff of 8000 x 8000 in planes apart, tiles of 16000 x 16000")
        << tiffMade(planes) << "file" << none;
    // PixarLog unpacks a strip of the picture's width to 16 bits a sample,
    // tiled or not; LERC unpacks a block into a second one.
    constexpr quint16 pixarLog = 32909;
    constexpr quint16 lerc = 34887;
    // 7000 × 7000 passes the bound at 196,000,000 bytes, but three 16-bit samples make 294,000,000
    // bytes as PixarLog unpacks them; 9000 × 9000 below passes at 324,000,000 bytes yet is refused
    // in LERC, in grey as in colour.
    TiffLayout coded;
    coded.size = QSize(7000, 7000);
    coded.samples = 3;
    coded.compression = pixarLog;
    QTest::newRow("tiff of 7000 x 7000 in PixarLog, one strip") << tiffMade(coded) << "file" << none;
    coded.tile = QSize(256, 256);
    QTest::newRow("tiff of 7000 x 7000 in PixarLog, tiles of 256 x 256") << tiffMade(coded) << "file" << none;
    coded.size = QSize(9000, 9000);
    coded.tile = QSize();
    coded.compression = lerc;
    QTest::newRow("tiff of 9000 x 9000 in LERC, one strip") << tiffMade(coded) << "file" << none;
    coded.samples = 1;
    QTest::newRow("tiff of 9000 x 9000 in grey in LERC, one strip") << tiffMade(coded) << "file" << none;

    // Formats the program neither takes in nor writes: some wrap a PNG that
    // nothing here would see.
    for (const char *format : {"ico", "icns", "ppm", "pgm", "xpm", "wbmp"}) {
        // Each format must encode in this Qt build, else the row fails here rather than passing
        // with nothing to read.
        const QByteArray content = encoded(picture(), format);
        QVERIFY2(!content.isEmpty(), format);
        QTest::newRow(format) << content << "file" << none;
    }
    QTest::newRow("gif") << gif() << "file" << none;
}

void TestPictureReader::reading()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, kind);
    QFETCH(QByteArray, format);
    QTemporaryDir folder;
    // Every row writes to picture.jpg, so a PNG, BMP or TIFF reported as such shows the format is
    // taken from content; the missing row writes nothing.
    const QString path = folder.filePath("picture.jpg");
    if (kind == QLatin1String("file"))
        writeFile(path, content);
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(path));

    // Both watches start after the file is written and before the reader exists, so they count the
    // reader's work alone, and their counts are taken before readFile adds reads of its own.
    const BytesRead read;
    const AllocationWatch allocations;
    PictureReader reader(path);
    const QImage image = reader.read();

    // For a 10,000-byte file the reader may read at most 20,000 + 65,536 bytes; an empty, folder
    // or missing row allows 65,536.
    QVERIFY2(read.count() >= 0 && read.count() <= 2 * content.size() + readingRoom,
             qPrintable(QString::number(read.count())));
    QVERIFY2(allocations.largest() < readingBytes, qPrintable(QString::number(allocations.largest())));
    QCOMPARE(reader.canRead(), !format.isEmpty());
    QCOMPARE(reader.format(), format);
    QCOMPARE(image.isNull(), format.isEmpty());
    if (!format.isEmpty()) {
        QCOMPARE(reader.size(), image.size());
        // Every accepted row is 64 × 48 or 16 × 16, so a decoder that misreads a dimension still
        // fails here.
        QVERIFY(image.size() == QSize(64, 48) || image.size() == QSize(16, 16));
        return;
    }
    // A refused picture has a valid size exactly when it was refused as too large, so one that
    // could not be parsed reports none; the file stays as it was written.
    QCOMPARE(reader.size().isValid(), reader.isTooLarge());
    QCOMPARE(readFile(path), content);
}

// Opening one to read would wait for a writer for ever.
void TestPictureReader::namedPipeIsNeverOpened()
{
    QTemporaryDir folder;
    // wasOpened must stay false at the end, so the reader has to turn the path away without
    // opening it.
    const NamedPipe pipe(folder.filePath("picture.jpg"));
    QVERIFY(pipe.isMade());

    PictureReader reader(folder.filePath("picture.jpg"));

    QVERIFY(!reader.canRead());
    QVERIFY(reader.read().isNull());
    QVERIFY(!pipe.wasOpened());
}

namespace {

// Both axes get the same density, so each encoder writes equal x and y values.
QImage pictureAt(int dotsPerMetre)
{
    QImage image = damaged::picture();
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    return image;
}

QByteArray withoutPngChunk(QByteArray png, const char *type)
{
    // A PNG chunk is a 4-byte big-endian length, the 4-byte type, the data and a 4-byte check, so
    // the length sits 4 bytes before the type and the chunk is 12 bytes more than its data; a
    // 9-byte pHYs loses 21 bytes. The first occurrence of the type is taken as the chunk, so it
    // must be there.
    const int at = png.indexOf(type) - 4;
    return png.remove(at, 12 + int(qFromBigEndian<quint32>(png.constData() + at)));
}

QByteArray withJfifUnit(QByteArray jpeg, char unit)
{
    // Byte 13 is the JFIF density unit when that segment follows the start marker: 2 bytes of
    // start marker, 2 of segment marker, 2 of length, 5 of JFIF and its zero, then 2 of version.
    jpeg[13] = unit;
    return jpeg;
}

} // namespace

void TestPictureReader::resolution_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("dotsPerMetre");
    QTest::addColumn<int>("dotsPerMetreY");    // -1: as along x
    using damaged::encoded;
    // 189000 dots per metre is about 4800 dpi, far from both the 3780 the reader falls back to and
    // the 3937 of the screen set in main.
    const QByteArray png50 = encoded(pictureAt(189000), "PNG");
    const QByteArray jpeg50 = encoded(pictureAt(189000), "JPG");
    QTest::newRow("png") << png50 << 189000 << -1;
    // With no usable resolution the reader gives 3780, which is 96 / 0.0254 = 3779.53 rounded, not
    // Qt's default.
    QTest::newRow("png without pHYs") << withoutPngChunk(png50, "pHYs") << 3780 << -1;
    // Twelve bytes past the start of the type are its 4 bytes and the two 4-byte densities,
    // reaching the unit byte, here set to zero.
    QTest::newRow("png in no unit") << QByteArray(png50).replace(png50.indexOf("pHYs") + 12, 1, "\0", 1) << 3780 << -1;
    QTest::newRow("jpeg") << jpeg50 << 189000 << -1;
    QTest::newRow("jpeg in no unit") << withJfifUnit(jpeg50, 0) << 3780 << -1;
    // Bytes 2 to 19 are the JFIF segment of the usual length 16 with its marker, 18 bytes, so the
    // rest starts straight after the start marker.
    QTest::newRow("jpeg without JFIF") << jpeg50.left(2) + jpeg50.mid(20) << 3780 << -1;
    // Too short for the decoder to take as JFIF: its last two bytes dropped.
    QTest::newRow("jpeg with a JFIF segment of 14") << QByteArray(jpeg50).remove(18, 2).replace(4, 2, "\0\x0e", 2)
                                                   << 3780 << -1;
    QTest::newRow("bmp") << encoded(pictureAt(5000), "BMP") << 5000 << -1;
    // Bytes 38 to 45 of a BMP are its horizontal and vertical pixels per metre, so 5000 is stored
    // and comes back exact.
    QTest::newRow("bmp stored top down") << damaged::bmpTopDown().replace(38, 8, damaged::littleEndian(5000) + damaged::littleEndian(5000)) << 5000 << -1;
    QTest::newRow("bmp without resolution")
        << encoded(pictureAt(5000), "BMP").replace(38, 8, QByteArray(8, '\0')) << 3780 << -1;
    QTest::newRow("tiff") << encoded(pictureAt(5000), "TIFF") << 5000 << -1;
    damaged::TiffLayout plain;
    plain.size = QSize(64, 48);
    QTest::newRow("tiff without resolution") << damaged::tiffMade(plain) << 3780 << -1;

    // Only a segment the decoder takes as a JFIF header decides, wherever it
    // stands before the end of the image.
    using damaged::jpegSegment;
    using damaged::jpegWithAfterJfif;
    // 300 dpi is 300 / 0.0254 = 11811.02 dots per metre, rounded to 11811.
    const QByteArray jpeg300 = encoded(pictureAt(11811), "JPG");
    QTest::newRow("jpeg at 300 dpi") << jpeg300 << 11811 << -1;
    QTest::newRow("jpeg, a JFXX segment after its JFIF")
        << jpegWithAfterJfif(jpeg300, jpegSegment(0xE0, QByteArray("JFXX\0\x10", 6) + QByteArray(64, 'x')))
        << 11811 << -1;
    QTest::newRow("jpeg, an AVI1 segment after its JFIF")
        << jpegWithAfterJfif(jpeg300, jpegSegment(0xE0, QByteArray("AVI1\0\0\0\0", 8))) << 11811 << -1;
    QTest::newRow("jpeg, a JFIF segment too short after its JFIF")
        << jpegWithAfterJfif(jpeg300, jpegSegment(0xE0, damaged::jfifData(2, 500).left(9))) << 11811 << -1;
    // Unit 2 is per centimetre, so a density of 500 gives 500 × 100 = 50000; before the end marker
    // it replaces the first JFIF, after it it is ignored.
    QTest::newRow("jpeg, a JFIF segment per cm after its scan")
        << jpeg300.chopped(2) + jpegSegment(0xE0, damaged::jfifData(2, 500)) + jpeg300.right(2) << 50000 << -1;
    QTest::newRow("jpeg, a JFIF segment per cm after its end")
        << jpeg300 + jpegSegment(0xE0, damaged::jfifData(2, 500)) << 11811 << -1;

    // The first pHYs whose check is right decides, before the image data.
    using damaged::physData;
    using damaged::pngChunk;
    using damaged::pngWith;
    const QByteArray phys50 = pngChunk("pHYs", physData(189000, 1));
    const QByteArray physNoUnit = pngChunk("pHYs", physData(189000, 0));
    // A pHYs chunk whose check is damaged is skipped; a correctly checked one in no unit still
    // decides, giving 3780 even with a per-metre one after it.
    QTest::newRow("png, pHYs damaged") << pngWith(pngChunk("pHYs", physData(189000, 1), true)) << 3780 << -1;
    QTest::newRow("png, pHYs damaged, then another")
        << pngWith(pngChunk("pHYs", physData(189000, 1), true) + pngChunk("pHYs", physData(50000, 1)))
        << 50000 << -1;
    QTest::newRow("png, pHYs in no unit, then per metre")
        << pngWith(physNoUnit + pngChunk("pHYs", physData(50000, 1))) << 3780 << -1;
    QTest::newRow("png, pHYs per metre, then in no unit") << pngWith(phys50 + physNoUnit) << 189000 << -1;
    QTest::newRow("png, pHYs after its image data") << pngWith(phys50, true) << 3780 << -1;

    // A JFIF density to the nearest dot per metre: 96 dpi is magnification 1.
    QTest::newRow("jpeg at 96 dpi") << damaged::jpegWithAfterJfif(jpeg300.left(2) + jpeg300.mid(20),
                                                                   jpegSegment(0xE0, damaged::jfifData(1, 96)))
                                    << 3780 << -1;

    // A TIFF's resolution in every type and count the decoder takes, axis
    // by axis, its unit inch where it takes none.
    using damaged::littleEndian;
    using damaged::littleEndian16;
    using damaged::TiffField;
    // tiff builds a 64 × 48 TIFF with the given fields, and both puts one value on 282 and 283,
    // which the rows at the end show are the x and y densities; 296 holds the unit.
    const auto tiff = [](const QList<TiffField> &fields) {
        damaged::TiffLayout layout;
        layout.size = QSize(64, 48);
        layout.fields = fields;
        return damaged::tiffMade(layout);
    };
    const auto both = [](quint16 type, const QByteArray &value, quint32 count = 1) {
        return QList<TiffField>{{282, type, count, value}, {283, type, count, value}};
    };
    const QByteArray rational300 = littleEndian(300) + littleEndian(1);
    const TiffField perCm{296, 3, 1, littleEndian16(3)};
    // The float and double are copied as they lie in memory to give the fields' raw bytes.
    double double300 = 300;
    float float300 = 300;
    const QByteArray asDouble(reinterpret_cast<const char *>(&double300), 8);
    const QByteArray asFloat(reinterpret_cast<const char *>(&float300), 4);
    QTest::newRow("tiff at 300 dpi") << tiff(both(5, rational300)) << 11811 << -1;
    QTest::newRow("tiff at 300 dpi as a double") << tiff(both(12, asDouble)) << 11811 << -1;
    QTest::newRow("tiff at 300 dpi as a float") << tiff(both(11, asFloat)) << 11811 << -1;
    QTest::newRow("tiff at 300 dpi, signed fraction") << tiff(both(10, rational300)) << 11811 << -1;
    QTest::newRow("tiff at 300 dpi, signed short") << tiff(both(8, littleEndian16(300))) << 11811 << -1;
    // A byte holds no 300, so this row stores 200: 200 / 0.0254 = 7874.0.
    QTest::newRow("tiff at 300 dpi, byte") << tiff(both(1, QByteArray(1, char(200)))) << 7874 << -1;
    QTest::newRow("tiff at 300 dpi, long8") << tiff(both(16, littleEndian(300) + littleEndian(0))) << 11811 << -1;
    // A count of 2, a negative density and 0/0 are each turned down, leaving 3780.
    QTest::newRow("tiff at 300 dpi, count 2") << tiff(both(5, rational300 + rational300, 2)) << 3780 << -1;
    QTest::newRow("tiff at -300 dpi") << tiff(both(10, littleEndian(quint32(-300)) + littleEndian(1))) << 3780
                                      << -1;
    QTest::newRow("tiff at 0/0 dpi") << tiff(both(5, littleEndian(0) + littleEndian(0))) << 3780 << -1;
    // Unit 3 is per centimetre: 300 × 100 = 30000 per metre, taken as a short or a signed short
    // alike.
    QTest::newRow("tiff at 300 per cm") << tiff(both(5, rational300) << perCm) << 30000 << -1;
    QTest::newRow("tiff at 300 per cm, unit as signed short")
        << tiff(both(5, rational300) << TiffField{296, 8, 1, littleEndian16(3)}) << 30000 << -1;
    QTest::newRow("tiff at 300 in no unit") << tiff(both(5, rational300) << TiffField{296, 3, 1, littleEndian16(1)})
                                            << 3780 << -1;
    // None of these unit fields is taken, so each row falls back to inch and reads 11811, as with
    // no unit field at all.
    for (const auto &[name, unit] : {std::pair("unit 0", TiffField{296, 3, 1, littleEndian16(0)}),
                                     std::pair("unit 4", TiffField{296, 3, 1, littleEndian16(4)}),
                                     std::pair("unit 65538", TiffField{296, 4, 1, littleEndian(65538)}),
                                     std::pair("unit of count 0", TiffField{296, 3, 0, littleEndian16(3)}),
                                     std::pair("unit as a fraction", TiffField{296, 5, 1, littleEndian(3) + littleEndian(1)}),
                                     std::pair("unit as a double", TiffField{296, 12, 1, asDouble})})
        QTest::newRow(qPrintable(QString("tiff at 300, ") + name)) << tiff(both(5, rational300) << unit) << 11811 << -1;
    // Each axis stands alone: the missing one falls back to 3780 while the other keeps 11811.
    QTest::newRow("tiff at 300 dpi along x alone") << tiff({{282, 5, 1, rational300}}) << 11811 << 3780;
    QTest::newRow("tiff at 300 dpi along y alone") << tiff({{283, 5, 1, rational300}}) << 3780 << 11811;
}

// Qt gives a picture that stores none the screen's resolution, which is not
// the standard one here.
void TestPictureReader::resolution()
{
    QFETCH(QByteArray, content);
    QFETCH(int, dotsPerMetre);
    QFETCH(int, dotsPerMetreY);
    // With QT_FONT_DPI at 100 a new QImage has 100 / 0.0254 = 3937 dots per metre, so any 3780
    // below comes from the reader, not from Qt.
    QCOMPARE(QImage(1, 1, QImage::Format_RGB32).dotsPerMeterX(), 3937);
    QTemporaryDir folder;
    writeFile(folder.filePath("picture"), content);
    const QImage image = PictureReader(folder.filePath("picture")).read();
    QCOMPARE(image.size(), QSize(64, 48));
    QCOMPARE(image.dotsPerMeterX(), dotsPerMetre);
    QCOMPARE(image.dotsPerMeterY(), dotsPerMetreY < 0 ? dotsPerMetre : dotsPerMetreY);

    // The thumbnail's read says the same.
    const QImage thumbnail = PictureReader(folder.filePath("picture")).readScaledToWidth(16);
    // Scaling 64 × 48 to width 16 keeps the ratio: 48 × 16 / 64 = 12.
    QCOMPARE(thumbnail.size(), QSize(16, 12));
    QCOMPARE(thumbnail.dotsPerMeterX(), image.dotsPerMeterX());
    QCOMPARE(thumbnail.dotsPerMeterY(), image.dotsPerMeterY());
}

void TestPictureReader::bounds_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<bool>("within");

    const QImage::Format rgb = QImage::Format_RGB32;
    // The bound is under 400,000,000 bytes at 4 a pixel: 20000 × 4999 is 399,920,000 and passes,
    // 20000 × 5000 is 400,000,000 and fails, and a side of 20001 or an empty size fails on its
    // own.
    QTest::newRow("a camera's photo") << QSize(2592, 1944) << rgb << true;
    QTest::newRow("9999 x 9999") << QSize(9999, 9999) << rgb << true;
    QTest::newRow("20000 x 4999") << QSize(20000, 4999) << rgb << true;
    QTest::newRow("20000 x 5000, 400 MB") << QSize(20000, 5000) << rgb << false;
    QTest::newRow("10000 x 10000, 400 MB") << QSize(10000, 10000) << rgb << false;
    QTest::newRow("20001 wide") << QSize(20001, 1) << rgb << false;
    QTest::newRow("20001 high") << QSize(1, 20001) << rgb << false;
    QTest::newRow("65535 x 65535") << QSize(65535, 65535) << rgb << false;
    QTest::newRow("nothing") << QSize(0, 0) << rgb << false;
    QTest::newRow("no width") << QSize(0, 100) << rgb << false;
    // At 8 bytes a pixel 9999 × 9999 is 799,840,008 bytes and fails, while 7000 × 7000 is
    // 392,000,000 and passes; an invalid format is refused at any size.
    QTest::newRow("9999 x 9999 at 16 bits a sample") << QSize(9999, 9999) << QImage::Format_RGBA64 << false;
    QTest::newRow("7000 x 7000 at 16 bits a sample") << QSize(7000, 7000) << QImage::Format_RGBX64 << true;
    QTest::newRow("9999 x 9999 in an unknown format") << QSize(9999, 9999) << QImage::Format_Invalid << false;
    // Shown or scaled, any picture takes 4 bytes a pixel.
    QTest::newRow("9999 x 9999 in grey") << QSize(9999, 9999) << QImage::Format_Grayscale8 << true;
    // Counted at 4 bytes, 19999 × 19999 is 1,599,840,004 bytes, so neither grey nor one bit a
    // pixel keeps it in.
    QTest::newRow("19999 x 19999 in grey") << QSize(19999, 19999) << QImage::Format_Grayscale8 << false;
    QTest::newRow("20000 x 20000 of one bit") << QSize(20000, 20000) << QImage::Format_Mono << false;
}

void TestPictureReader::bounds()
{
    QFETCH(QSize, size);
    QFETCH(QImage::Format, format);
    QFETCH(bool, within);
    QCOMPARE(PictureReader::isWithinBounds(size, format), within);
}

int main(int argc, char *argv[])
{
    // A screen of 100 dpi, as many X servers have.
    qputenv("QT_FONT_DPI", "100");
    // QT_FONT_DPI is set before QGuiApplication is built, which is why main is written out; the
    // resolution test checks its effect as 3937 dots per metre.
    QGuiApplication app(argc, argv);
    TestPictureReader test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_picturereader.moc"
