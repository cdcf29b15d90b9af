#include "allocationwatch.h"
#include "damagedpictures.h"
#include "filesizelimit.h"
#include "globalsettings.h"
#include "homeguard.h"
#include "modalanswerer.h"
#include "photoviewfixture.h"
#include "testfiles.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QIcon>
#include <QImageReader>
#include <QMessageBox>
#include <QAbstractButton>
#include <QScopeGuard>
#include <QtTest>

namespace {

// A file in the data folder; lists named a photo's thumbnail after its file
// alone before.
QString thumbnail(const QString &name)
{
    return dataFolder() + QLatin1Char('/') + name;
}

// Whatever the data folder holds beside the list files, which each change
// of a list writes.
QStringList filesBesideTheLists()
{
    QStringList files = QDir(dataFolder()).entryList(QDir::Files);
    files.removeAll(QStringLiteral("PhotolistView.db"));
    files.removeAll(QStringLiteral("VideolistView.db"));
    return files;
}

void setModified(const QString &path, const QDateTime &time)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// Per channel, over the part of the image.
QList<int> meanColour(const QImage &image, const QRect &part)
{
    qint64 sums[3] = {0, 0, 0};
    for (int y = part.top(); y <= part.bottom(); ++y) {
        for (int x = part.left(); x <= part.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            sums[0] += qRed(pixel);
            sums[1] += qGreen(pixel);
            sums[2] += qBlue(pixel);
        }
    }
    const qint64 count = qint64(part.width()) * part.height();
    return {int(sums[0] / count), int(sums[1] / count), int(sums[2] / count)};
}

// The colour in the middle of the entry's icon, as the list draws it.
QColor iconColour(const QAbstractItemModel *model, int row)
{
    const QIcon icon = model->index(row, 0).data(Qt::DecorationRole).value<QIcon>();
    const QImage drawn = icon.pixmap(QSize(144, 144)).toImage();
    return drawn.pixelColor(drawn.width() / 2, drawn.height() / 2);
}

bool isNear(const QColor &colour, Qt::GlobalColor expected)
{
    const QColor wanted(expected);
    return qAbs(colour.red() - wanted.red()) < 24 && qAbs(colour.green() - wanted.green()) < 24
           && qAbs(colour.blue() - wanted.blue()) < 24;
}

} // namespace

// The thumbnails a list shows of its entries: made once from the photo or
// a video's picture, used again while it stays as it was, and never a
// partial one.
class TestThumbnails : public QObject, private PhotoViewFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void thumbnails_data();
    void thumbnails();
    void thumbnailOfALargePhoto_data();
    void thumbnailOfALargePhoto();
    void existingThumbnail_data();
    void existingThumbnail();
    void eachEntryItsOwnThumbnail();
    void oneThumbnailForEverySpelling();
    void thumbnailThatCannotBeWritten();
    void entryWithoutThumbnailTakesTheSameRoom();
};

void TestThumbnails::initTestCase()
{
    requireTemporaryHome();
    setApplicationNames();
}

void TestThumbnails::init()
{
    makeFolders();
}

void TestThumbnails::cleanup()
{
    closeAll();
}

void TestThumbnails::thumbnails_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("pictures");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QByteArray>("content");    // of the entry, when it is none of the pictures
    QTest::addColumn<bool>("made");

    const QByteArray text("not a picture at all");
    const QByteArray jpeg = damaged::encoded(damaged::picture(QSize(1280, 1024)), "JPG");
    QImage clear(1280, 1024, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    QTest::newRow("photo") << "PhotolistView" << QStringList{"a.jpg"} << "a.jpg" << text << true;
    QTest::newRow("png photo") << "PhotolistView" << QStringList{"b.png"} << "b.png" << text << true;
    QTest::newRow("video") << "VideolistView" << QStringList{"c.jpg"} << "c.avi" << text << true;
    QTest::newRow("video without its picture") << "VideolistView" << QStringList() << "d.avi" << text
                                               << false;
    QTest::newRow("undecodable photo") << "PhotolistView" << QStringList() << "e.jpg" << text << false;
    QTest::newRow("photo declaring 10000 x 10000")
        << "PhotolistView" << QStringList() << "f.jpg" << damaged::jpegDeclaring(QSize(10000, 10000))
        << false;
    QTest::newRow("png whose text claims 2 GB") << "PhotolistView" << QStringList() << "g.png"
                                                << damaged::pngWithTextClaiming(0x7FFFFFFF) << false;
    // Suffixes that Qt reads but cannot write.
    QTest::newRow("jfif photo") << "PhotolistView" << QStringList() << "h.jfif" << jpeg << true;
    QTest::newRow("jpe photo") << "PhotolistView" << QStringList() << "i.jpe" << jpeg << true;
    QTest::newRow("photo without a suffix") << "PhotolistView" << QStringList() << "j" << jpeg << true;
    QTest::newRow("transparent png") << "PhotolistView" << QStringList() << "k.png"
                                     << damaged::encoded(clear, "PNG") << true;
}

void TestThumbnails::thumbnails()
{
    QFETCH(QString, list);
    QFETCH(QStringList, pictures);
    QFETCH(QString, entry);
    QFETCH(QByteArray, content);
    QFETCH(bool, made);

    for (const QString &picture : pictures)
        writePicture(media(picture), QSize(1280, 1024), Qt::darkGreen);
    if (!QFile::exists(media(entry)))
        writeFile(media(entry), content);

    // A damaged picture is refused from its header, not after decoding what
    // it declares.
    AllocationWatch allocations;
    QVERIFY(showList(list, {entry}));
    allocations.stop();
    QVERIFY2(allocations.largest() < 16 * 1024 * 1024, qPrintable(QString::number(allocations.largest())));

    QCOMPARE(view->model()->rowCount(), 1);
    const QModelIndex index = view->model()->index(0, 0);
    QCOMPARE(index.data(Qt::DisplayRole).toString(), entry);
    QCOMPARE(index.data(Qt::ToolTipRole).toString(), media(entry));
    QCOMPARE(view->records.size(), 1);
    QCOMPARE(view->records.at(0)->filePath, media(entry));
    QVERIFY(view->records.at(0)->caption.isNull());

    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    if (!made) {
        QVERIFY(icon.isNull());
        QCOMPARE(filesBesideTheLists(), QStringList());
        return;
    }
    QVERIFY(!icon.isNull());
    QCOMPARE(thumbnailFiles().size(), 1);
    QImageReader reader(dataFolder() + "/" + thumbnailFiles().first());
    reader.setDecideFormatFromContent(true);
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    QCOMPARE(reader.read().size(), QSize(144, 115));
    QCOMPARE(icon.pixmap(QSize(144, 144)).size(), QSize(144, 115));
    QVERIFY(!view->grab().isNull());
    // The picture beside a video stays where it is.
    for (const QString &picture : pictures)
        QVERIFY(QFile::exists(media(picture)));
}

void TestThumbnails::thumbnailOfALargePhoto_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("thumbnailSize");

    QTest::newRow("jpeg 2592 x 1944") << "a.jpg" << QSize(2592, 1944) << QSize(144, 108);
    QTest::newRow("jpeg 1280 x 1024") << "b.jpg" << QSize(1280, 1024) << QSize(144, 115);
    QTest::newRow("png 2592 x 1944") << "c.png" << QSize(2592, 1944) << QSize(144, 108);
    // Qt cannot read a BMP at a smaller size: it is decoded whole.
    QTest::newRow("bmp 1280 x 1024") << "d.bmp" << QSize(1280, 1024) << QSize(144, 115);
}

// Decoded at about its size, it looks as the one scaled from the whole photo.
void TestThumbnails::thumbnailOfALargePhoto()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(QSize, thumbnailSize);
    QVERIFY(damaged::picture(size).save(media(name)));
    const QImage fromWhole = QImage(media(name)).scaledToWidth(144, Qt::FastTransformation);

    QVERIFY(showList("PhotolistView", {name}));

    const QImage made(thumbnailOf(media(name)));
    QCOMPARE(made.size(), thumbnailSize);
    QCOMPARE(fromWhole.size(), thumbnailSize);
    const QSize quarterSize(thumbnailSize.width() / 2, thumbnailSize.height() / 2);
    const int right = quarterSize.width();
    const int lower = quarterSize.height();
    for (const QPoint corner : {QPoint(0, 0), QPoint(right, 0), QPoint(0, lower), QPoint(right, lower)}) {
        const QList<int> expected = meanColour(fromWhole, QRect(corner, quarterSize));
        const QList<int> actual = meanColour(made, QRect(corner, quarterSize));
        for (int channel = 0; channel < 3; ++channel)
            QVERIFY2(qAbs(actual.at(channel) - expected.at(channel)) <= 3,
                     qPrintable(QStringLiteral("%1 against %2")
                                    .arg(actual.at(channel))
                                    .arg(expected.at(channel))));
    }
}

void TestThumbnails::existingThumbnail_data()
{
    QTest::addColumn<QString>("before");    // what was there when the list came again
    QTest::addColumn<bool>("kept");

    QTest::newRow("made for the photo as it is") << "made" << true;
    QTest::newRow("the photo changed since") << "photo changed" << false;
    QTest::newRow("another photo at its path since") << "photo replaced" << false;
    // As lists kept them before: named after the file alone, perhaps for
    // another photo of that name.
    QTest::newRow("an old list's thumbnail of another photo") << "old name" << false;
}

// A thumbnail is made once and used again as long as its photo stays as it
// was; else the entry shows its own photo, made anew.
void TestThumbnails::existingThumbnail()
{
    QFETCH(QString, before);
    QFETCH(bool, kept);

    const QString photo = media("f.jpg");
    writePicture(photo, QSize(640, 480), Qt::blue);
    const QDateTime taken = QDateTime::currentDateTime().addSecs(-3600);
    setModified(photo, taken);
    QString stored = thumbnail("f.jpg");
    if (before != QLatin1String("old name")) {
        QVERIFY(showList("PhotolistView", {"f.jpg"}));
        view.reset();
        QCOMPARE(thumbnailFiles().size(), 1);
        stored = thumbnail(thumbnailFiles().first());
    }
    // A thumbnail unlike its photo tells which one is shown.
    writePicture(stored, QSize(20, 10), Qt::red);
    setModified(stored, taken);
    if (before == QLatin1String("photo changed")) {
        setModified(photo, taken.addSecs(5));
    } else if (before == QLatin1String("photo replaced")) {
        QVERIFY(QFile::remove(photo));
        writePicture(photo, QSize(640, 480), Qt::blue);
        setModified(photo, taken.addMSecs(-1));
    }
    const QByteArray storedBytes = readFile(stored);

    QVERIFY(showList("PhotolistView", {"f.jpg", "f.jpg"}));

    QCOMPARE(view->model()->rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        const QColor colour = iconColour(view->model(), row);
        QVERIFY2(isNear(colour, kept ? Qt::red : Qt::blue), qPrintable(colour.name()));
    }
    if (kept)
        QCOMPARE(readFile(stored), storedBytes);
}

// Two photos of one name from two folders, and deleting one of them.
void TestThumbnails::eachEntryItsOwnThumbnail()
{
    writePicture(media("x/IMG_0001.jpg"), QSize(640, 480), Qt::red);
    writePicture(media("y/IMG_0001.jpg"), QSize(640, 480), Qt::blue);
    QVERIFY(showList("PhotolistView", {"x/IMG_0001.jpg", "y/IMG_0001.jpg"}));
    QCOMPARE(thumbnailFiles().size(), 2);
    QVERIFY(isNear(iconColour(view->model(), 0), Qt::red));
    QVERIFY(isNear(iconColour(view->model(), 1), Qt::blue));

    view->setCurrentIndex(view->model()->index(0, 0));
    ModalAnswerer answerer({
        ModalAnswerer::chooseInMenu("Delete"),
        ModalAnswerer::on<QMessageBox>([](QMessageBox *box) { box->button(QMessageBox::Yes)->click(); }),
    });
    openMenu(0);
    QTRY_VERIFY(answerer.done());

    verifyListed({"y/IMG_0001.jpg"});
    QVERIFY(!QFile::exists(media("x/IMG_0001.jpg")));
    QCOMPARE(thumbnailFiles().size(), 1);
    QVERIFY(isNear(QImage(dataFolder() + "/" + thumbnailFiles().first()).pixelColor(72, 54), Qt::blue));
    // Listed again, it shows its own photo.
    view.reset();
    QVERIFY(showList("PhotolistView", {"y/IMG_0001.jpg"}));
    QVERIFY(isNear(iconColour(view->model(), 0), Qt::blue));
}

// One photo listed under several spellings of its path shares the one
// thumbnail that its clean path has always had, and none decodes it again.
void TestThumbnails::oneThumbnailForEverySpelling()
{
    const QString photo = media("a.jpg");
    writePicture(photo, QSize(640, 480), Qt::blue);
    QVERIFY(QDir().mkpath(media("sub")));
    // As an earlier run left it, named from the MD5 of the path; red, unlike
    // the photo, so that one made anew would show.
    const QString stored =
        thumbnail(QString::fromLatin1(QCryptographicHash::hash(photo.toUtf8(), QCryptographicHash::Md5).toHex())
                  + ".jpg");
    writePicture(stored, QSize(144, 108), Qt::red);
    setModified(stored, QFileInfo(photo).lastModified());
    const QByteArray storedBytes = readFile(stored);
    const QString previous = QDir::currentPath();
    const auto restore = qScopeGuard([&previous] { QDir::setCurrent(previous); });
    QVERIFY(QDir::setCurrent(folder->path()));

    QVERIFY(showList("PhotolistView", {"a.jpg", "./a.jpg", "/a.jpg", "sub/../a.jpg"}));
    view->addFile("a.jpg");

    QCOMPARE(view->model()->rowCount(), 5);
    for (int row = 0; row < 5; ++row) {
        const QColor colour = iconColour(view->model(), row);
        QVERIFY2(isNear(colour, Qt::red), qPrintable(view->records.at(row)->filePath + " " + colour.name()));
    }
    QCOMPARE(thumbnailFiles(), QStringList(QFileInfo(stored).fileName()));
    QCOMPARE(readFile(stored), storedBytes);
}

// As on a full disk: no partial thumbnail is left to be used for ever.
void TestThumbnails::thumbnailThatCannotBeWritten()
{
    writePicture(media("g.jpg"), QSize(1280, 1024), Qt::darkGreen);
    QVERIFY(showList("PhotolistView", {}));
    {
        const FileSizeLimit nearlyFull(100);
        view->addFile(media("g.jpg"));
    }
    QCOMPARE(filesBesideTheLists(), QStringList());
    QVERIFY(view->model()->index(0, 0).data(Qt::DecorationRole).value<QIcon>().isNull());

    // With room again, the next time it is listed it gets its thumbnail.
    view->addFile(media("g.jpg"));
    QCOMPARE(QImage(thumbnailOf(media("g.jpg"))).size(), QSize(144, 115));
}

// The view sizes every entry as its last one: an entry without a thumbnail
// there must not squeeze the thumbnails of the others into a line of text.
void TestThumbnails::entryWithoutThumbnailTakesTheSameRoom()
{
    writePicture(media("a.jpg"), QSize(1280, 1024), Qt::darkGreen);
    writeFile(media("a.avi"), QByteArray("a video"));
    QVERIFY(showList("VideolistView", {"a.avi", "b.avi"}));
    const QRect withThumbnail = view->visualRect(view->model()->index(0, 0));
    QCOMPARE(view->visualRect(view->model()->index(1, 0)).size(), withThumbnail.size());
    QVERIFY2(withThumbnail.height() > 115 && withThumbnail.width() >= 144,
             qPrintable(QString("%1x%2").arg(withThumbnail.width()).arg(withThumbnail.height())));
}

QTEST_MAIN(TestThumbnails)
#include "tst_thumbnails.moc"
