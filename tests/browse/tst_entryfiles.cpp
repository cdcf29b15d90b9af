/*
 * Tests how a list entry's path is turned into the files that belong to it: the entry itself, the
 * picture its thumbnail is made from (a video's .jpg beside it, otherwise the entry), the
 * thumbnail, and which of the media files are on disk. Each data row puts files in a temporary
 * folder, builds EntryFiles for one entry, compares the derived paths, then removes them and
 * checks what is left. countOnDisk counts the distinct files over several entries, so a file
 * listed twice counts once.
 */
#include "entryfiles.h"
#include "globalsettings.h"
#include "homeguard.h"
#include "testfiles.h"
#include "videopicture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

class TestEntryFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void videoPicturePath_data();
    void videoPicturePath();
    void files_data();
    void files();
    void countOnDisk_data();
    void countOnDisk();

private:
    QString media(const QString &name) const { return folder->filePath(name); }
    QStringList named(const QStringList &names) const;

    std::unique_ptr<QTemporaryDir> folder;
};

void TestEntryFiles::initTestCase()
{
    requireTemporaryHome();
    setApplicationNames();
}

void TestEntryFiles::init()
{
    // Emptied before each test, so any thumbnail found was made in that test.
    QDir(Thumbnail::dataFolder()).removeRecursively();
    QVERIFY(QDir().mkpath(Thumbnail::dataFolder()));
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
}

QStringList TestEntryFiles::named(const QStringList &names) const
{
    QStringList paths;
    for (const QString &name : names)
        paths.append(media(name));
    return paths;
}

void TestEntryFiles::videoPicturePath_data()
{
    QTest::addColumn<QString>("video");
    QTest::addColumn<bool>("isVideo");
    QTest::addColumn<QString>("picture");

    // Only the final lower-case .avi is replaced: a dot in the folder name or an earlier .avi
    // stays.
    QTest::newRow("a video") << "/videos/2024-01-02 10-11-12.avi" << true << "/videos/2024-01-02 10-11-12.jpg";
    QTest::newRow("a dot in the folder") << "/a.b/c.avi" << true << "/a.b/c.jpg";
    QTest::newRow("the suffix twice") << "/v.avi.avi" << true << "/v.avi.jpg";
    // The suffix check is case-sensitive, so V.AVI is no video and its picture path is not asked
    // for.
    QTest::newRow("upper-case suffix is no video") << "/V.AVI" << false << "/V.AVI.jpg";
}

void TestEntryFiles::videoPicturePath()
{
    QFETCH(QString, video);
    QFETCH(bool, isVideo);
    QFETCH(QString, picture);
    QCOMPARE(isVideoPath(video), isVideo);
    if (isVideo)
        QCOMPARE(::videoPicturePath(video), picture);
}

void TestEntryFiles::files_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QStringList>("present");    // on the disk before
    QTest::addColumn<QString>("picture");        // what the thumbnail shows
    QTest::addColumn<QStringList>("onDisk");
    QTest::addColumn<bool>("stillShown");        // another entry of the file shows the thumbnail
    QTest::addColumn<QStringList>("left");       // on the disk after the entry's files went

    QTest::newRow("a photo") << "a.jpg" << QStringList{"a.jpg", "b.jpg"} << "a.jpg" << QStringList{"a.jpg"}
                             << false << QStringList{"b.jpg"};
    // Another entry lists the same photo, so the file goes but its thumbnail stays.
    QTest::newRow("a photo listed twice") << "a.jpg" << QStringList{"a.jpg"} << "a.jpg" << QStringList{"a.jpg"}
                                          << true << QStringList();
    QTest::newRow("a photo gone") << "a.jpg" << QStringList() << "a.jpg" << QStringList() << false
                                  << QStringList();
    // A video's thumbnail comes from its picture, and removing the entry takes both the video and
    // the picture.
    QTest::newRow("a video and its picture") << "v.avi" << QStringList{"v.avi", "v.jpg"} << "v.jpg"
                                             << QStringList{"v.avi", "v.jpg"} << false << QStringList();
    QTest::newRow("a video without its picture") << "v.avi" << QStringList{"v.avi"} << "v.jpg"
                                                 << QStringList{"v.avi"} << false << QStringList();
    // The picture alone still counts as the entry's file on disk after the video is gone.
    QTest::newRow("a video gone, its picture there") << "v.avi" << QStringList{"v.jpg"} << "v.jpg"
                                                     << QStringList{"v.jpg"} << false << QStringList();
    // As a plain file, V.AVI has no picture of its own, so V.jpg is left alone.
    QTest::newRow("upper-case suffix: a file, no video") << "V.AVI" << QStringList{"V.AVI", "V.jpg"} << "V.AVI"
                                                         << QStringList{"V.AVI"} << false
                                                         << QStringList{"V.jpg"};
}

// The entry's own file and a video's picture go; the thumbnail stays while
// another entry shows it.
void TestEntryFiles::files()
{
    QFETCH(QString, entry);
    QFETCH(QStringList, present);
    QFETCH(QString, picture);
    QFETCH(QStringList, onDisk);
    QFETCH(bool, stillShown);
    QFETCH(QStringList, left);

    for (const QString &name : present) {
        QImage pixels(64, 48, QImage::Format_RGB32);
        pixels.fill(Qt::darkCyan);
        // Only the JPEGs are real images a thumbnail can be made from; every other file gets a few
        // bytes.
        if (name.endsWith(".jpg"))
            QVERIFY(pixels.save(media(name), "JPEG"));
        else
            writeFile(media(name), "RIFF");
    }
    const EntryFiles files(media(entry));
    QCOMPARE(files.entry(), media(entry));
    QCOMPARE(files.picture(), media(picture));
    QCOMPARE(files.thumbnail().picture(), media(picture));
    QCOMPARE(files.onDisk(), named(onDisk));
    // Only the JPEGs written here are pictures.
    const bool shown = files.thumbnail().update();
    // Traced for two rows: the video without its picture has picture v.jpg, which is absent, so no
    // thumbnail is made; V.AVI exists but is not a .jpg, so none is made either.
    QCOMPARE(shown, picture.endsWith(".jpg") && present.contains(picture));

    // The flag tells remove whether another entry still shows the thumbnail.
    files.remove(stillShown);

    QCOMPARE(QDir(folder->path()).entryList(QDir::Files, QDir::Name), left);
    // The thumbnail survives only where one was made and another entry still shows it.
    QCOMPARE(QFile::exists(files.thumbnail().path()), shown && stillShown);
}

void TestEntryFiles::countOnDisk_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("count");

    QTest::newRow("none") << QStringList() << QStringList() << 0;
    QTest::newRow("photos") << QStringList{"a.jpg", "b.jpg"} << QStringList{"a.jpg", "b.jpg"} << 2;
    QTest::newRow("one photo listed twice") << QStringList{"a.jpg"} << QStringList{"a.jpg", "a.jpg"} << 1;
    QTest::newRow("one file gone") << QStringList{"a.jpg"} << QStringList{"a.jpg", "b.jpg"} << 1;
    QTest::newRow("videos and their pictures") << QStringList{"v.avi", "v.jpg", "w.avi", "w.jpg"}
                                               << QStringList{"v.avi", "w.avi"} << 4;
    // v.avi brings v.jpg with it, and the second entry v.jpg is the same file, so the count is 2,
    // not 3.
    QTest::newRow("a video, and its picture as a photo") << QStringList{"v.avi", "v.jpg"}
                                                         << QStringList{"v.avi", "v.jpg"} << 2;
}

void TestEntryFiles::countOnDisk()
{
    QFETCH(QStringList, present);
    QFETCH(QStringList, entries);
    QFETCH(int, count);
    for (const QString &name : present)
        writeFile(media(name), "a file");
    QCOMPARE(EntryFiles::countOnDisk(named(entries)), count);
}

QTEST_MAIN(TestEntryFiles)
#include "tst_entryfiles.moc"
