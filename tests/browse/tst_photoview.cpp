/*
 * Tests the photo and video list view by driving its context menu, keys, mouse, file dialogs and
 * message boxes, then checking the files on disk, the list's rows, the clipboard and the windows
 * it opens. Each test writes its own pictures and videos through the fixture's media() paths,
 * shows them with showList(), and queues scripted answers in a ModalAnswerer before the action
 * that opens the menu or dialog. The fixture builds fresh folders in init() and closes everything
 * in cleanup(), so no test sees another's files or windows. Helpers in the anonymous namespace
 * build the expected report text and reusable answer steps.
 */
#include "allocationwatch.h"
#include "damagedpictures.h"
#include "filesizelimit.h"
#include "homeguard.h"
#include "namedpipe.h"
#include "globalsettings.h"
#include "keycatcher.h"
#include "modalanswerer.h"
#include "photorecord.h"
#include "photoview.h"
#include "photoviewfixture.h"
#include "picturereader.h"
#include "player.h"
#include "previewrig.h"
#include "previewwindow.h"
#include "testfiles.h"
#include "thumbnail.h"
#include "urlrecorder.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <memory>

namespace {

// The message that names the entries "Save as" or "Save All" could not save.
QString unsavedMessage(const QStringList &entries)
{
    // The expected report text: a fixed header line, then one line per entry. The tests build each
    // line as "<entry> to <target path>: <reason>" and compare the box text to this.
    return "These entries could not be saved:\n" + entries.join('\n');
}

// Clicks the given button of every message box that has one, and accepts
// and notes every other, as ModalAnswerer::acceptEveryMessageBox does.
ModalAnswerer::Step answerEveryMessageBox(QMessageBox::StandardButton answer, QStringList *questions,
                                          QStringList *texts, QStringList *titles)
{
    // The step captures the list pointers by value, so the lists must outlive the ModalAnswerer
    // that runs it; every caller keeps them as locals of the test body.
    return [=](QWidget *widget) {
        // Skips any widget that is not a visible message box, so dialogs and menus pass to the
        // other steps.
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (!box || !box->isVisible())
            return false;
        // A box that offers the chosen button is treated as a question and answered with it; any
        // other box, such as the report of unsaved entries, has its text and title recorded and is
        // accepted.
        if (QAbstractButton *button = box->button(answer)) {
            questions->append(box->text());
            button->click();
        } else {
            texts->append(box->text());
            titles->append(box->windowTitle());
            box->accept();
        }
        // Returns false in both branches, the same result as for a widget it skipped.
        return false;
    };
}

// Chooses the folder in the folder dialog of "Save All": an empty name
// chooses the folder shown.
ModalAnswerer::Step chooseFolder(const QString &folder)
{
    // Sets the directory and empties the name field, so accepting the dialog picks the shown
    // folder itself rather than a file in it.
    return ModalAnswerer::on<QFileDialog>([folder](QFileDialog *dialog) {
        dialog->setDirectory(folder);
        if (auto *name = dialog->findChild<QLineEdit *>())
            name->clear();
        // The cast reaches QDialog::accept(), going round the QFileDialog override that would
        // otherwise check the empty name field.
        static_cast<QDialog *>(dialog)->accept();
    });
}

} // namespace

// Runs as a Qt Test case; PhotoViewFixture supplies the view under test, the temporary folder and
// helpers such as media(), showList(), openMenu(), centreOf() and verifyListed(), used throughout.
class TestPhotoView : public QObject, private PhotoViewFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void menuEntries_data();
    void menuEntries();
    void deleteFromMenu_data();
    void deleteFromMenu();
    void deleteKey_data();
    void deleteKey();
    void otherKeysTravelOn();
    void saveAs_data();
    void saveAs();
    void saveAll_data();
    void saveAll();
    void saveAllPutsNothingWhereItMustNot_data();
    void saveAllPutsNothingWhereItMustNot();
    void saveDialogsStartInAFolderThatExists_data();
    void saveDialogsStartInAFolderThatExists();
    void saveAsKeepsTheCalibration_data();
    void saveAsKeepsTheCalibration();
    void failedSavesLoseNothing_data();
    void failedSavesLoseNothing();
    void unsavedReportFitsTheScreen_data();
    void unsavedReportFitsTheScreen();
    void copy_data();
    void copy();
    void hover();
    void open_data();
    void open();
    void sameVideoTwice();
    void onePreviewPerPhoto();
    void previewsOutliveTheList();

private:
    // The files that the view's player windows play, in the order they opened.
    QStringList playing() const;
};

void TestPhotoView::initTestCase()
{
    // Done once before any test, so the standard locations below resolve inside the temporary home
    // rather than the real one.
    requireTemporaryHome();
    setApplicationNames();
    // The save dialogs are expected to start in these folders, so both must exist;
    // saveDialogsStartInAFolderThatExists removes one and recreates it afterwards.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation));
}

void TestPhotoView::init()
{
    // Fresh folders for every test row, so files from one row never change another's counts.
    makeFolders();
}

void TestPhotoView::cleanup()
{
    // Closes the view and any preview or player windows, so window counts in later tests start
    // from nothing.
    closeAll();
}

QStringList TestPhotoView::playing() const
{
    QStringList files;
    // Direct children only, so players nested deeper, if any, are not counted; the order is the
    // view's child order.
    for (const Player *player : view->findChildren<Player *>(QString(), Qt::FindDirectChildrenOnly)) {
        // Each player is expected to hold one QMediaPlayer; the file is read back from its current
        // media request URL.
        const QUrl url = player->findChild<QMediaPlayer *>()->media().request().url();
        files.append(url.toLocalFile());
    }
    return files;
}

void TestPhotoView::menuEntries_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("clicked");
    QTest::addColumn<QStringList>("entries");

    // Video lists offer no "Copy" entry; photo lists offer it between "Save All" and "Delete".
    const QStringList photoEntries{"Open", "Save as", "Save All", "Copy", "Delete", "Delete All"};
    const QStringList videoEntries{"Open", "Save as", "Save All", "Delete", "Delete All"};
    // With no current entry, a menu still opens but with no entries, whether the click is on an
    // entry or on empty space.
    QTest::newRow("nothing current") << "PhotolistView" << -1 << 0 << QStringList();
    QTest::newRow("nothing current, empty space") << "PhotolistView" << -1 << -1 << QStringList();
    QTest::newRow("photo list") << "PhotolistView" << 1 << 0 << photoEntries;
    QTest::newRow("photo list, empty space") << "PhotolistView" << 0 << -1 << photoEntries;
    QTest::newRow("video list") << "VideolistView" << 0 << 1 << videoEntries;
    // The list kind follows the exact object name, so "videolistview" in lower case gets the photo
    // entries.
    QTest::newRow("lower-case name is a photo list") << "videolistview" << 0 << 1 << photoEntries;
}

void TestPhotoView::menuEntries()
{
    QFETCH(QString, list);
    QFETCH(int, current);
    QFETCH(int, clicked);
    QFETCH(QStringList, entries);

    writePicture(media("a.jpg"), QSize(64, 48), Qt::red);
    writePicture(media("b.jpg"), QSize(64, 48), Qt::green);
    QVERIFY(showList(list, {"a.jpg", "b.jpg"}));
    if (current < 0)
        view->selectionModel()->clearCurrentIndex();
    else
        view->setCurrentIndex(view->model()->index(current, 0));

    // A sentinel, so a menu that never reached the answering step cannot pass as one with no
    // entries.
    QStringList shown{"not shown"};
    ModalAnswerer answerer({ModalAnswerer::chooseInMenu(QString(), &shown)});
    openMenu(clicked);
    // The menu may appear after a delay, so the check waits rather than testing once.
    QTRY_VERIFY(answerer.done());
    QCOMPARE(shown, entries);
    // Looking at the menu must not remove or add any entry.
    QCOMPARE(view->model()->rowCount(), 2);
}

void TestPhotoView::deleteFromMenu_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("clicked");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("gone");    // an entry whose file went before
    QTest::addColumn<QString>("question");    // empty: none asked
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("remaining");

    const QStringList photos{"a.jpg", "b.jpg", "c.jpg"};
    const QStringList videos{"a.avi", "b.avi", "c.avi"};
    const QString one = "Do you really want to delete 1 file from the disk?";
    // Builds the plural question; for example files(2) gives "...delete 2 files from the disk?",
    // used when a video and its picture go together.
    const auto files = [](int count) {
        return QStringLiteral("Do you really want to delete %1 files from the disk?").arg(count);
    };
    const int yes = QMessageBox::Yes;
    const int no = QMessageBox::No;
    QTest::newRow("entry under the click") << "PhotolistView" << 2 << "Delete" << QString() << one << yes
                                           << QStringList{"a.jpg", "b.jpg"};
    QTest::newRow("entry under the click, no") << "PhotolistView" << 2 << "Delete" << QString() << one
                                               << no << photos;
    // Clicking row 1 of a video list deletes b.avi and the b.jpg beside it, hence two files in the
    // question.
    QTest::newRow("video and its picture") << "VideolistView" << 1 << "Delete" << QString() << files(2)
                                           << yes << QStringList{"a.avi", "c.avi"};
    // a.jpg is removed from disk before the click, so there is nothing to delete and no question,
    // yet the entry still leaves the list.
    QTest::newRow("its file gone: nothing to ask") << "PhotolistView" << 0 << "Delete" << "a.jpg"
                                                   << QString() << 0 << QStringList{"b.jpg", "c.jpg"};
    QTest::newRow("empty space") << "PhotolistView" << -1 << "Delete" << QString() << QString() << 0
                                 << photos;
    QTest::newRow("all") << "PhotolistView" << 1 << "Delete All" << QString() << files(3) << yes
                         << QStringList();
    QTest::newRow("all, no") << "PhotolistView" << 1 << "Delete All" << QString() << files(3) << no
                             << photos;
    // Three entries but one file already gone, so the question counts 2 files and all three
    // entries leave the list.
    QTest::newRow("all, one file gone") << "PhotolistView" << 1 << "Delete All" << "b.jpg" << files(2)
                                        << yes << QStringList();
    // Three videos plus their three pictures make 6 files; the click on empty space does not
    // matter for "Delete All".
    QTest::newRow("all videos") << "VideolistView" << -1 << "Delete All" << QString() << files(6) << yes
                                << QStringList();
    QTest::newRow("no choice") << "VideolistView" << 0 << QString() << QString() << QString() << 0
                               << videos;
}

// Files go only after a question that says how many; a video takes the
// picture beside it along.
void TestPhotoView::deleteFromMenu()
{
    QFETCH(QString, list);
    QFETCH(int, clicked);
    QFETCH(QString, choice);
    QFETCH(QString, gone);
    QFETCH(QString, question);
    QFETCH(int, answer);
    QFETCH(QStringList, remaining);

    // Video lists get an .avi per base name plus the .jpg beside it; photo lists get only the
    // .jpg.
    const bool videoList = list == QLatin1String("VideolistView");
    QStringList entries;
    for (const QString base : {"a", "b", "c"}) {
        writePicture(media(base + ".jpg"), QSize(64, 48), Qt::yellow);
        if (videoList)
            writeFile(media(base + ".avi"), QByteArray("RIFF"));
        entries.append(base + (videoList ? ".avi" : ".jpg"));
    }
    QVERIFY(showList(list, entries));
    // Every listed entry must have a thumbnail, so the later check that deleted entries lose
    // theirs proves something.
    QCOMPARE(thumbnailFiles().size(), 3);
    // Taken away after the list is shown, so the view still holds an entry whose file is missing.
    if (!gone.isEmpty())
        QVERIFY(QFile::remove(media(gone)));
    view->setCurrentIndex(view->model()->index(0, 0));

    QString title;
    QString asked;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    // The menu step picks the entry, then the box step records the question, its title and default
    // button before clicking the row's answer.
    ModalAnswerer answerer({
        ModalAnswerer::chooseInMenu(choice),
        ModalAnswerer::on<QMessageBox>([&](QMessageBox *box) {
            title = box->windowTitle();
            asked = box->text();
            defaultButton = box->standardButton(box->defaultButton());
            box->button(QMessageBox::StandardButton(answer))->click();
        }),
    });
    openMenu(clicked);
    QCOMPARE(asked, question);
    // The answerer only finishes when a question box came, so rows without a question must leave
    // it unfinished.
    QCOMPARE(answerer.done(), !question.isEmpty());
    if (!question.isEmpty()) {
        QCOMPARE(title, choice);
        // Deleting from disk defaults to No, so a hurried Enter keeps the files.
        QCOMPARE(defaultButton, QMessageBox::No);
    }

    verifyListed(remaining);
    // Stops here so a wrong list does not flood the log with file checks that follow from it.
    if (QTest::currentTestFailed())
        return;

    for (const QString &entry : entries) {
        const bool kept = remaining.contains(entry);
        const QString picture = QFileInfo(entry).completeBaseName() + ".jpg";
        // The entry's file stays only if the entry was kept and it was not the one removed up
        // front; for example the "gone" a.jpg is missing even though nothing was deleted for it.
        QCOMPARE(QFile::exists(media(entry)), kept && entry != gone);
        // Thumbnails follow the list: a kept entry keeps its thumbnail and a removed one loses it,
        // also when its file was already gone.
        QCOMPARE(QFile::exists(thumbnailOf(media(entry))), kept);
        if (videoList)
            QCOMPARE(QFile::exists(media(picture)), kept);
    }
}

void TestPhotoView::deleteKey_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("remaining");

    const QStringList all{"0.jpg", "1.jpg", "2.jpg", "3.jpg", "4.jpg"};
    // Rows are selected out of order, 4 then 0 then 2, so the removal must not depend on selection
    // order; 1.jpg and 3.jpg stay.
    QTest::newRow("three of five, yes") << int(Qt::Key_Delete) << QList<int>{4, 0, 2}
                                        << int(QMessageBox::Yes) << QStringList{"1.jpg", "3.jpg"};
    QTest::newRow("three of five, no") << int(Qt::Key_Delete) << QList<int>{0, 2, 4}
                                       << int(QMessageBox::No) << all;
    QTest::newRow("all five, yes") << int(Qt::Key_Backspace) << QList<int>{0, 1, 2, 3, 4}
                                   << int(QMessageBox::Yes) << QStringList();
    QTest::newRow("backspace, no") << int(Qt::Key_Backspace) << QList<int>{1}
                                   << int(QMessageBox::No) << all;
    // With nothing selected the key still emits the signal once, but no question is asked and
    // nothing goes.
    QTest::newRow("nothing selected") << int(Qt::Key_Delete) << QList<int>()
                                      << int(QMessageBox::NoButton) << all;
}

void TestPhotoView::deleteKey()
{
    QFETCH(int, key);
    QFETCH(QList<int>, selected);
    QFETCH(int, answer);
    QFETCH(QStringList, remaining);

    QStringList files;
    for (int n = 0; n < 5; ++n) {
        files.append(QStringLiteral("%1.jpg").arg(n));
        writePicture(media(files.last()), QSize(32, 32), Qt::cyan);
    }
    QVERIFY(showList("PhotolistView", files));
    // Clears whatever showList() selected so only the row's rows are selected.
    view->selectionModel()->clearSelection();
    for (int row : selected)
        view->selectionModel()->select(view->model()->index(row, 0), QItemSelectionModel::Select);

    // Counts the deletePressed signal, emitted for each press in every row, even when nothing is
    // selected.
    QSignalSpy pressed(view.get(), &PhotoView::photoViewDeletePressed);
    QString title;
    QString text;
    QString informative;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    ModalAnswerer answerer({ModalAnswerer::on<QMessageBox>([&](QMessageBox *box) {
        title = box->windowTitle();
        text = box->text();
        informative = box->informativeText();
        defaultButton = box->standardButton(box->defaultButton());
        box->button(QMessageBox::StandardButton(answer))->click();
    })});
    // Both Delete and Backspace start the same removal.
    QTest::keyClick(view.get(), Qt::Key(key));

    QCOMPARE(pressed.count(), 1);
    if (answer == QMessageBox::NoButton) {
        QVERIFY(!answerer.done());
    } else {
        QVERIFY(answerer.done());
        QCOMPARE(title, QStringLiteral("Remove Pictures"));
        QCOMPARE(text, QStringLiteral("Do you really want to remove the selected photos?"));
        QCOMPARE(informative, QStringLiteral("The files stay on the disk."));
        // Unlike deleting from disk, removing from the list defaults to Yes, since the files stay.
        QCOMPARE(defaultButton, QMessageBox::Yes);
    }
    verifyListed(remaining);
    if (QTest::currentTestFailed())
        return;
    // Only the list changes.
    for (const QString &file : files) {
        QVERIFY(QFile::exists(media(file)));
        QVERIFY(QFile::exists(thumbnailOf(media(file))));
    }
}

void TestPhotoView::otherKeysTravelOn()
{
    writePicture(media("a.jpg"), QSize(32, 32), Qt::cyan);
    writePicture(media("b.jpg"), QSize(32, 32), Qt::cyan);
    // The parent records the key presses that reach it, which shows which keys the view passes on.
    KeyCatcher parent;
    auto *list = new PhotoView(&parent);
    list->setObjectName("PhotolistView");
    list->addFile(media("a.jpg"));
    list->addFile(media("b.jpg"));
    parent.resize(800, 400);
    list->resize(800, 400);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    list->setCurrentIndex(list->model()->index(0, 0));

    // The arrow moves the current entry from row 0 to row 1.
    QTest::keyClick(list, Qt::Key_Right);

    QCOMPARE(list->currentIndex().row(), 1);
    // The view handles Right and still lets it through to the parent, so both effects are seen.
    QCOMPARE(parent.keys, QList<int>{Qt::Key_Right});
}

void TestPhotoView::saveAs_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<int>("startFolder");
    QTest::addColumn<QString>("said");    // why it was not saved; empty: nothing said

    // Photo dialogs offer these four filters in this order; the first, *.jpg, is what a name
    // without suffix gets when no filter is chosen.
    const QStringList pictureFilters{"*.jpg", "*.bmp", "*.png", "*.tif"};
    const int pictures = QStandardPaths::PicturesLocation;
    QTest::newRow("jpg copies") << "PhotolistView" << "a.jpg" << "out/copy.jpg" << QString()
                                << "out/copy.jpg" << "copy" << pictureFilters << pictures << QString();
    QTest::newRow("png converts") << "PhotolistView" << "a.jpg" << "out/picture.png" << QString()
                                  << "out/picture.png" << "png" << pictureFilters << pictures << QString();
    // The suffix test is case-sensitive, so "JPG" is not taken for a plain copy and the picture is
    // encoded as JPEG afresh.
    QTest::newRow("upper-case JPG re-encodes") << "PhotolistView" << "a.jpg" << "out/UPPER.JPG"
                                               << QString() << "out/UPPER.JPG" << "jpeg"
                                               << pictureFilters << pictures << QString();
    QTest::newRow("video copies") << "VideolistView" << "v.avi" << "out/film.avi" << QString()
                                  << "out/film.avi" << "copy" << QStringList{"Movies (*.avi)"}
                                  << int(QStandardPaths::MoviesLocation) << QString();
    // The suffix of the chosen filter is added: "out/plain" with *.png becomes out/plain.png,
    // converted.
    QTest::newRow("no suffix typed: the filter's") << "PhotolistView" << "a.jpg" << "out/plain"
                                                   << "*.png" << "out/plain.png" << "png"
                                                   << pictureFilters << pictures << QString();
    // No filter chosen, so the first, *.jpg, applies and the JPEG source is copied byte for byte.
    QTest::newRow("no suffix typed, first filter") << "PhotolistView" << "a.jpg" << "out/plain"
                                                   << QString() << "out/plain.jpg" << "copy"
                                                   << pictureFilters << pictures << QString();
    QTest::newRow("video, no suffix typed") << "VideolistView" << "v.avi" << "out/film"
                                            << QString() << "out/film.avi" << "copy"
                                            << QStringList{"Movies (*.avi)"}
                                            << int(QStandardPaths::MoviesLocation) << QString();
    QTest::newRow("cancel") << "PhotolistView" << "a.jpg" << QString() << QString() << QString()
                            << "none" << pictureFilters << pictures << QString();
    // Saving onto the entry's own file must leave it as it was and create nothing in out.
    QTest::newRow("onto itself") << "PhotolistView" << "a.jpg" << "a.jpg" << QString() << "a.jpg"
                                 << "same" << pictureFilters << pictures << QString();
    // The damaged JPEG header claims 10000 x 10000, so converting it to PNG fails with a report
    // and nothing is written.
    QTest::newRow("png of a photo declaring 10000 x 10000")
        << "PhotolistView" << "huge.jpg" << "out/picture.png" << QString() << "out/picture.png"
        << "none" << pictureFilters << pictures << "it cannot be read as a picture";
}

void TestPhotoView::saveAs()
{
    QFETCH(QString, list);
    QFETCH(QString, entry);
    QFETCH(QString, target);
    QFETCH(QString, filter);
    QFETCH(QString, saved);
    QFETCH(QString, kind);
    QFETCH(QStringList, filters);
    QFETCH(int, startFolder);
    QFETCH(QString, said);

    writePicture(media("a.jpg"), QSize(320, 240), Qt::magenta);
    // A JPEG whose header declares a huge size, used by the last row.
    writeFile(media("huge.jpg"), damaged::jpegDeclaring(QSize(10000, 10000)));
    writeFile(media("v.avi"), QByteArray("RIFF....AVI "));
    QVERIFY(QDir().mkpath(media("out")));
    // Read before any save so the source can be checked unchanged afterwards.
    const QByteArray source = readFile(media(entry));
    QVERIFY(showList(list, {entry}));
    view->setCurrentIndex(view->model()->index(0, 0));

    QStringList shownFilters;
    QString shownFolder;
    QString shownName;
    QStringList texts;
    QStringList titles;
    ModalAnswerer answerer({
        ModalAnswerer::chooseInMenu("Save as"),
        ModalAnswerer::on<QFileDialog>([&](QFileDialog *dialog) {
            shownFilters = dialog->nameFilters();
            shownFolder = dialog->directory().absolutePath();
            if (auto *name = dialog->findChild<QLineEdit *>())
                shownName = name->text();
            // An empty target stands for pressing Cancel; the fields shown are still recorded
            // first.
            if (target.isEmpty()) {
                dialog->reject();
                return;
            }
            // Typed into the name field: selectFile() leaves a focused field alone.
            dialog->setOption(QFileDialog::DontConfirmOverwrite);
            // Only rows that name a filter choose one; the rest keep the dialog's default.
            if (!filter.isEmpty())
                dialog->selectNameFilter(filter);
            // Targets are relative to the media folder, so "out/copy.jpg" lands in media("out").
            dialog->setDirectory(QFileInfo(media(target)).absolutePath());
            if (auto *name = dialog->findChild<QLineEdit *>())
                name->setText(QFileInfo(target).fileName());
            static_cast<QDialog *>(dialog)->accept();
        }),
        ModalAnswerer::acceptEveryMessageBox(&texts, &titles),
    });
    openMenu(0);

    QCOMPARE(shownFilters, filters);
    QCOMPARE(shownFolder, QStandardPaths::writableLocation(QStandardPaths::StandardLocation(startFolder)));
    QCOMPARE(shownName, entry);
    // Only a failed save reports; for the huge photo the line is "huge.jpg to <media
    // out/picture.png>: it cannot be read as a picture".
    QCOMPARE(texts, said.isEmpty() ? QStringList()
                                   : QStringList(unsavedMessage({entry + " to " + media(saved) + ": " + said})));
    // No row may change the entry's own file, including "onto itself".
    QCOMPARE(readFile(media(entry)), source);
    if (kind == QLatin1String("none")) {
        QCOMPARE(QDir(media("out")).entryList(QDir::Files), QStringList());
        return;
    }
    // A converted or copied save leaves exactly one file in out, under the name that was saved.
    if (kind != QLatin1String("same"))
        QCOMPARE(QDir(media("out")).entryList(QDir::Files), QStringList{QFileInfo(saved).fileName()});
    if (kind == QLatin1String("copy")) {
        QCOMPARE(readFile(media(saved)), source);
    } else if (kind != QLatin1String("same")) {
        QImageReader reader(media(saved));
        // The format is taken from the bytes, not the name, so UPPER.JPG must truly be JPEG and
        // picture.png truly PNG.
        reader.setDecideFormatFromContent(true);
        QCOMPARE(reader.format(), kind.toLatin1());
        QCOMPARE(reader.size(), QSize(320, 240));
        // A conversion must not just copy the source bytes.
        QVERIFY(readFile(media(saved)) != source);
    }
}

void TestPhotoView::saveAll_data()
{
    QTest::addColumn<QString>("destination");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("question");    // empty: none asked
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("result");    // each file of the folder: "name=whose content"
    QTest::addColumn<QStringList>("unsaved");
    QTest::addColumn<bool>("opened");

    // Only out/b.jpg clashes with an entry's name; out/"a (2).jpg" holds other content but is not
    // an entry's name, so it is counted out of the question.
    const QString one = "1 file of the same name is already in out. Do you want to replace it?";
    const QStringList untouched{"a (2).jpg=taken before", "b.jpg=older"};
    // a.jpg goes in free, b.jpg replaces "older", and other/a.jpg, whose name a.jpg is now taken
    // and whose "a (2)" is held, goes to "a (3).jpg".
    QTest::newRow("another folder, replacing")
        << "out" << false << one << int(QMessageBox::Yes)
        << QStringList{"a (2).jpg=taken before", "a (3).jpg=other/a.jpg", "a.jpg=a.jpg", "b.jpg=b.jpg"}
        << QStringList() << true;
    // Answering No keeps "older" in b.jpg and reports b.jpg as not saved, while the other two
    // entries still go in.
    QTest::newRow("another folder, keeping what is there")
        << "out" << false << one << int(QMessageBox::No)
        << QStringList{"a (2).jpg=taken before", "a (3).jpg=other/a.jpg", "a.jpg=a.jpg", "b.jpg=older"}
        << QStringList{"b.jpg to out/b.jpg: a file of that name is already there"} << true;
    // Cancelling the question saves nothing, and the folder is not opened on the desktop.
    QTest::newRow("another folder, the question cancelled")
        << "out" << false << one << int(QMessageBox::Cancel) << untouched << QStringList() << false;
    QTest::newRow("the folder dialog cancelled")
        << "out" << true << QString() << 0 << untouched << QStringList() << false;
    // Saving into the folder that holds a.jpg and b.jpg leaves them as they are, with no question,
    // and only other/a.jpg needs the new name "a (2).jpg".
    QTest::newRow("their own folder")
        << "" << false << QString() << 0
        << QStringList{"a (2).jpg=other/a.jpg", "a.jpg=a.jpg", "b.jpg=b.jpg"} << QStringList() << true;
    // Into other, the entry's own other/a.jpg stays, and the root a.jpg goes to "a (2).jpg".
    QTest::newRow("the folder of the other of one name")
        << "other" << false << QString() << 0
        << QStringList{"a (2).jpg=a.jpg", "a.jpg=other/a.jpg", "b.jpg=b.jpg"} << QStringList() << true;
}

// Every entry ends up in the folder, each once and under a name of its own;
// no entry's file is written over, and no other file without the user's word.
void TestPhotoView::saveAll()
{
    QFETCH(QString, destination);
    QFETCH(bool, cancel);
    QFETCH(QString, question);
    QFETCH(int, answer);
    QFETCH(QStringList, result);
    QFETCH(QStringList, unsaved);
    QFETCH(bool, opened);

    writePicture(media("a.jpg"), QSize(64, 48), Qt::gray);
    writePicture(media("b.jpg"), QSize(64, 48), Qt::darkGray);
    writePicture(media("other/a.jpg"), QSize(64, 48), Qt::darkMagenta);
    writeFile(media("out/b.jpg"), QByteArray("older"));
    writeFile(media("out/a (2).jpg"), QByteArray("taken before"));
    // Content keys: each known byte string maps back to a name, so the folder's files can be told
    // apart; "older" and "taken before" stand for themselves.
    QMap<QString, QByteArray> contents{{"older", "older"}, {"taken before", "taken before"}};
    for (const QString file : {"a.jpg", "b.jpg", "other/a.jpg"})
        contents.insert(file, readFile(media(file)));
    // An empty destination means the fixture's folder itself, where a.jpg and b.jpg already are.
    const QString target = destination.isEmpty() ? folder->path() : media(destination);
    // The same file listed twice is saved once.
    QVERIFY(showList("PhotolistView", {"a.jpg", "b.jpg", "other/a.jpg", "a.jpg"}));
    view->setCurrentIndex(view->model()->index(0, 0));

    // Records the URLs the view asks the desktop to open, instead of opening them.
    const UrlRecorder desktop;
    // The view is expected to log the photo folder when "Save All" starts; declaring the message
    // keeps it from failing the test as unexpected output.
    QTest::ignoreMessage(QtDebugMsg,
                         qPrintable("Photo dir = " + GlobalSettings::instance()->photoDir));
    QString caption;
    QStringList questions;
    QStringList texts;
    QStringList titles;
    {
        ModalAnswerer answerer({
            ModalAnswerer::chooseInMenu("Save All"),
            ModalAnswerer::on<QFileDialog>([&](QFileDialog *dialog) {
                caption = dialog->windowTitle();
                if (cancel) {
                    dialog->reject();
                    return;
                }
                // An empty name chooses the folder shown.
                dialog->setDirectory(target);
                if (auto *name = dialog->findChild<QLineEdit *>())
                    name->clear();
                static_cast<QDialog *>(dialog)->accept();
            }),
            answerEveryMessageBox(QMessageBox::StandardButton(answer), &questions, &texts, &titles),
        });
        openMenu(-1);
    }

    QCOMPARE(caption, QStringLiteral("Photo"));
    // The question names the folder by its full path, so "out" in the expected text is swapped for
    // media("out").
    QCOMPARE(questions, question.isEmpty() ? QStringList()
                                           : QStringList(QString(question).replace("out", media("out"))));
    QStringList named;
    for (const QString &line : qAsConst(unsaved))
        named.append(QString(line).replace("out/", media("out/")));
    QCOMPARE(texts, named.isEmpty() ? QStringList() : QStringList(unsavedMessage(named)));
    QStringList found;
    for (const QString &name : QDir(target).entryList(QDir::Files | QDir::Hidden)) {
        // Files whose content matches no known entry show as "something else", so stray or damaged
        // files fail the comparison.
        const QString whose = contents.key(readFile(target + "/" + name), "something else");
        found.append(name + "=" + whose);
    }
    QCOMPARE(found, result);
    for (const QString file : {"a.jpg", "b.jpg", "other/a.jpg"})
        QCOMPARE(readFile(media(file)), contents.value(file));
    // The folder is opened on the desktop only when saving went ahead, also when some entries
    // stayed unsaved.
    QCOMPARE(desktop.opened(), opened ? QList<QUrl>{QUrl::fromLocalFile(target)} : QList<QUrl>());
}

void TestPhotoView::saveAllPutsNothingWhereItMustNot_data()
{
    QTest::addColumn<QString>("name");    // in the folder saved into
    QTest::addColumn<QString>("holder");    // what holds it
    QTest::addColumn<bool>("sincePlanned");    // put there while the question is asked
    QTest::addColumn<QStringList>("result");    // "name=whose content", "name/", "name|" a pipe, "name -> link"

    // In every row but the last, a.jpg's name is held by something that is not a regular file, so
    // a.jpg goes to "a (2).jpg" and b.jpg replaces out/b.jpg.
    const QStringList besideA{"a (2).jpg=a.jpg", "b.jpg=b.jpg"};
    // Adds the holder's listing and sorts, matching the name-sorted order that found() lists in.
    const auto with = [](QStringList files, const QString &file) {
        files.append(file);
        std::sort(files.begin(), files.end());
        return files;
    };
    // Each row leaves the holder itself in place, and unchanged, next to the saved files.
    QTest::newRow("a folder") << "a.jpg" << "folder" << false << with(besideA, "a.jpg/");
    QTest::newRow("a named pipe") << "a.jpg" << "pipe" << false << with(besideA, "a.jpg|");
    QTest::newRow("a dangling link") << "a.jpg" << "dangling link" << false
                                     << with(besideA, "a.jpg -> outside/a.jpg");
    QTest::newRow("a link to a file elsewhere") << "a.jpg" << "link elsewhere" << false
                                                << with(besideA, "a.jpg -> outside/x.jpg");
    // A link is no copy of the entry.
    QTest::newRow("a link to the entry's file") << "a.jpg" << "link to the entry" << false
                                                << with(besideA, "a.jpg -> a.jpg");
    // Planned to replace the file there, and found a link right before.
    QTest::newRow("a dangling link come since the planning")
        << "b.jpg" << "dangling link" << true
        << QStringList{"a.jpg=a.jpg", "b (2).jpg=b.jpg", "b.jpg -> outside/b.jpg"};
}

// A name held by anything but a regular file goes to the next free name:
// nothing goes into a folder, a pipe or through a link, also one that came
// after the planning, and nothing outside the folder changes.
void TestPhotoView::saveAllPutsNothingWhereItMustNot()
{
    QFETCH(QString, name);
    QFETCH(QString, holder);
    QFETCH(bool, sincePlanned);
    QFETCH(QStringList, result);

    writePicture(media("a.jpg"), QSize(64, 48), Qt::gray);
    writePicture(media("b.jpg"), QSize(64, 48), Qt::darkGray);
    writeFile(media("out/b.jpg"), QByteArray("older"));
    writeFile(media("outside/x.jpg"), QByteArray("precious"));
    QMap<QString, QByteArray> contents{{"older", "older"}, {"precious", "precious"}};
    for (const QString file : {"a.jpg", "b.jpg"})
        contents.insert(file, readFile(media(file)));
    // The name in out that the holder takes, created either before the list is shown or inside the
    // question.
    const QString held = media("out/" + name);
    // Owns the pipe for the test's span, so the pipe stays until the checks have run.
    std::unique_ptr<NamedPipe> pipe;
    const auto putHolder = [&] {
        // Clears any regular file already there; in the last row this removes "older" from
        // out/b.jpg.
        QFile::remove(held);
        if (holder == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(held));
        else if (holder == QLatin1String("pipe"))
            QVERIFY((pipe = std::make_unique<NamedPipe>(held))->isMade());
        else if (holder == QLatin1String("dangling link"))
            QVERIFY(QFile::link(media("outside/" + name), held));
        else if (holder == QLatin1String("link elsewhere"))
            QVERIFY(QFile::link(media("outside/x.jpg"), held));
        else
            QVERIFY(QFile::link(media(name), held));
    };
    // Holders made in advance are in place when the view plans its names; the last row makes its
    // holder only after the plan.
    if (!sincePlanned)
        putHolder();
    QVERIFY(showList("PhotolistView", {"a.jpg", "b.jpg"}));
    view->setCurrentIndex(view->model()->index(0, 0));

    QStringList questions;
    QStringList texts;
    QStringList titles;
    {
        const UrlRecorder desktop;
        ModalAnswerer answerer({
            ModalAnswerer::chooseInMenu("Save All"),
            chooseFolder(media("out")),
            ModalAnswerer::on<QMessageBox>([&](QMessageBox *box) {
                questions.append(box->text());
                // Made while the question is open, after the view planned to replace out/b.jpg but
                // before it writes.
                if (sincePlanned)
                    putHolder();
                box->button(QMessageBox::Yes)->click();
            }),
            ModalAnswerer::acceptEveryMessageBox(&texts, &titles),
        });
        openMenu(0);
    }

    // One question in each row: out/b.jpg holds "older" when planning starts, and a.jpg's holder
    // is not counted as a file to replace.
    QCOMPARE(questions, QStringList(QString("1 file of the same name is already in %1. Do you want to replace it?")
                                        .arg(media("out"))));
    QCOMPARE(texts, QStringList());
    const auto found = [&](const QString &folderName) {
        QStringList files;
        const QDir dir(media(folderName));
        // System lists pipes and dangling links, which Qt leaves out otherwise; Hidden catches
        // stray temporary files.
        const auto entries =
            dir.entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo &file : entries) {
            // Links are tested first, since isDir() and isFile() follow a link to its target.
            if (file.isSymLink())
                files.append(file.fileName() + " -> "
                             + QDir(folder->path()).relativeFilePath(file.symLinkTarget()));
            else if (file.isDir())
                files.append(file.fileName() + "/");
            else if (!file.isFile())
                files.append(file.fileName() + "|");
            else
                files.append(file.fileName() + "=" + contents.key(readFile(file.filePath()), "something else"));
        }
        return files;
    };
    QCOMPARE(found("out"), result);
    // outside holds only x.jpg with its content, so nothing was written through any link, such as
    // a new outside/a.jpg.
    QCOMPARE(found("outside"), QStringList{"x.jpg=precious"});
    for (const QString file : {"a.jpg", "b.jpg"})
        QCOMPARE(readFile(media(file)), contents.value(file));
}

void TestPhotoView::saveDialogsStartInAFolderThatExists_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("standardExists");
    QTest::addColumn<bool>("listFolderExists");
    QTest::addColumn<QString>("start");    // "standard", "list" or "home"

    QTest::newRow("photo, the pictures folder") << "PhotolistView" << "Save as" << true << true << "standard";
    QTest::newRow("photo, no pictures folder") << "PhotolistView" << "Save as" << false << true << "list";
    QTest::newRow("photo, neither") << "PhotolistView" << "Save as" << false << false << "home";
    QTest::newRow("video, the movies folder") << "VideolistView" << "Save as" << true << true << "standard";
    QTest::newRow("video, no movies folder") << "VideolistView" << "Save as" << false << true << "list";
    QTest::newRow("all, no pictures folder") << "PhotolistView" << "Save All" << false << true << "list";
}

// A dialog started in a folder that does not exist offers the folder's name
// as the file's, and one Save writes it beside the folder.
void TestPhotoView::saveDialogsStartInAFolderThatExists()
{
    QFETCH(QString, list);
    QFETCH(QString, command);
    QFETCH(bool, standardExists);
    QFETCH(bool, listFolderExists);
    QFETCH(QString, start);

    const bool video = list == QLatin1String("VideolistView");
    const QString entry = video ? "v.avi" : "a.jpg";
    writeFile(media(entry), QByteArray("entry"));
    GlobalSettings *settings = GlobalSettings::instance();
    // Points the photo or video folder setting of the list at this folder, the dialog's fallback
    // start.
    const QString listFolder = media(video ? "videos" : "photos");
    (video ? settings->videoDir : settings->photoDir) = listFolder;
    if (listFolderExists)
        QVERIFY(QDir().mkpath(listFolder));
    // Only "Save as" from a video list uses the movies folder; the rows here use the pictures
    // folder in every other case.
    const QString standard = QStandardPaths::writableLocation(
        video && command == QLatin1String("Save as") ? QStandardPaths::MoviesLocation
                                                     : QStandardPaths::PicturesLocation);
    // Removes the standard folder for rows where it must be missing.
    if (!standardExists)
        QVERIFY(QDir(standard).removeRecursively());
    QVERIFY(showList(list, {entry}));
    view->setCurrentIndex(view->model()->index(0, 0));

    QString shownFolder;
    QString shownName;
    ModalAnswerer answerer({
        ModalAnswerer::chooseInMenu(command),
        ModalAnswerer::on<QFileDialog>([&](QFileDialog *dialog) {
            shownFolder = dialog->directory().absolutePath();
            if (auto *name = dialog->findChild<QLineEdit *>())
                shownName = name->text();
            dialog->reject();
        }),
    });
    openMenu(0);
    QVERIFY(answerer.done());
    // Restores the standard folder, which initTestCase made once for all tests.
    QVERIFY(QDir().mkpath(standard));

    // Fallback order: the standard folder if it exists, else the list's folder if it exists, else
    // home.
    const QString expected = start == QLatin1String("standard") ? standard
                             : start == QLatin1String("list")   ? listFolder
                                                                : QDir::homePath();
    QCOMPARE(shownFolder, expected);
    // Only "Save as" offers a file name; "Save All" chooses a folder.
    if (command == QLatin1String("Save as"))
        QCOMPARE(shownName, entry);
}

void TestPhotoView::saveAsKeepsTheCalibration_data()
{
    QTest::addColumn<int>("dotsPerMetre");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("readBack");
    // The nearest whole dots per inch or per centimetre on the same side of
    // calibration: 65535 per cm, 96 per inch, 1890 per cm, 48 per inch.
    QTest::newRow("at 1733.75, as jpg") << 6553575 << "out/copy.jpg" << 6553500;
    QTest::newRow("at 1, as jpg") << 3780 << "out/copy.jpg" << 3780;
    QTest::newRow("at 50, as jpg") << 189000 << "out/copy.jpg" << 189000;
    QTest::newRow("without magnification, as jpg") << 1890 << "out/copy.jpg" << 1890;
    QTest::newRow("at 50, as bmp") << 189000 << "out/copy.bmp" << 189000;
}

// A PNG entry saved in another format measures as the entry does.
void TestPhotoView::saveAsKeepsTheCalibration()
{
    QFETCH(int, dotsPerMetre);
    QFETCH(QString, target);
    QFETCH(int, readBack);
    // A PNG entry, so the save below converts it rather than copying it.
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    picture.setDotsPerMeterX(dotsPerMetre);
    picture.setDotsPerMeterY(dotsPerMetre);
    QVERIFY(picture.save(media("a.png")));
    QVERIFY(QDir().mkpath(media("out")));
    QVERIFY(showList("PhotolistView", {"a.png"}));
    view->setCurrentIndex(view->model()->index(0, 0));

    ModalAnswerer answerer({
        ModalAnswerer::chooseInMenu("Save as"),
        ModalAnswerer::on<QFileDialog>([&](QFileDialog *dialog) {
            dialog->setOption(QFileDialog::DontConfirmOverwrite);
            dialog->setDirectory(media("out"));
            if (auto *name = dialog->findChild<QLineEdit *>())
                name->setText(QFileInfo(target).fileName());
            static_cast<QDialog *>(dialog)->accept();
        }),
    });
    openMenu(0);
    QVERIFY(answerer.done());

    // Reads the saved file back and compares its dots per metre in both directions.
    const QImage saved = PictureReader(media(target)).read();
    QCOMPARE(saved.dotsPerMeterX(), readBack);
    QCOMPARE(saved.dotsPerMeterY(), readBack);
}

void TestPhotoView::failedSavesLoseNothing_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("entry");    // "pipe": a named pipe
    QTest::addColumn<bool>("fullDisk");
    QTest::addColumn<QStringList>("unsaved");
    QTest::addColumn<QStringList>("copied");

    // The reason a write beyond the process file size limit gives.
    const QString full = "File too large";
    QTest::newRow("save as, full disk") << "Save as" << "a.jpg" << true
                                        << QStringList{"a.jpg to out/a.jpg: " + full} << QStringList();
    // The pipe entry is refused before opening, with its own reason, and nothing is written to
    // out/a.jpg.
    QTest::newRow("save as, a named pipe") << "Save as" << "pipe" << false
                                           << QStringList{"pipe.jpg to out/a.jpg: it is not a regular file"}
                                           << QStringList();
    QTest::newRow("save all, full disk")
        << "Save All" << "a.jpg" << true
        << QStringList{"a.jpg to out/a.jpg: " + full, "b.jpg to out/b.jpg: " + full} << QStringList();
    // Save All still copies b.jpg once the pipe is refused, replacing out/b.jpg after the Yes.
    QTest::newRow("save all, a named pipe")
        << "Save All" << "pipe" << false << QStringList{"pipe.jpg to out/pipe.jpg: it is not a regular file"}
        << QStringList{"b.jpg"};
}

// A copy that fails leaves what was there, moves no entry's file, and says
// which entries and why, in one message; a named pipe is never opened.
void TestPhotoView::failedSavesLoseNothing()
{
    QFETCH(QString, command);
    QFETCH(QString, entry);
    QFETCH(bool, fullDisk);
    QFETCH(QStringList, unsaved);
    QFETCH(QStringList, copied);

    writePicture(media("a.jpg"), QSize(640, 480), Qt::darkGreen);
    writePicture(media("b.jpg"), QSize(640, 480), Qt::darkBlue);
    // A named pipe taking the place of an entry; wasOpened() later tells whether anything opened
    // it.
    const NamedPipe pipe(media("pipe.jpg"));
    QVERIFY(pipe.isMade());
    // The list shows pipe.jpg in place of a.jpg for the pipe rows, followed by b.jpg.
    const QString first = entry == QLatin1String("pipe") ? "pipe.jpg" : entry;
    QVERIFY(QDir().mkpath(media("out")));
    writeFile(media("out/a.jpg"), QByteArray("there before"));
    writeFile(media("out/b.jpg"), QByteArray("there before"));
    const QByteArray a = readFile(media("a.jpg"));
    QVERIFY(showList("PhotolistView", {first, "b.jpg"}));
    view->setCurrentIndex(view->model()->index(0, 0));

    QStringList questions;
    QStringList texts;
    QStringList titles;
    {
        const UrlRecorder desktop;
        // Half a.jpg's size, so copying a.jpg fails partway through; b.jpg, the same size, fails
        // too.
        const FileSizeLimit limit(fullDisk ? rlim_t(a.size() / 2) : RLIM_INFINITY);
        ModalAnswerer answerer({
            ModalAnswerer::chooseInMenu(command),
            ModalAnswerer::on<QFileDialog>([&](QFileDialog *dialog) {
                dialog->setOption(QFileDialog::DontConfirmOverwrite);
                dialog->setDirectory(media("out"));
                if (auto *name = dialog->findChild<QLineEdit *>())
                    name->setText(command == QLatin1String("Save as") ? "a.jpg" : QString());
                static_cast<QDialog *>(dialog)->accept();
            }),
            answerEveryMessageBox(QMessageBox::Yes, &questions, &texts, &titles),
        });
        openMenu(0);
    }

    QStringList named;
    for (const QString &line : qAsConst(unsaved))
        named.append(QString(line).replace("out/", media("out/")));
    QCOMPARE(texts, QStringList(unsavedMessage(named)));
    // "Save As" writes with overwrite confirmation off and asks nothing; "Save All" asks one
    // replace question for the clashing names.
    QCOMPARE(questions.size(), command == QLatin1String("Save All") ? 1 : 0);
    QCOMPARE(titles, QStringList(command));
    // Refusing the pipe must not open it, which could block on a pipe no one writes.
    QVERIFY(!pipe.wasOpened());
    for (const QString name : {"a.jpg", "b.jpg"}) {
        const bool wasCopied = copied.contains(name);
        // A file in out equals its source only where the row expects a copy; anything else must
        // still hold "there before".
        QCOMPARE(readFile(media("out/" + name)) == readFile(media(name)), wasCopied);
        if (!wasCopied)
            QCOMPARE(readFile(media("out/" + name)), QByteArray("there before"));
    }
    QCOMPARE(readFile(media("a.jpg")), a);
    verifyListed({first, "b.jpg"});
    // No temporary or partial file is left behind in out.
    QCOMPARE(QDir(media("out")).entryList(QDir::Files | QDir::Hidden), QStringList({"a.jpg", "b.jpg"}));
}

void TestPhotoView::unsavedReportFitsTheScreen_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("folderLength");    // of the folder saved into, in characters at least

    // 300 short lines; only a few fit in the box, the rest go to its details.
    QTest::newRow("300 entries") << 300 << 0;
    // Each line of the box, wrapped, would be taller than the screen.
    QTest::newRow("3 entries into a folder 3000 characters long") << 3 << 3000;
}

// However many entries could not be saved, and however long their paths,
// the box and its OK button stay on the screen, and its details name every
// entry whole.
void TestPhotoView::unsavedReportFitsTheScreen()
{
    QFETCH(int, entries);
    QFETCH(int, folderLength);

    QString out = media("out");
    // Adds 200-character parts until the path reaches the length; for 3000 that is 15 parts after
    // media("out").
    while (out.size() < folderLength)
        out += QLatin1Char('/') + QString(200, QLatin1Char('d'));
    QVERIFY(QDir().mkpath(out));
    QStringList names;
    for (int n = 0; n < entries; ++n) {
        // Three-digit names, p000 to p299, so each line keeps one length.
        names.append(QStringLiteral("p%1.jpg").arg(n, 3, 10, QLatin1Char('0')));
        writeFile(media(names.last()), QByteArray(1000, 'p'));
    }
    QVERIFY(showList("PhotolistView", names));
    view->setCurrentIndex(view->model()->index(0, 0));

    QStringList lines;
    for (const QString &name : qAsConst(names))
        lines.append(name + " to " + out + "/" + name + ": File too large");
    QString text;
    QString details;
    QRect shown;
    QRect withDetails;
    {
        const UrlRecorder desktop;
        // 100 bytes, less than each 1000-byte entry, so every copy fails and every entry is
        // reported.
        const FileSizeLimit fullDisk(100);
        ModalAnswerer answerer({
            ModalAnswerer::chooseInMenu("Save All"),
            chooseFolder(out),
            // Looked at as it first shows, then with its details shown.
            ModalAnswerer::on<QMessageBox>([&](QMessageBox *box) {
                // A null rectangle marks the first time the box is seen; clicking its action
                // button, the details button, brings the step back for a second look.
                if (shown.isNull()) {
                    text = box->text();
                    details = box->detailedText();
                    shown = box->frameGeometry();
                    for (QAbstractButton *button : box->buttons()) {
                        if (box->buttonRole(button) == QMessageBox::ActionRole)
                            button->click();
                    }
                    return;
                }
                // The second look measures the box with its details shown, then closes it.
                withDetails = box->frameGeometry();
                box->accept();
            }),
        });
        openMenu(0);
        QVERIFY(answerer.done());
    }

    // Both geometries must lie inside the screen's available area; on failure the size is printed.
    const QRect screen = view->screen()->availableGeometry();
    const auto size = [](const QRect &rect) {
        return QString("%1 x %2").arg(rect.width()).arg(rect.height());
    };
    QVERIFY2(screen.contains(shown), qPrintable(size(shown)));
    QVERIFY2(screen.contains(withDetails), qPrintable(size(withDetails)));
    QCOMPARE(details, lines.join('\n'));
    // The first few, each whole or cut in its middle, and how many more.
    QStringList said = text.split('\n');
    // The report starts with the same header line as unsavedMessage().
    QCOMPARE(said.takeFirst(), QStringLiteral("These entries could not be saved:"));
    // A last line starting with "and " counts the rest, so it is not one of the shown entries.
    const bool more = said.last().startsWith("and ");
    const int few = said.size() - (more ? 1 : 0);
    QVERIFY2(few >= 1 && few <= 5, qPrintable(text));
    // The count line appears only when some entries are left out; for example 5 of 300 shown gives
    // "and 295 more; the details list all 300.".
    QCOMPARE(more, few < entries);
    if (more)
        QCOMPARE(said.last(), QString("and %1 more; the details list all %2.").arg(entries - few).arg(entries));
    for (int n = 0; n < few; ++n) {
        const QString &line = said.at(n);
        // An ellipsis marks where a long line was cut in its middle.
        const int cut = line.indexOf(QChar(0x2026));
        // A cut line must still begin and end like the full line, and cuts are only accepted for
        // the long-folder row.
        QVERIFY2(line == lines.at(n) || (folderLength > 0 && cut > 0 && lines.at(n).startsWith(line.left(cut))
                                         && lines.at(n).endsWith(line.mid(cut + 1))),
                 qPrintable(line));
    }
}

void TestPhotoView::copy_data()
{
    QTest::addColumn<QByteArray>("content");    // empty: a 96 x 64 picture
    QTest::addColumn<bool>("readable");

    QTest::newRow("picture") << QByteArray() << true;
    QTest::newRow("unreadable") << QByteArray("garbage") << false;
    // The copy must refuse the declared size instead of decoding it.
    QTest::newRow("photo declaring 10000 x 10000") << damaged::jpegDeclaring(QSize(10000, 10000)) << false;
}

void TestPhotoView::copy()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, readable);

    if (content.isEmpty())
        writePicture(media("a.jpg"), QSize(96, 64), Qt::white);
    else
        writeFile(media("a.jpg"), content);
    // A 5 x 5 image placed first, so a stale clipboard cannot pass as the copied picture and an
    // unreadable entry must replace it with none.
    QGuiApplication::clipboard()->setImage(QImage(5, 5, QImage::Format_RGB32));
    QVERIFY(showList("PhotolistView", {"a.jpg"}));
    view->setCurrentIndex(view->model()->index(0, 0));

    // Watches the largest allocation made while the copy runs.
    const AllocationWatch allocations;
    ModalAnswerer answerer({ModalAnswerer::chooseInMenu("Copy")});
    openMenu(0);
    QTRY_VERIFY(answerer.done());

    const QImage copied = QGuiApplication::clipboard()->image();
    QCOMPARE(copied.isNull(), !readable);
    // Failing entries must not allocate much: decoding 10000 x 10000 at 4 bytes a pixel would take
    // 400,000,000 bytes, far above the 4 MiB bound.
    if (readable)
        QCOMPARE(copied.size(), QSize(96, 64));
    else
        QVERIFY2(allocations.largest() < 4 * 1024 * 1024, qPrintable(QString::number(allocations.largest())));
}

void TestPhotoView::hover()
{
    writePicture(media("a.jpg"), QSize(64, 48), Qt::black);
    writePicture(media("b.jpg"), QSize(64, 48), Qt::black);
    QVERIFY(showList("PhotolistView", {"a.jpg", "b.jpg"}));
    QSignalSpy in(view.get(), &PhotoView::mouseInItem);
    QSignalSpy out(view.get(), &PhotoView::mouseOutItem);

    const auto moveTo = [this](const QPoint &pos) {
        // Sent straight to the viewport with no button held, as a plain hover.
        QMouseEvent move(QEvent::MouseMove, pos, view->viewport()->mapToGlobal(pos), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
    };
    moveTo(centreOf(1));
    // A second move within the same entry reports it again, so mouseInItem fires twice with
    // b.jpg's path.
    moveTo(centreOf(1) + QPoint(1, 1));
    QCOMPARE(in.count(), 2);
    QCOMPARE(in.at(0).at(0).toString(), media("b.jpg"));
    QCOMPARE(in.at(1).at(0).toString(), media("b.jpg"));
    QCOMPARE(out.count(), 0);

    // Moving to empty space reports leaving the entry once.
    moveTo(emptySpace());
    QCOMPARE(out.count(), 1);

    // The widget leaving also reports an exit, with no new entry.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view.get(), &leave);
    QCOMPARE(out.count(), 2);
    QCOMPARE(in.count(), 2);
}

void TestPhotoView::open_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("clicked");
    QTest::addColumn<QStringList>("opened");

    QTest::newRow("double click") << "VideolistView" << "double click" << 1 << QStringList{"b.avi"};
    // A double click on empty space plays the current entry, a.avi.
    QTest::newRow("double click on empty space opens the current entry")
        << "VideolistView" << "double click" << -1 << QStringList{"a.avi"};
    QTest::newRow("open") << "VideolistView" << "Open" << 1 << QStringList{"b.avi"};
    // "Open" on empty space opens nothing, unlike the double click.
    QTest::newRow("open on empty space") << "VideolistView" << "Open" << -1 << QStringList();
    // Photo lists start no player; their previews are checked by onePreviewPerPhoto.
    QTest::newRow("photo, double click") << "PhotolistView" << "double click" << 1 << QStringList();
    QTest::newRow("photo, open") << "PhotolistView" << "Open" << 1 << QStringList();
}

void TestPhotoView::open()
{
    QFETCH(QString, list);
    QFETCH(QString, how);
    QFETCH(int, clicked);
    QFETCH(QStringList, opened);

    const QString suffix = list == QLatin1String("VideolistView") ? ".avi" : ".jpg";
    QStringList entries;
    for (const QString base : {"a", "b"}) {
        writePicture(media(base + ".jpg"), QSize(64, 48), Qt::darkBlue);
        if (suffix == QLatin1String(".avi"))
            writeFile(media(base + ".avi"), QByteArray("RIFF"));
        entries.append(base + suffix);
    }
    QVERIFY(showList(list, entries));
    view->setCurrentIndex(view->model()->index(0, 0));

    if (how == QLatin1String("Open")) {
        ModalAnswerer answerer({ModalAnswerer::chooseInMenu(how)});
        openMenu(clicked);
        QTRY_VERIFY(answerer.done());
    } else {
        // Rows with a negative click use the fixture's empty point in the view.
        doubleClick(clicked < 0 ? emptySpace() : centreOf(clicked));
    }

    QStringList expected;
    for (const QString &file : opened)
        expected.append(media(file));
    QCOMPARE(playing(), expected);
    // Every player opens as its own normal window, neither minimised nor maximised.
    for (Player *player : view->findChildren<Player *>()) {
        QVERIFY(player->isVisible());
        QVERIFY(player->isWindow());
        QCOMPARE(player->windowState(), Qt::WindowNoState);
    }
}

void TestPhotoView::sameVideoTwice()
{
    writeFile(media("a.avi"), QByteArray("RIFF"));
    QVERIFY(showList("VideolistView", {"a.avi"}));
    view->setCurrentIndex(view->model()->index(0, 0));
    const QPoint entry = centreOf(0);

    // Each double click starts its own player, even for the same file.
    doubleClick(entry);
    doubleClick(entry);
    QCOMPARE(playing(), (QStringList{media("a.avi"), media("a.avi")}));

    // A closed player is freed; the other one plays on.
    QPointer<Player> first = view->findChildren<Player *>().first();
    // QPointer shows when the closed player is gone; QTRY allows for a deferred delete.
    QVERIFY(first->close());
    QTRY_VERIFY(first.isNull());
    QCOMPARE(playing(), QStringList{media("a.avi")});

    // Opening again after a close gives two players once more.
    doubleClick(entry);
    QCOMPARE(playing(), (QStringList{media("a.avi"), media("a.avi")}));
}

void TestPhotoView::onePreviewPerPhoto()
{
    writePicture(media("a.jpg"), QSize(64, 48), Qt::darkBlue);
    writePicture(media("b.jpg"), QSize(64, 48), Qt::darkRed);
    QVERIFY(showList("PhotolistView", {"a.jpg", "b.jpg"}));
    // The list window must be active so the later minimising can be seen.
    view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(view.get()));

    doubleClick(centreOf(0));
    QCOMPARE(openPreviews().size(), 1);
    QPointer<PreviewWindow> first = openPreviews().first();
    QCOMPARE(first->currentPicture(), media("a.jpg"));
    QVERIFY(first->isVisible());
    QVERIFY(first->isWindow());
    QCOMPARE(first->windowState(), Qt::WindowNoState);
    // The view's map from file path to preview window holds the new window.
    QCOMPARE(view->openWindows.value(media("a.jpg")), first.data());

    // Opened again: the same window, maximised, and the list's window
    // minimised.
    view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(view.get()));
    // Double clicking the same photo again must reuse its window, not make another.
    doubleClick(centreOf(0));
    QCOMPARE(openPreviews().size(), 1);
    QVERIFY(first->isMaximized());
    QVERIFY(view->isMinimized());

    view->showNormal();
    // "Open" from the menu on b.jpg makes a second window, keyed by b.jpg.
    ModalAnswerer answerer({ModalAnswerer::chooseInMenu("Open")});
    openMenu(1);
    QTRY_VERIFY(answerer.done());
    QCOMPARE(openPreviews().size(), 2);
    QCOMPARE(view->openWindows.keys(), QStringList({media("a.jpg"), media("b.jpg")}));

    // Closed, it leaves the map; opened again, it is a new window.
    QVERIFY(first->close());
    // The window is deleted on close and its key removed from the map.
    QTRY_VERIFY(first.isNull());
    QCOMPARE(view->openWindows.keys(), QStringList({media("b.jpg")}));
    // With a.jpg's window gone, opening it again makes a new one, back to two windows.
    doubleClick(centreOf(0));
    QCOMPARE(openPreviews().size(), 2);
}

void TestPhotoView::previewsOutliveTheList()
{
    for (const char *name : {"a.jpg", "b.jpg", "c.jpg"})
        writePicture(media(name), QSize(64, 48), Qt::darkGreen);
    QVERIFY(showList("PhotolistView", {"a.jpg", "b.jpg", "c.jpg"}));
    // Opens b.jpg's preview directly, without menu or mouse.
    view->openItem(view->model()->index(1, 0));
    QPointer<PreviewWindow> preview = openPreviews().first();
    QVERIFY(preview);

    // Its entry removed from the list: it pages on from where it stood.
    view->selectionModel()->select(view->model()->index(1, 0), QItemSelectionModel::ClearAndSelect);
    ModalAnswerer answerer({ModalAnswerer::on<QMessageBox>([](QMessageBox *box) {
        box->button(QMessageBox::Yes)->click();
    })});
    // Removes b.jpg from the list after the Yes, leaving a.jpg and c.jpg.
    view->removeSelectedItems();
    QVERIFY(answerer.done());
    QCOMPARE(view->records.size(), 2);
    // Called by name; the next picture is c.jpg, the one after b.jpg's old place, and the map now
    // keys the window by c.jpg.
    QMetaObject::invokeMethod(preview, "nextPic");
    QCOMPARE(preview->currentPicture(), media("c.jpg"));
    QCOMPARE(view->openWindows.value(media("c.jpg")), preview.data());

    // The list goes first; the window stays, pages no more, and closes.
    view.reset();
    // The preview survives destroying the list; paging back then stays on c.jpg, since no list is
    // left to page through.
    QVERIFY(preview);
    QMetaObject::invokeMethod(preview, "priorPic");
    QCOMPARE(preview->currentPicture(), media("c.jpg"));
    QVERIFY(preview->close());
    QTRY_VERIFY(preview.isNull());
}

// Creates the application and runs every private slot, each data row in turn.
QTEST_MAIN(TestPhotoView)
#include "tst_photoview.moc"
