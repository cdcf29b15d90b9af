#include "bytesread.h"
#include "namedpipe.h"
#include "recordedvideo.h"
#include "videopictures.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using namespace HandMadeAvi;

namespace {

const QSize cameraSize(640, 480);

QList<QByteArray> cameraPictures(int count)
{
    QList<QByteArray> pictures;
    for (int n = 0; n < count; ++n)
        pictures.append(cameraPicture(n));
    return pictures;
}

// The movi list of the chunks, with an idx1 of those that `indexed` takes,
// offsets from the list's type; `at` is where the list lies in the file.
struct Movie
{
    QByteArray chunks;
    QByteArray index;

    void add(const char *id, const QByteArray &picture, bool indexed = true)
    {
        if (indexed)
            index += indexEntry(id, quint32(chunks.size() + 4), quint32(picture.size()));
        chunks += chunk(id, picture);
    }
    // A JUNK chunk of the pictures, each indexed.
    void addHidden(const QList<QByteArray> &pictures)
    {
        QByteArray junk;
        for (const QByteArray &picture : pictures) {
            index += indexEntry("00dc", quint32(chunks.size() + 4 + 8 + junk.size()), quint32(picture.size()));
            junk += chunk("00dc", picture);
        }
        chunks += chunk("JUNK", junk);
    }
    QByteArray file(QSize size, int count, qint64 riffSize = -1) const
    {
        return riff("AVI ", header(count, size) + list("movi", chunks) + chunk("idx1", index), riffSize);
    }
};

QByteArray littleEndian64(quint64 value)
{
    QByteArray bytes(8, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// OpenDML's super index of a stream's indexes, each where it lies and its size.
QByteArray superIndex(const QList<std::pair<quint64, quint32>> &indexes)
{
    QByteArray bytes = numbers({4, quint32(indexes.size())}) + "00dc" + numbers({0, 0, 0});
    for (const auto &index : indexes)
        bytes += littleEndian64(index.first) + numbers({index.second, 1});
    return chunk("indx", bytes);
}

// OpenDML's index of pictures, each where its bytes lie and its size.
QByteArray standardIndex(quint64 base, const QList<std::pair<quint64, quint32>> &pictures)
{
    QByteArray bytes = numbers({2 | 1 << 24, quint32(pictures.size())}) + "00dc" + littleEndian64(base)
                       + numbers({0});
    for (const auto &picture : pictures)
        bytes += numbers({quint32(picture.first - base), picture.second});
    return chunk("ix00", bytes);
}

// An OpenDML file: a RIFF of the first pictures with an idx1 of them, a
// second RIFF (AVIX) of the others, and an index of each RIFF's pictures,
// which the stream's super index points at. Hidden pictures lie in JUNK
// chunks that only OpenDML's index points at.
QByteArray openDmlAvi(const QList<QByteArray> &first, const QList<QByteArray> &second, bool hidden)
{
    // The pictures' chunks at `at` (where the list's chunks begin), and where each picture's bytes lie.
    const auto movie = [hidden](qint64 at, const QList<QByteArray> &pictures, QList<std::pair<quint64, quint32>> *places,
                                QByteArray *index) {
        QByteArray chunks;
        for (const QByteArray &picture : pictures) {
            const qint64 head = at + chunks.size() + (hidden ? 8 : 0);
            places->append({quint64(head + 8), quint32(picture.size())});
            if (index)
                index->append(indexEntry("00dc", quint32(head - at + 4), quint32(picture.size())));
            chunks += hidden ? chunk("JUNK", chunk("00dc", picture)) : chunk("00dc", picture);
        }
        return chunks;
    };
    QList<std::pair<quint64, quint32>> indexes{{0, 0}, {0, 0}};
    QByteArray bytes;
    // Twice: the second time with the places the first one found.
    for (int pass = 0; pass < 2; ++pass) {
        const QByteArray hdrl = header(first.size() + second.size(), cameraSize, cameraSize, cameraSize,
                                       superIndex(indexes));
        const qint64 firstChunks = 12 + hdrl.size() + 12;
        QList<std::pair<quint64, quint32>> places;
        QByteArray idx1;
        QByteArray chunks = movie(firstChunks, first, &places, &idx1);
        const QByteArray firstIndex = standardIndex(0, places);
        indexes[0] = {quint64(firstChunks + chunks.size()), quint32(firstIndex.size() - 8)};
        chunks += firstIndex;
        bytes = riff("AVI ", hdrl + list("movi", chunks) + chunk("idx1", idx1));
        const qint64 secondRiff = bytes.size();
        places.clear();
        chunks = movie(secondRiff + 24, second, &places, nullptr);
        const QByteArray secondIndex = standardIndex(quint64(secondRiff), places);
        indexes[1] = {quint64(secondRiff + 24 + chunks.size()), quint32(secondIndex.size() - 8)};
        bytes += riff("AVIX", list("movi", chunks + secondIndex));
    }
    return bytes;
}

} // namespace

class TestVideoPictures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void firstPictures_data();
    void firstPictures();
    void emptyChunksAreWalkedInOnePass();
    void indexNamedTwiceIsWalkedOnce();
    void namedPipeIsNeverOpened();

private:
    QString write(const QString &name, const QByteArray &bytes);

    QTemporaryDir folder;
};

void TestVideoPictures::initTestCase()
{
    QVERIFY(folder.isValid());
}

QString TestVideoPictures::write(const QString &name, const QByteArray &bytes)
{
    const QString path = folder.filePath(name + ".avi");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

void TestVideoPictures::firstPictures_data()
{
    QTest::addColumn<QByteArray>("file");   // empty: a recording of the engine's own
    QTest::addColumn<bool>("readable");

    const QList<QByteArray> camera = cameraPictures(40);
    const QByteArray costly = emptyScansJpeg(4100);
    QTest::newRow("camera pictures") << motionJpegAvi(camera, cameraSize) << true;
    QTest::newRow("a recording of ours") << QByteArray() << true;
    QList<QByteArray> first = camera;
    first[0] = costly;
    QTest::newRow("a costly first picture") << motionJpegAvi(first, cameraSize) << false;
    // Fewer markers than the reader's limit: the scans over the blocks tell.
    QList<QByteArray> belowMarkerLimit = camera;
    belowMarkerLimit[0] = emptyScansJpeg(3990);
    QTest::newRow("a costly first picture of 3990 scans") << motionJpegAvi(belowMarkerLimit, cameraSize) << false;
    // Chunks of odd size are padded: the walk must step over the pad.
    QList<QByteArray> afterOdd = camera;
    afterOdd[0] = camera[0] + QByteArray(camera[0].size() % 2 ? 2 : 1, '\0');
    afterOdd[1] = costly;
    QTest::newRow("a costly picture after one of odd size") << motionJpegAvi(afterOdd, cameraSize) << false;
    QList<QByteArray> late = camera;
    late[VideoPictures::firstPictures] = costly;
    QTest::newRow("a costly picture after the first second") << motionJpegAvi(late, cameraSize) << true;
    QTest::newRow("pictures that are no JPEGs")
        << motionJpegAvi({QByteArray(5000, 'x'), "BM"}, cameraSize) << true;
    // Left to the media player, which says what is wrong.
    QTest::newRow("cut inside the header") << motionJpegAvi(camera, cameraSize).left(100) << true;

    // Where the decoder finds pictures that a walk in file order misses.
    QTest::newRow("cut inside a costly picture") << motionJpegAvi(first, cameraSize).left(3000) << false;
    Movie plain;
    plain.add("00dc", camera[0]);
    plain.add("00dc", costly);
    QTest::newRow("a RIFF size of 4") << plain.file(cameraSize, 2, 4) << false;
    QTest::newRow("a RIFF size covering the header alone")
        << plain.file(cameraSize, 2, 4 + header(2, cameraSize).size()) << false;
    Movie pastTheEnd;
    pastTheEnd.add("00dc", camera[0]);
    pastTheEnd.chunks += chunk("00dc", costly, 0x7ffffff0);
    QTest::newRow("a chunk running past the end") << pastTheEnd.file(cameraSize, 2) << false;
    Movie junk;
    junk.add("00dc", camera[0]);
    junk.addHidden({costly});
    QTest::newRow("a costly picture in a JUNK chunk that idx1 points at") << junk.file(cameraSize, 2) << false;
    for (const char *id : {"00xx", "00wb"}) {
        Movie named;
        named.add("00dc", camera[0]);
        named.add(id, costly);
        QTest::addRow("a costly picture in a chunk named %s", id) << named.file(cameraSize, 2) << false;
    }
    const QByteArray odd = camera[0].size() % 2 ? camera[0] : camera[0] + '\0';
    Movie unpadded;
    unpadded.add("00dc", odd);
    unpadded.chunks.chop(1);
    unpadded.add("00dc", costly, false);
    unpadded.index += indexEntry("00dc", quint32(4 + 8 + odd.size()), quint32(costly.size()));
    QTest::newRow("a picture without its pad byte") << unpadded.file(cameraSize, 2) << false;
    QTest::newRow("a costly picture in the second RIFF")
        << openDmlAvi({camera[0]}, {camera[1], costly}, false) << false;
    QTest::newRow("a costly picture in a JUNK chunk that OpenDML's index points at")
        << openDmlAvi({camera[0]}, {costly}, true) << false;
    QTest::newRow("an OpenDML file") << openDmlAvi(camera.mid(0, 2), camera.mid(2, 2), false) << true;
    // libavformat numbers a stream by its strh wherever it lies, GStreamer by its list.
    QByteArray emptyStreamList = header(2, cameraSize);
    const int streamList = emptyStreamList.indexOf("strl") - 8;
    emptyStreamList.replace(streamList + 4, 4, numbers({4}));
    QTest::newRow("a stream header after its empty list")
        << riff("AVI ", emptyStreamList + list("movi", plain.chunks) + chunk("idx1", plain.index)) << false;

    // The decoder makes each picture at its own size, and holds several.
    QTest::newRow("pictures larger than the header says") << motionJpegAvi(camera, QSize(64, 48)) << false;
    const QSize other(64, 48);
    const auto withHeader = [&camera](const QByteArray &hdrl) {
        Movie movie;
        for (const QByteArray &picture : camera.mid(0, 3))
            movie.add("00dc", picture);
        return riff("AVI ", hdrl + list("movi", movie.chunks) + chunk("idx1", movie.index));
    };
    QTest::newRow("pictures of another size than avih's")
        << withHeader(header(3, other, cameraSize, cameraSize)) << false;
    QTest::newRow("pictures of another size than strh's")
        << withHeader(header(3, cameraSize, other, cameraSize)) << false;
    QTest::newRow("pictures of another size than strf's")
        << withHeader(header(3, cameraSize, cameraSize, other)) << false;
}

void TestVideoPictures::firstPictures()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, readable);
    QString path = folder.filePath(QStringLiteral("%1.avi").arg(QTest::currentDataTag()));
    if (file.isEmpty())
        QVERIFY(recordVideo(path, 40));
    else
        path = write(QTest::currentDataTag(), file);
    QVERIFY(!path.isEmpty());
    QCOMPARE(VideoPictures(path).readable(), readable);
}

// A read and a seek for each chunk held the window for seconds.
void TestVideoPictures::emptyChunksAreWalkedInOnePass()
{
    constexpr int chunks = 2'000'000;
    Movie movie;
    movie.chunks = chunk("00dc", QByteArray()).repeated(chunks);
    movie.add("00dc", emptyScansJpeg(4100), false);
    const QString path = write("empty chunks", movie.file(cameraSize, 1));
    QVERIFY(!path.isEmpty());
    const qint64 fileSize = QFileInfo(path).size();

    const BytesRead read;
    QVERIFY(!VideoPictures(path).readable());
    QVERIFY(read.count() >= 0);
    QVERIFY2(read.count() < 2 * fileSize, qPrintable(QString::number(read.count())));
    // In blocks of tens of kilobytes.
    QVERIFY2(read.calls() < fileSize / 32768, qPrintable(QString::number(read.calls())));
}

// A super index naming one index of empty entries again and again had the
// walk read that index once for each time it is named.
void TestVideoPictures::indexNamedTwiceIsWalkedOnce()
{
    constexpr int names = 2000;
    const QByteArray picture = cameraPicture(0);
    const auto repeated = [](int count) {
        return QVector<std::pair<quint64, quint32>>(count, {0, 0}).toList();
    };
    QList<std::pair<quint64, quint32>> entries = repeated(100'000);
    QList<std::pair<quint64, quint32>> indexes = repeated(names);
    QByteArray bytes;
    // Twice: the second time with the places the first one found.
    for (int pass = 0; pass < 2; ++pass) {
        const QByteArray hdrl = header(1, cameraSize, cameraSize, cameraSize, superIndex(indexes));
        const qint64 chunks = 12 + hdrl.size() + 12;
        const QByteArray index = standardIndex(0, entries);
        const QByteArray movi = chunk("00dc", picture) + index;
        for (auto &named : indexes)
            named = {quint64(chunks + movi.size() - index.size()), quint32(index.size() - 8)};
        bytes = riff("AVI ", hdrl + list("movi", movi));
    }
    const QString path = write("index named twice", bytes);
    QVERIFY(!path.isEmpty());

    const BytesRead read;
    QVERIFY(VideoPictures(path).readable());
    QVERIFY(read.count() >= 0);
    QVERIFY2(read.count() < 4 * bytes.size(), qPrintable(QString::number(read.count())));
}

// Opening one to read would wait for a writer for ever.
void TestVideoPictures::namedPipeIsNeverOpened()
{
    const NamedPipe pipe(folder.filePath("pipe.avi"));
    QVERIFY(pipe.isMade());

    QVERIFY(!VideoPictures(folder.filePath("pipe.avi")).readable());
    QVERIFY(!pipe.wasOpened());
}

QTEST_MAIN(TestVideoPictures)
#include "tst_videopictures.moc"
