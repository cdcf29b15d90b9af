/*
 * Checks that DrawingStyleFile writes the three drawing styles as records of Qt data-stream bytes
 * and reads them back exactly. It also checks that any damaged, foreign or oversized file reads as
 * DrawingStyles::withoutFile() without large allocations. The helpers stream values with the same
 * stream version as the file, so a test can build a good file, overwrite one field at a known
 * offset and compare whole byte arrays. Each test starts with no file at the path. Failed writes
 * are checked for keeping the old file and for reporting the system's error text.
 */
#include "allocationwatch.h"
#include "drawingstylefile.h"
#include "filesizelimit.h"
#include "scenerig.h"
#include "testfiles.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace {

// Where the fields of a record written with the default pen and Arial 9 lie.
constexpr int penSize = 116;
constexpr int colorSize = 11;
constexpr int fontSize = 53;
// The unit qint32 and the reserved double follow the font, so 180 + 4 + 8 = 192.
constexpr int recordSize = 192;
constexpr int penWidthAt = 3;
constexpr int penColorAt = 12;
constexpr int dashCountAt = 103;
// 116 + 11 + 30 = 157. Used without a record offset, it points into the drawing record.
constexpr int styleHintAt = penSize + colorSize + 30;
// The family count sits 4 bytes before the end of the font: 116 + 11 + 53 - 4 = 176, with the
// hinting preference at 174 and capitalization at 175 just before it.
constexpr int familiesCountAt = penSize + colorSize + fontSize - 4;
constexpr int hintingAt = familiesCountAt - 2;
constexpr int capitalizationAt = familiesCountAt - 1;
constexpr int unitAt = penSize + colorSize + fontSize;

template <typename T>
QByteArray streamed(const T &value, int version = QDataStream::Qt_5_15)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(version);
    out << value;
    return bytes;
}

// Streams the three records in file order: drawing, measurement, text.
QByteArray streamed(const DrawingStyles &styles, int version = QDataStream::Qt_5_15)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(version);
    out << styles.drawStyle << styles.measureStyle << styles.textStyle;
    return bytes;
}

// The bytes with the field at the given offset overwritten by a value.
template <typename T>
QByteArray patched(QByteArray bytes, int at, T value)
{
    // The value is streamed with the default version and written over exactly its own size, so the
    // length of the bytes stays the same.
    const QByteArray field = streamed(value);
    return bytes.replace(at, field.size(), field);
}

QByteArray withoutFileBytes()
{
    return streamed(DrawingStyles::withoutFile());
}

// The drawing pen made a dash line with this many dashes in its pattern.
QByteArray withDashes(int count)
{
    // The first two bytes hold the drawing pen's style word, set to the dash-line value. The
    // 4-byte dash count is then replaced by a whole streamed vector, a count followed by that many
    // doubles of 3.0, so the record grows by 8 bytes per dash.
    return patched(withoutFileBytes(), 0, quint16(0x00a2))
        .replace(dashCountAt, 4, streamed(QVector<double>(count, 3.0)));
}

QByteArray withFamilies(int count)
{
    DrawingStyles styles = DrawingStyles::withoutFile();
    QStringList families;
    // The names are distinct, so all count families reach the file.
    for (int n = 0; n < count; ++n)
        families.append(QStringLiteral("Arial %1").arg(n));
    styles.textStyle.font.setFamilies(families);
    return streamed(styles);
}

} // namespace

class TestDrawingStyleFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void recordBytes();
    void missingFileGivesDefaults();
    void roundTripKeepsEverything();
    void longestListsReadBack_data();
    void longestListsReadBack();
    void damagedFileGivesDefaults_data();
    void damagedFileGivesDefaults();
    void writeIntoMissingFolderFails();
    void fullDiskKeepsTheOldFile();
    void failedWriteSaysWhy_data();
    void failedWriteSaysWhy();

private:
    QTemporaryDir folder;
    QString path;
};

void TestDrawingStyleFile::initTestCase()
{
    SceneRig::useProgramFont();
    QVERIFY(folder.isValid());
}

void TestDrawingStyleFile::init()
{
    path = folder.filePath(QStringLiteral("ZezozarOvazPenStyle.dat"));
    // Each test starts with no file at the path.
    QFile::remove(path);
}

void TestDrawingStyleFile::recordBytes()
{
    const DrawingStyles styles = DrawingStyles::withoutFile();
    QVERIFY(DrawingStyleFile(path).write(styles));
    const QByteArray bytes = readFile(path);
    // 3 × 192 = 576 bytes: three records with nothing before, between or after them.
    QCOMPARE(bytes.size(), 3 * recordSize);

    // The measurement record: Qt's own pen, colour and font, then the unit as
    // a qint32 and the reserved float as an 8-byte double, nothing between.
    const QByteArray record = bytes.mid(recordSize, recordSize);
    const DrawingStyle &style = styles.measureStyle;
    QCOMPARE(record.left(penSize), streamed(style.pen));
    QCOMPARE(record.mid(penSize, colorSize), QByteArray::fromHex("01ffff00000000ffff0000"));
    QCOMPARE(record.mid(penSize + colorSize, fontSize), streamed(style.font));
    QCOMPARE(record.mid(unitAt), QByteArray::fromHex("00000000" "0000000000000000"));
    QCOMPARE(bytes.left(recordSize), streamed(styles.drawStyle));
    QCOMPARE(bytes.right(recordSize), streamed(styles.textStyle));
}

void TestDrawingStyleFile::missingFileGivesDefaults()
{
    const DrawingStyles read = DrawingStyleFile(path).read();
    // A missing file reads as the built-in styles, checked byte for byte and then through some of
    // their values.
    QCOMPARE(streamed(read), withoutFileBytes());
    QCOMPARE(read.drawStyle.pen.color(), QColor(Qt::green));
    QCOMPARE(read.drawStyle.pen.widthF(), 2.0);
    QCOMPARE(read.drawStyle.pen.capStyle(), Qt::RoundCap);
    QCOMPARE(read.measureStyle.pen.color(), QColor(Qt::red));
    QCOMPARE(read.measureStyle.color, QColor(Qt::blue));
    QCOMPARE(read.textStyle.color, QColor(Qt::black));
    QCOMPARE(read.textStyle.font, QFont("Arial", 9));
    QCOMPARE(read.measureStyle.unit, qint32(UnitMillimetre));
}

void TestDrawingStyleFile::roundTripKeepsEverything()
{
    DrawingStyles styles = DrawingStyles::withoutFile();
    styles.drawStyle.pen.setStyle(Qt::DashDotLine);
    styles.drawStyle.pen.setWidth(5);
    styles.measureStyle.unit = UnitInch;
    styles.measureStyle.color = QColor(10, 20, 30);
    styles.measureStyle.reserved = 1.5f;
    styles.textStyle.font = QFont("Arial", 14, QFont::Bold, true);
    styles.textStyle.reserved = -7.25f;
    QVERIFY(DrawingStyleFile(path).write(styles));

    const DrawingStyles read = DrawingStyleFile(path).read();
    QCOMPARE(streamed(read), streamed(styles));
    // The reserved floats survive the round trip even though nothing else uses them.
    QCOMPARE(read.measureStyle.reserved, 1.5f);
    QCOMPARE(read.textStyle.reserved, -7.25f);
    QCOMPARE(read.measureStyle.unit, qint32(UnitInch));
    QCOMPARE(read.drawStyle.pen.style(), Qt::DashDotLine);

    // Read and written again, the file is the same to the byte.
    const QByteArray first = readFile(path);
    QVERIFY(DrawingStyleFile(path).write(read));
    QCOMPARE(readFile(path), first);
}

void TestDrawingStyleFile::longestListsReadBack_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // 64 dashes and 64 families are the longest lists accepted; 65 of either is refused in
    // damagedFileGivesDefaults.
    QTest::newRow("64 dashes") << withDashes(64);
    QTest::newRow("64 font families") << withFamilies(64);
}

void TestDrawingStyleFile::longestListsReadBack()
{
    QFETCH(QByteArray, bytes);
    writeFile(path, bytes);
    // Reading such a file and streaming the result again must give back the same bytes.
    QCOMPARE(streamed(DrawingStyleFile(path).read()), bytes);
}

void TestDrawingStyleFile::damagedFileGivesDefaults_data()
{
    const QByteArray good = streamed(DrawingStyles::withoutFile());
    QTest::addColumn<QByteArray>("bytes");

    // Each row is a file that must read as the defaults: cut short, an older stream version,
    // out-of-range enum fields, list counts far beyond the data, a unit outside the accepted
    // values, a non-finite pen width, a bad colour spec, or bytes beyond the three records up to
    // and past maximumSize.
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("short") << good.left(good.size() - 5);
    QTest::newRow("one record") << good.left(recordSize);
    QTest::newRow("older stream version")
        << streamed(DrawingStyles::withoutFile(), QDataStream::Qt_4_0);
    QTest::newRow("pen style 6") << patched(good, 0, quint16(0x00a6));
    QTest::newRow("pen cap 0x30") << patched(good, 0, quint16(0x00b1));
    QTest::newRow("pen join 0x1c0") << patched(good, 0, quint16(0x01e1));
    // A count of 0x0ffffff0 with no data behind it must not be trusted for an allocation.
    QTest::newRow("huge dash count") << patched(good, dashCountAt, quint32(0x0ffffff0u));
    QTest::newRow("65 dashes") << withDashes(65);
    QTest::newRow("huge family count")
        << patched(good, recordSize + familiesCountAt, quint32(0x0ffffff0u));
    QTest::newRow("65 font families") << withFamilies(65);
    QTest::newRow("style hint 9") << patched(good, styleHintAt, quint8(9));
    QTest::newRow("hinting preference 7") << patched(good, recordSize + hintingAt, quint8(7));
    QTest::newRow("capitalization 5") << patched(good, 2 * recordSize + capitalizationAt, quint8(5));
    QTest::newRow("unit 4") << patched(good, recordSize + unitAt, qint32(4));
    QTest::newRow("unit 9") << patched(good, recordSize + unitAt, qint32(9));
    QTest::newRow("unit -1") << patched(good, unitAt, qint32(-1));
    QTest::newRow("NaN width") << patched(good, penWidthAt, std::numeric_limits<double>::quiet_NaN());
    QTest::newRow("infinite width")
        << patched(good, 2 * recordSize + penWidthAt, std::numeric_limits<double>::infinity());
    QTest::newRow("invalid colour") << patched(good, penSize, qint8(0));
    QTest::newRow("colour spec 124") << patched(good, penSize, qint8(124));
    QTest::newRow("pen colour spec 6") << patched(good, recordSize + penColorAt, qint8(6));
    QTest::newRow("trailing garbage") << good + QByteArray("garbage");
    QTest::newRow("far too long") << good + QByteArray(DrawingStyleFile::maximumSize, '\0');
}

void TestDrawingStyleFile::damagedFileGivesDefaults()
{
    QFETCH(QByteArray, bytes);
    writeFile(path, bytes);

    // The watch covers only the read, and the largest single allocation must stay under 256 KiB
    // even for the huge counts.
    AllocationWatch allocations;
    const DrawingStyles read = DrawingStyleFile(path).read();
    allocations.stop();

    QCOMPARE(streamed(read), withoutFileBytes());
    QVERIFY2(allocations.largest() < 256 * 1024, QByteArray::number(qulonglong(allocations.largest())));
}

void TestDrawingStyleFile::writeIntoMissingFolderFails()
{
    const QString missing = folder.filePath(QStringLiteral("gone/PenStyle.dat"));
    QVERIFY(!DrawingStyleFile(missing).write(DrawingStyles::withoutFile()));
    // The failed write creates nothing at the path.
    QVERIFY(!QFile::exists(missing));
}

void TestDrawingStyleFile::fullDiskKeepsTheOldFile()
{
    DrawingStyles stored = DrawingStyles::withoutFile();
    // Unit 3 differs from the default, so the read below shows which file survived.
    stored.measureStyle.unit = 3;
    QVERIFY(DrawingStyleFile(path).write(stored));
    const QByteArray before = readFile(path);
    {
        const FileSizeLimit nearlyFull(100);
        // The 576-byte write fails while the FileSizeLimit of 100 is in force.
        QVERIFY(!DrawingStyleFile(path).write(DrawingStyles::withoutFile()));
    }
    // The earlier file stays byte for byte, and it still reads with unit 3.
    QCOMPARE(readFile(path), before);
    QCOMPARE(DrawingStyleFile(path).read().measureStyle.unit, 3);
}

void TestDrawingStyleFile::failedWriteSaysWhy_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("diskFull");
    QTest::addColumn<int>("reason");
    QTest::newRow("into a missing folder") << "gone/PenStyle.dat" << false << ENOENT;
    QTest::newRow("on a full disk") << "PenStyle.dat" << true << EFBIG;
}

// The system's reason.
void TestDrawingStyleFile::failedWriteSaysWhy()
{
    QFETCH(QString, name);
    QFETCH(bool, diskFull);
    QFETCH(int, reason);
    QString error;
    {
        // The limit is set only when the row asks for it and ends with the block, right after the
        // write.
        std::optional<FileSizeLimit> full;
        if (diskFull)
            full.emplace(100);
        QVERIFY(!DrawingStyleFile(folder.filePath(name)).write(DrawingStyles::withoutFile(), &error));
    }
    // The error text is the system's message for ENOENT or EFBIG, in the local 8-bit encoding.
    QCOMPARE(error, QString::fromLocal8Bit(std::strerror(reason)));
}

QTEST_MAIN(TestDrawingStyleFile)
#include "tst_drawingstylefile.moc"
