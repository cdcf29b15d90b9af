/*
 * Checks how PhotoView keeps its list in a .db file under the application's local data folder,
 * named after the view's object name. initTestCase requires a temporary home, sets the application
 * names and saves three real images. init then clears the data folder and makes again any photo an
 * earlier test deleted. The tests cover the byte layout of a record, loading every kind of list
 * content within a bound on allocation, a named pipe that is listed but never opened, captions
 * that survive a load and a save, writing on destruction only after a change, writing after each
 * edit, and reporting failures through listWriteFailed or through a message box from saveList.
 */
#include "allocationwatch.h"
#include "filesizelimit.h"
#include "globalsettings.h"
#include "homeguard.h"
#include "listbytes.h"
#include "modalanswerer.h"
#include "namedpipe.h"
#include "photorecord.h"
#include "photoview.h"
#include "testfiles.h"

#include <QAbstractButton>
#include <QSignalSpy>
#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

QString dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

// For example, "PhotolistView" gives <data folder>/PhotolistView.db.
QString listFile(const QString &name)
{
    return dataFolder() + QLatin1Char('/') + name + QStringLiteral(".db");
}

// Paths are taken in the order of the view's records.
QStringList listedPaths(const PhotoView &view)
{
    QStringList paths;
    for (const PhotoRecord *r : view.records)
        paths.append(r->filePath);
    return paths;
}

// The object name picks the list file, so two views with the same name share one file.
std::unique_ptr<PhotoView> makeView(const QString &name = QStringLiteral("PhotolistView"))
{
    auto view = std::make_unique<PhotoView>();
    view->setObjectName(name);
    return view;
}

} // namespace

class TestPhotoList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void recordLayout();
    void emptyListIsFourZeroBytes();
    void oneEntryList();
    void vanishedFileIsCountedButNotWritten();
    void loadList_data();
    void loadList();
    void namedPipeIsListedUnopened();
    void captionIsKept();
    void destructionWritesTheList_data();
    void destructionWritesTheList();
    void everyChangeIsWrittenAtOnce_data();
    void everyChangeIsWrittenAtOnce();
    void changeThatCannotBeWrittenIsSaid();
    void unwritableListFileWarns_data();
    void unwritableListFileWarns();

private:
    QString photo(int n) const { return photos.path() + QStringLiteral("/photo%1.jpg").arg(n); }

    QTemporaryDir photos;
};

void TestPhotoList::initTestCase()
{
    // Both are called before any path lookup below.
    requireTemporaryHome();
    setApplicationNames();
    QVERIFY(photos.isValid());
    // Real images are saved, so the view has something to make an icon from.
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    for (int n = 0; n < 3; ++n)
        QVERIFY(picture.save(photo(n)));
}

void TestPhotoList::init()
{
    // Every test starts with no list file and no data folder.
    QDir(dataFolder()).removeRecursively();
    for (int n = 0; n < 3; ++n) {
        // Tests that delete a photo from the disk would otherwise leave later tests without it.
        if (!QFile::exists(photo(n)))
            QVERIFY(QImage(8, 8, QImage::Format_RGB32).save(photo(n)));
    }
}

void TestPhotoList::recordLayout()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QDataStream out(&buffer);
    // One record with no caption, compared in full with the expected bytes.
    out << PhotoRecord(QStringLiteral("C:/a.jpg"));

    const QByteArray expected = QByteArray("\x00\x00\x00\x10", 4)
                                + QByteArray("\x00" "C\x00:\x00/\x00" "a\x00.\x00j\x00p\x00g", 16)
                                + QByteArray("\xFF\xFF\xFF\xFF", 4);
    QCOMPARE(buffer.data(), expected);
}

void TestPhotoList::emptyListIsFourZeroBytes()
{
    auto view = makeView();
    QVERIFY(view->saveList());
    QCOMPARE(readFile(listFile(QStringLiteral("PhotolistView"))), QByteArray(4, '\0'));
}

void TestPhotoList::oneEntryList()
{
    auto view = makeView(QStringLiteral("VideolistView"));
    view->addFile(photo(0));
    QVERIFY(view->saveList());
    QCOMPARE(readFile(listFile(QStringLiteral("VideolistView"))),
             be32(1) + encoded(photo(0)) + be32(0xFFFFFFFFu));
}

void TestPhotoList::vanishedFileIsCountedButNotWritten()
{
    {
        auto view = makeView();
        for (int n = 0; n < 3; ++n)
            view->addFile(photo(n));
        // The file vanishes after it was added: the count stays at 3, but only two records are
        // written, and a fresh load lists those two.
        QVERIFY(QFile::remove(photo(1)));
        QVERIFY(view->saveList());
        QCOMPARE(readFile(listFile(QStringLiteral("PhotolistView"))),
                 be32(3) + record(photo(0)) + record(photo(2)));
    }
    auto view = makeView();
    view->loadList();
    QCOMPARE(listedPaths(*view), QStringList({photo(0), photo(2)}));
    QCOMPARE(view->model()->rowCount(), 2);
}

void TestPhotoList::loadList_data()
{
    // The same rows as ListFile's own read test, here loaded through the view.
    addListFileRows(photo(0), photo(2), photos.path());
}

void TestPhotoList::loadList()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, listed);

    QVERIFY(QDir().mkpath(dataFolder()));
    // A row with null content leaves no list file at all.
    if (!content.isNull())
        writeFile(listFile(QStringLiteral("PhotolistView")), content);

    auto view = makeView();
    AllocationWatch allocations;
    view->loadList();
    allocations.stop();

    QCOMPARE(listedPaths(*view), listed);
    QCOMPARE(view->model()->rowCount(), listed.size());
    // A claimed length is never trusted beyond what the file holds.
    QVERIFY2(allocations.largest() < 1024 * 1024, QByteArray::number(qulonglong(allocations.largest())));
    // Loading must not leave an override cursor set behind it.
    QVERIFY(!QApplication::overrideCursor());
}

// Opened to be read, it would wait for a writer for ever and the program
// would never start.
void TestPhotoList::namedPipeIsListedUnopened()
{
    const QString pipePath = photos.path() + QStringLiteral("/pipe.jpg");
    // A named pipe with a .jpg name, listed between two real photos.
    const NamedPipe pipe(pipePath);
    QVERIFY(pipe.isMade());
    QVERIFY(QDir().mkpath(dataFolder()));
    writeFile(listFile(QStringLiteral("PhotolistView")),
              be32(3) + record(photo(0)) + record(pipePath) + record(photo(2)));

    auto view = makeView();
    view->loadList();

    QCOMPARE(listedPaths(*view), QStringList({photo(0), pipePath, photo(2)}));
    // The pipe was never opened, its row has no icon, and the real photo after it has one.
    QVERIFY(!pipe.wasOpened());
    QVERIFY(view->model()->index(1, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
    QVERIFY(!view->model()->index(2, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
    // Counts entries of any kind ending in .jpg, system entries included, in the data folder, and
    // expects exactly two.
    QCOMPARE(QDir(dataFolder()).entryList({"*.jpg"}, QDir::AllEntries | QDir::System).size(), 2);
}

void TestPhotoList::captionIsKept()
{
    QVERIFY(QDir().mkpath(dataFolder()));
    // One caption with text and one empty; saving again must give the same bytes, so the empty
    // caption keeps its own record form.
    const QByteArray content = be32(2) + record(photo(0), QStringLiteral("a note")) + record(photo(2), "");
    writeFile(listFile(QStringLiteral("PhotolistView")), content);

    auto view = makeView();
    view->loadList();
    QCOMPARE(view->records.size(), 2);
    QCOMPARE(view->records.at(0)->caption, QStringLiteral("a note"));
    QVERIFY(view->saveList());
    QCOMPARE(readFile(listFile(QStringLiteral("PhotolistView"))), content);
}

void TestPhotoList::destructionWritesTheList_data()
{
    QTest::addColumn<bool>("savedFirst");
    QTest::addColumn<bool>("addedAfter");
    QTest::addColumn<bool>("rewritten");
    // Each row is whether the view saved before, whether a file is added after that, and whether
    // the destructor must then write the list again.
    QTest::newRow("never saved") << false << true << true;
    QTest::newRow("saved, then unchanged") << true << false << false;
    QTest::newRow("saved, then added to") << true << true << true;
}

void TestPhotoList::destructionWritesTheList()
{
    QFETCH(bool, savedFirst);
    QFETCH(bool, addedAfter);
    QFETCH(bool, rewritten);
    const QString path = listFile(QStringLiteral("PhotolistView"));
    // Left in place only if the view does not write the list again.
    const QByteArray untouched = be32(0);

    auto view = makeView();
    view->addFile(photo(0));
    if (savedFirst) {
        QVERIFY(view->saveList());
        // Overwritten after the save, so that any write by the destructor shows up as changed
        // bytes.
        writeFile(path, untouched);
    }
    if (addedAfter)
        view->addFile(photo(2));
    // Destroys the view, whose destructor decides whether to write.
    view.reset();

    QCOMPARE(readFile(path),
             rewritten ? be32(2) + record(photo(0)) + record(photo(2)) : untouched);
}

void TestPhotoList::everyChangeIsWrittenAtOnce_data()
{
    QTest::addColumn<QString>("change");     // "add", "key", or the menu entry
    QTest::addColumn<QList<int>>("rows");    // the entries it takes
    QTest::addColumn<QList<int>>("listed");  // the photos listed after it

    QTest::newRow("a photo added") << "add" << QList<int>() << QList<int>{0, 1, 2};
    QTest::newRow("one removed with the Delete key") << "key" << QList<int>{0} << QList<int>{1};
    QTest::newRow("all removed with the Delete key") << "key" << QList<int>{0, 1} << QList<int>();
    QTest::newRow("one deleted from the disk") << "Delete" << QList<int>{1} << QList<int>{0};
    QTest::newRow("all deleted from the disk") << "Delete All" << QList<int>{0} << QList<int>();
}

// Nothing is killed here: the file is read back at once, as a crash would
// leave it.
void TestPhotoList::everyChangeIsWrittenAtOnce()
{
    QFETCH(QString, change);
    QFETCH(QList<int>, rows);
    QFETCH(QList<int>, listed);
    const QString path = listFile(QStringLiteral("PhotolistView"));
    // Two photos are loaded and the view is shown, so that key presses and visualRect work on real
    // rows.
    writeFile(path, be32(2) + record(photo(0)) + record(photo(1)));
    auto view = makeView();
    view->loadList();
    view->resize(600, 400);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));

    // Confirms any message box with Yes.
    const auto answerYes = ModalAnswerer::on<QMessageBox>(
        [](QMessageBox *box) { box->button(QMessageBox::Yes)->click(); });
    if (change == QLatin1String("add")) {
        view->addFile(photo(2));
    } else if (change == QLatin1String("key")) {
        for (int row : qAsConst(rows))
            view->selectionModel()->select(view->model()->index(row, 0), QItemSelectionModel::Select);
        const ModalAnswerer answerer({answerYes});
        QTest::keyClick(view.get(), Qt::Key_Delete);
        QVERIFY(answerer.done());
    } else {
        const QModelIndex clicked = view->model()->index(rows.first(), 0);
        view->setCurrentIndex(clicked);
        // Picks the named entry in the context menu, then confirms the box that follows with Yes.
        const ModalAnswerer answerer({ModalAnswerer::chooseInMenu(change), answerYes});
        // The signal is emitted at the centre of the clicked row, in place of a right click.
        emit view->customContextMenuRequested(view->visualRect(clicked).center());
        QVERIFY(answerer.done());
    }

    // The count matches what is left, followed by one record for each remaining photo in order.
    QByteArray expected = be32(quint32(listed.size()));
    for (int n : qAsConst(listed))
        expected += record(photo(n));
    QCOMPARE(readFile(path), expected);
}

// Said to the window at once; the close warns with a box as before.
void TestPhotoList::changeThatCannotBeWrittenIsSaid()
{
    const QString path = listFile(QStringLiteral("PhotolistView"));
    // A folder in the list's place makes every write fail.
    QVERIFY(QDir().mkpath(path));
    auto view = makeView();
    QSignalSpy failures(view.get(), &PhotoView::listWriteFailed);
    QStringList texts;
    QStringList titles;
    {
        // Accepts any box that appears and records its text; adding the file must show none.
        const ModalAnswerer answerer({ModalAnswerer::acceptEveryMessageBox(&texts, &titles)});
        view->addFile(photo(0));
    }
    QCOMPARE(texts, QStringList());
    // Exactly one failure signal, whose first argument is the reason.
    QCOMPARE(failures.count(), 1);
    const QString reason = failures.first().first().toString();
    QVERIFY2(reason.startsWith(QStringLiteral("Cannot write file %1: ").arg(path)), qPrintable(reason));
    QCOMPARE(view->records.size(), 1);
    QVERIFY(QDir(path).removeRecursively());
}

void TestPhotoList::unwritableListFileWarns_data()
{
    QTest::addColumn<bool>("diskFull");
    QTest::newRow("a folder in its place") << false;
    QTest::newRow("a full disk: the old list stays") << true;
}

void TestPhotoList::unwritableListFileWarns()
{
    QFETCH(bool, diskFull);
    const QString path = listFile(QStringLiteral("PhotolistView"));
    if (diskFull)
        writeFile(path, be32(0));
    else
        QVERIFY(QDir().mkpath(path));

    // Before the entry is added, whose addition is written at once too.
    std::unique_ptr<FileSizeLimit> nearlyFull;
    // The limit is set before the view is made and the file added.
    if (diskFull)
        nearlyFull = std::make_unique<FileSizeLimit>(10);
    auto view = makeView();
    view->addFile(photo(0));
    QString title;
    QString text;
    ModalAnswerer answerer({ModalAnswerer::on<QMessageBox>([&](QMessageBox *box) {
        title = box->windowTitle();
        text = box->text();
        QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
        box->button(QMessageBox::Ok)->click();
    })});
    // saveList fails and shows a single box with an empty title and only Ok.
    QVERIFY(!view->saveList());
    // The limit is lifted before the list is read back.
    nearlyFull.reset();
    QVERIFY(answerer.done());
    QVERIFY(title.isEmpty());
    QVERIFY2(text.startsWith(QStringLiteral("Cannot write file %1: ").arg(path)), qPrintable(text));
    QVERIFY(text.endsWith(QLatin1Char('.')));
    if (diskFull) {
        // The old list is kept byte for byte and no other PhotolistView file is left beside it.
        QCOMPARE(readFile(path), be32(0));
        QCOMPARE(QDir(dataFolder()).entryList({"PhotolistView*"}, QDir::Files | QDir::Hidden),
                 QStringList{"PhotolistView.db"});
        return;
    }
    QVERIFY(QFileInfo(path).isDir());
    QVERIFY(QDir(path).removeRecursively());
}

QTEST_MAIN(TestPhotoList)
#include "tst_photolist.moc"
