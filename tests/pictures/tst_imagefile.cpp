/*
 * Tests saving pictures with saveImageFile, saveImageFileAs and replaceFileWhole, and naming them
 * with withFilterSuffix. Each save test works in its own temporary folder, usually over a file
 * already there. It reads the result back by content and lists the folder, so a save must replace
 * the target whole and leave no other file, hidden ones included. A FileSizeLimit held for one
 * block makes writes fail as on a full disk. The error text each save returns through its pointer
 * argument is compared with the system's or the encoder's own words.
 */
#include "filesizelimit.h"
#include "imagefile.h"
#include "testfiles.h"
#include "wholefile.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>

class TestImageFile : public QObject
{
    Q_OBJECT

private slots:
    void writtenWhole_data();
    void writtenWhole();
    void fullDiskSaysWhy_data();
    void fullDiskSaysWhy();
    void formatWithoutWriterSaysWhy_data();
    void formatWithoutWriterSaysWhy();
    void filterSuffix_data();
    void filterSuffix();
};

namespace {

// A 64 × 48 gradient whose channels stay in range, as x * 4 reaches at most 252 and y * 5 at most
// 235, so each encoder has varied pixels to write.
QImage picture()
{
    QImage image(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 5, 128));
    }
    return image;
}

QString fileTooLarge()
{
    // The expected text is the C library's message for EFBIG, decoded from the local 8-bit
    // encoding, so it follows the system's locale rather than fixed English.
    return QString::fromLocal8Bit(std::strerror(EFBIG));
}

QStringList filesIn(const QTemporaryDir &folder)
{
    // Hidden files are listed too, so a leftover temporary whose name starts with a dot still
    // fails the comparison.
    return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

void TestImageFile::writtenWhole_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");    // empty: the suffix's
    QTest::addColumn<QByteArray>("read");
    QTest::newRow("jpg") << "p.jpg" << QByteArray() << QByteArray("jpeg");
    QTest::newRow("png") << "p.png" << QByteArray() << QByteArray("png");
    QTest::newRow("bmp") << "p.bmp" << QByteArray() << QByteArray("bmp");
    QTest::newRow("tif") << "p.tif" << QByteArray() << QByteArray("tiff");
    // The file keeps a png suffix but is written as JPEG, so only a reader that looks at the
    // content reports jpeg.
    QTest::newRow("jpeg under another suffix") << "p.png" << QByteArray("jpeg") << QByteArray("jpeg");
}

// Over a file that was there, nothing else left beside it.
void TestImageFile::writtenWhole()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    QFETCH(QByteArray, read);
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    writeFile(path, "an older file");
    QString error;
    QVERIFY(format.isEmpty() ? saveImageFile(picture(), path, 90, &error)
                             : saveImageFileAs(picture(), path, format, 90, &error));
    QCOMPARE(error, QString());
    QImageReader reader(path);
    // Deciding by content keeps the suffix from choosing the format, which the row saved as jpeg
    // under p.png depends on.
    reader.setDecideFormatFromContent(true);
    QCOMPARE(reader.format(), read);
    QCOMPARE(reader.read().size(), picture().size());
    QCOMPARE(filesIn(folder), QStringList{name});
}

void TestImageFile::fullDiskSaysWhy_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("writer");
    for (const char *name : {"p.jpg", "p.png", "p.bmp", "p.tif"}) {
        QTest::newRow(qPrintable(QString(name) + ", picture")) << name << "picture";
        QTest::newRow(qPrintable(QString(name) + ", bytes")) << name << "bytes";
    }
}

// As on a full disk: the system's reason, the old file as it was, nothing
// half-written beside it.
void TestImageFile::fullDiskSaysWhy()
{
    QFETCH(QString, name);
    QFETCH(QString, writer);
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    const QByteArray before("an older file");
    writeFile(path, before);
    QString error;
    {
        // The limit holds only inside this block, so the checks after it run without it; the 1000
        // raw bytes are ten times the limit.
        const FileSizeLimit nearlyFull(100);
        const bool written = writer == "picture"
                                 ? saveImageFile(picture(), path, 90, &error)
                                 : replaceFileWhole(path, QByteArray(1000, 'x'), &error);
        QVERIFY(!written);
    }
    QCOMPARE(error, fileTooLarge());
    QCOMPARE(readFile(path), before);
    QCOMPARE(filesIn(folder), QStringList{name});
}

void TestImageFile::formatWithoutWriterSaysWhy_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("reason");
    QTest::newRow("unknown suffix") << "p.xyz" << QSize(64, 48) << "Unsupported image format";
    QTest::newRow("no suffix") << "p" << QSize(64, 48) << "Unsupported image format";
    QTest::newRow("no picture") << "p.png" << QSize() << "Image is empty";
    // 70000 is past the 65535 that a JPEG header can hold as a width, so the encoder fails and
    // names the format.
    QTest::newRow("wider than a JPEG holds") << "p.jpg" << QSize(70000, 1) << "Cannot encode the picture as jpg";
}

// Said by the encoder, before any file is touched.
void TestImageFile::formatWithoutWriterSaysWhy()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(QString, reason);
    QImage image;
    if (size.isValid()) {
        image = QImage(size, QImage::Format_RGB32);
        image.fill(Qt::gray);
    }
    QTemporaryDir folder;
    QString error;
    QVERIFY(!saveImageFile(image, folder.filePath(name), -1, &error));
    QCOMPARE(error, reason);
    QCOMPARE(filesIn(folder), QStringList());
}

void TestImageFile::filterSuffix_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("named");
    // A suffix comes from the filter only when the name has none, and then from the filter's first
    // pattern; a filter with no pattern leaves the name as it is.
    QTest::newRow("typed without one") << "out" << "*.png" << "out.png";
    QTest::newRow("typed with one") << "out.bmp" << "*.png" << "out.bmp";
    QTest::newRow("the first of a named filter") << "out" << "Pictures (*.png *.bmp)" << "out.png";
    QTest::newRow("a filter without one") << "out" << "All files" << "out";
}

void TestImageFile::filterSuffix()
{
    QFETCH(QString, name);
    QFETCH(QString, filter);
    QFETCH(QString, named);
    QCOMPARE(withFilterSuffix(name, filter), named);
}

QTEST_MAIN(TestImageFile)
#include "tst_imagefile.moc"
