/*
 * Checks ListFile, which reads and writes a photo list file, against a temporary folder that holds
 * three small files. read takes the rows that addListFileRows supplies, places each row's bytes as
 * the list, and compares the paths it gets back while watching the largest allocation. write
 * compares the exact bytes written and checks that nothing else is left in the lists folder.
 * writeThatFails makes the write fail in two ways, with a folder in the list's place or with a
 * file size limit, and checks the error text and that an existing list is kept.
 * whatIsWrittenIsRead writes two records and reads them back in the same order.
 */
#include "allocationwatch.h"
#include "filesizelimit.h"
#include "listbytes.h"
#include "listfile.h"
#include "photorecord.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TestListFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void read_data();
    void read();
    void write_data();
    void write();
    void writeThatFails_data();
    void writeThatFails();
    void whatIsWrittenIsRead();

private:
    // Photo paths sit directly in the temporary folder, and the list sits in its "lists"
    // subfolder, which the write tests delete first, so a passing write must have made that folder
    // itself.
    QString photo(int n) const { return folder.filePath(QStringLiteral("photo%1.jpg").arg(n)); }
    QString list() const { return folder.filePath(QStringLiteral("lists/PhotolistView.db")); }

    QTemporaryDir folder;
};

void TestListFile::initTestCase()
{
    // The three photos are made once and shared by every test and every data row.
    QVERIFY(folder.isValid());
    for (int n = 0; n < 3; ++n)
        writeFile(photo(n), "a photo");
}

void TestListFile::read_data()
{
    addListFileRows(photo(0), photo(2), folder.path());
}

// Whatever the file holds, the whole records of files that exist and nothing
// else; a claimed length is never trusted beyond what the file holds.
void TestListFile::read()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, listed);
    // Removed first so that a row with null content tests a list file that does not exist at all.
    QFile::remove(list());
    if (!content.isNull())
        writeFile(list(), content);

    // The watch covers only the read, so the largest allocation it reports belongs to ListFile and
    // not to the test's own setup.
    AllocationWatch allocations;
    const std::vector<std::unique_ptr<PhotoRecord>> records = ListFile(list()).read();
    allocations.stop();

    QStringList paths;
    for (const std::unique_ptr<PhotoRecord> &record : records)
        paths.append(record->filePath);
    QCOMPARE(paths, listed);
    // 1024 * 1024 bytes is a 1 MiB ceiling; the message prints the largest allocation seen when it
    // is exceeded.
    QVERIFY2(allocations.largest() < 1024 * 1024, QByteArray::number(qulonglong(allocations.largest())));
}

void TestListFile::write_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QByteArray>("written");

    // An empty list is four zero bytes and nothing more.
    QTest::newRow("no entry") << QStringList() << QStringList() << QByteArray(4, '\0');
    QTest::newRow("one entry") << QStringList{photo(0)} << QStringList{QString()}
                               << be32(1) + encoded(photo(0)) + be32(0xFFFFFFFFu);
    QTest::newRow("a caption, and an empty one")
        << QStringList{photo(0), photo(2)} << QStringList{"a note", ""}
        << be32(2) + record(photo(0), "a note") + record(photo(2), "");
    // The count is of all the records, as lists have always been written.
    QTest::newRow("a file gone: counted, not written")
        << QStringList{photo(0), folder.filePath("gone.jpg"), photo(2)} << QStringList{QString(), QString(), QString()}
        << be32(3) + record(photo(0)) + record(photo(2));
    // A duplicate path is written twice and counted twice; nothing merges the two.
    QTest::newRow("one file twice") << QStringList{photo(1), photo(1)} << QStringList{QString(), QString()}
                                    << be32(2) + record(photo(1)) + record(photo(1));
}

void TestListFile::write()
{
    QFETCH(QStringList, paths);
    QFETCH(QStringList, captions);
    QFETCH(QByteArray, written);
    // Dropping the whole lists folder means the entryList check below sees only what this write
    // left behind.
    QDir(folder.filePath("lists")).removeRecursively();
    QList<PhotoRecord *> records;
    for (int n = 0; n < paths.size(); ++n) {
        records.append(new PhotoRecord(paths.at(n)));
        records.last()->caption = captions.at(n);
    }
    // The records are raw pointers owned here; the guard deletes them even when a QVERIFY or
    // QCOMPARE returns early.
    const auto release = qScopeGuard([&records] { qDeleteAll(records); });

    QString error;
    QVERIFY2(ListFile(list()).write(records, &error), qPrintable(error));
    QCOMPARE(readFile(list()), written);
    // Hidden files are listed too, so any leftover temporary or backup file beside the list would
    // fail this check.
    QCOMPARE(QDir(folder.filePath("lists")).entryList(QDir::Files | QDir::Hidden),
             QStringList{"PhotolistView.db"});
}

void TestListFile::writeThatFails_data()
{
    QTest::addColumn<bool>("diskFull");
    QTest::addColumn<QString>("reason");

    // The reason the system gives for a folder in the list's place is not pinned down, so an empty
    // reason checks only the form of the message.
    QTest::newRow("a folder in its place") << false << QString();
    QTest::newRow("a full disk") << true << "File too large";
}

// The reason is the system's, and a list there before stays as it was.
void TestListFile::writeThatFails()
{
    QFETCH(bool, diskFull);
    QFETCH(QString, reason);
    QDir(folder.filePath("lists")).removeRecursively();
    // A four-byte list is already there in the full-disk case, so the check can show that it is
    // kept byte for byte.
    if (diskFull)
        writeFile(list(), be32(0));
    else
        QVERIFY(QDir().mkpath(list()));
    PhotoRecord entry(photo(0));

    QString error;
    bool written = true;
    {
        // The limit is held only inside this block, so the reads and checks after it are not bound
        // by it; RLIM_INFINITY leaves the folder row unlimited.
        const FileSizeLimit nearlyFull(diskFull ? 10 : RLIM_INFINITY);
        written = ListFile(list()).write({&entry}, &error);
    }

    QVERIFY(!written);
    QVERIFY2(error.startsWith(QStringLiteral("Cannot write file %1: ").arg(list())), qPrintable(error));
    QVERIFY(error.endsWith(QLatin1Char('.')));
    // The text must carry the system's own reason and not a generic "Unknown error".
    QVERIFY2(!error.contains("Unknown error"), qPrintable(error));
    if (!reason.isEmpty())
        QCOMPARE(error, QStringLiteral("Cannot write file %1: %2.").arg(list(), reason));
    if (diskFull) {
        // After the failed write the old bytes are still in place and no other file sits beside
        // them.
        QCOMPARE(readFile(list()), be32(0));
        QCOMPARE(QDir(folder.filePath("lists")).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"PhotolistView.db"});
    } else {
        QVERIFY(QFileInfo(list()).isDir());
    }
}

void TestListFile::whatIsWrittenIsRead()
{
    // Written with photo 2 first, so a read that sorted the records would fail the order checks.
    PhotoRecord first(photo(2));
    first.caption = QStringLiteral("a note");
    PhotoRecord second(photo(0));
    QString error;
    QVERIFY2(ListFile(list()).write({&first, &second}, &error), qPrintable(error));

    const std::vector<std::unique_ptr<PhotoRecord>> records = ListFile(list()).read();
    QCOMPARE(int(records.size()), 2);
    QCOMPARE(records.at(0)->filePath, photo(2));
    QCOMPARE(records.at(0)->caption, QStringLiteral("a note"));
    QCOMPARE(records.at(1)->filePath, photo(0));
    // A caption that was never set reads back as null, not merely as empty.
    QVERIFY(records.at(1)->caption.isNull());
}

QTEST_GUILESS_MAIN(TestListFile)
#include "tst_listfile.moc"
