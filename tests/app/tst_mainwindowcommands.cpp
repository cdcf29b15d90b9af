/*
 * Drives the main window's menu commands through a fresh MainWindowRig for each test, answering
 * the modal dialogs they raise with ModalAnswerer and recording opened URLs with UrlRecorder. The
 * tests check the slot list of MainWindow's meta-object, the timed capture dialog, folder choice,
 * the about box text read from an optional settings.ini beside the program, image import, and
 * which manual path gets opened. init builds the rig before each test, and cleanup destroys it and
 * then removes any manual written to the installed data folder, so no window or file state carries
 * over between tests.
 */
#include "framelabel.h"
#include "globalsettings.h"
#include "mainwindow.h"
#include "mainwindowrig.h"
#include "modalanswerer.h"
#include "mytimer.h"
#include "photorecord.h"
#include "photoview.h"
#include "testfiles.h"
#include "urlrecorder.h"

#include <QAction>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

namespace {

QString besideProgram(const QString &name)
{
    return QCoreApplication::applicationDirPath() + "/" + name;
}

// An installed program's, where it has none beside it.
QString installedManual()
{
    // cleanPath folds the "bin/.." step so the result compares equal to the opened path, e.g.
    // /x/bin/../share/vevovad/Manual.pdf becomes /x/share/vevovad/Manual.pdf.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/vevovad/Manual.pdf");
}

// A 40x30 solid image; import() saves a red and a blue one under the same file name and samples
// the centre pixel (20,15) to tell which copy was kept.
QImage filled(Qt::GlobalColor colour)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace

class TestMainWindowCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void slotTable();
    void timer_data();
    void timer();
    void folders_data();
    void folders();
    void about_data();
    void about();
    void import_data();
    void import();
    void manual();
    void manualInTheDataFolder();

private:
    // Recreated in init and released in cleanup, so each test function gets its own window;
    // about() also replaces it partway through.
    std::unique_ptr<MainWindowRig> rig;
};

void TestMainWindowCommands::init()
{
    rig = std::make_unique<MainWindowRig>();
}

void TestMainWindowCommands::cleanup()
{
    rig.reset();
    // A leftover data-folder manual would make the window open that copy instead of the one beside
    // the program, so it is removed after every test.
    QFile::remove(installedManual());
}

// The slots come after the six signals, in this order.
void TestMainWindowCommands::slotTable()
{
    const QStringList expected = {
        "newProcessingFlags(ProcessingFlags)", "newTaskData(TaskData)", "doCapture()",
        "onSnapShotButton(QString)", "startCapture(QString)", "stopCapture()",
        "doTimer()", "updateFrame(QImage)", "about()", "doCapturePhoto()",
        "doCaptureVideo(bool)", "doShowDateTime(bool)", "doFullScreen(bool)", "doEscapeEvent()",
        "doPreviewSize(QAction*)", "doLang(QAction*)", "videoSizeChanged(int,int)",
        "VideoCaptureStatus(QString,int)", "doFrameDbClik()", "doIconTimer()", "doCameraTimer()",
        "doSelVideoDir()", "doSelPhotoDir()", "doMouseInItem(QString)", "doMouseOutItem()",
        "SysMagnificationChanged(float)", "doChangeSysMagnification(QString)",
        "doMagnificationClicked(bool)", "ShowCrossing()", "doManual()", "doImport()",
        "ImportSnapBmp(QString)", "doCaptureTimer()"};
    const QMetaObject &meta = MainWindow::staticMetaObject;
    QStringList found;
    // methodOffset skips methods inherited from the base classes, so only those MainWindow
    // declares are listed, in declaration order; adding, removing or reordering any one of them
    // fails the compare.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        found << QString::fromLatin1(meta.method(i).methodSignature());
    QCOMPARE(found, expected);
}

void TestMainWindowCommands::timer_data()
{
    QTest::addColumn<bool>("video");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("videoTime");
    QTest::addColumn<int>("photos");
    QTest::addColumn<int>("recordings");
    // Photo mode with a total of 2 should give two jpg files and two new photo rows, and no video
    // rows.
    QTest::newRow("two photos") << false << 2 << 0 << 2 << 0;
    QTest::newRow("one recording") << true << 1 << 1 << 0 << 1;
    // A video time of zero should still produce one avi file and one video row.
    QTest::newRow("one recording of no time") << true << 1 << 0 << 0 << 1;
}

void TestMainWindowCommands::timer()
{
    QFETCH(bool, video);
    QFETCH(int, total);
    QFETCH(int, videoTime);
    QFETCH(int, photos);
    QFETCH(int, recordings);
    QVERIFY(rig->startCamera());
    // Counts are taken before the timer runs, so the later checks measure growth rather than
    // absolute size.
    const int photoRows = rig->list("PhotolistView")->model()->rowCount();
    const int videoRows = rig->list("VideolistView")->model()->rowCount();

    rig->action("actionTimer")->trigger();
    // QPointer turns null when the dialog is deleted, and the wait after the start click relies on
    // that.
    const QPointer<MyTimer> dialog = rig->window()->findChild<MyTimer *>();
    QVERIFY(dialog);
    QCOMPARE(dialog->parentWidget(), rig->window());
    QVERIFY(dialog->isModal());
    QVERIFY(dialog->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(dialog));

    dialog->findChild<QRadioButton *>(video ? "radioVideo" : "radioPhoto")->setChecked(true);
    dialog->findChild<QSpinBox *>("spinTotalNumber")->setValue(total);
    dialog->findChild<QSpinBox *>("spinInterval")->setValue(1);
    dialog->findChild<QSpinBox *>("spinVideoTime")->setValue(videoTime);
    // A start two seconds ahead with a one-second interval keeps the whole run well inside the
    // 30-second wait.
    dialog->findChild<QDateTimeEdit *>("dateTimeEdit")
        ->setDateTime(QDateTime::currentDateTime().addSecs(2));
    QTest::mouseClick(dialog->findChild<QPushButton *>("startButton"), Qt::LeftButton);

    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), 30000);
    // Video rows may appear after the dialog has gone, so they get their own polled wait before
    // the direct counts.
    QTRY_COMPARE_WITH_TIMEOUT(rig->list("VideolistView")->model()->rowCount(), videoRows + recordings,
                              10000);
    QCOMPARE(QDir(rig->photoDir()).entryList({"*.jpg"}).size(), photos);
    QCOMPARE(rig->list("PhotolistView")->model()->rowCount(), photoRows + photos);
    QCOMPARE(QDir(rig->videoDir()).entryList({"*.avi"}).size(), recordings);
}

void TestMainWindowCommands::folders_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("choose");
    QTest::newRow("photo folder chosen") << "actionPhotos_Directory" << "Photo" << true;
    QTest::newRow("photo folder cancelled") << "actionPhotos_Directory" << "Photo" << false;
    QTest::newRow("video folder chosen") << "actionVideos_Directory" << "Video" << true;
    QTest::newRow("video folder cancelled") << "actionVideos_Directory" << "Video" << false;
}

void TestMainWindowCommands::folders()
{
    QFETCH(QString, action);
    QFETCH(QString, caption);
    QFETCH(bool, choose);
    GlobalSettings *settings = GlobalSettings::instance();
    // A reference into the singleton, so the check after the dialog sees whatever the slot wrote
    // to this field.
    QString &folder = caption == "Photo" ? settings->photoDir : settings->videoDir;
    const QString before = folder;
    // The folder not being chosen must stay unchanged in every row.
    const QString otherBefore = caption == "Photo" ? settings->videoDir : settings->photoDir;
    QTemporaryDir chosen;

    QString title;
    QString start;
    // Runs when the file dialog appears; it records the title and starting folder before choosing
    // a folder or cancelling.
    ModalAnswerer answerer({ModalAnswerer::on<QFileDialog>([&](QFileDialog *dialog) {
        title = dialog->windowTitle();
        start = dialog->directory().absolutePath();
        if (choose) {
            dialog->setDirectory(chosen.path());
            static_cast<QDialog *>(dialog)->accept();
        } else {
            dialog->reject();
        }
    })});
    rig->action(action)->trigger();

    QVERIFY(answerer.done());
    QCOMPARE(title, caption);
    QCOMPARE(start, before);
    // Cancelling must leave the folder exactly as it was.
    QCOMPARE(folder, choose ? chosen.path() : before);
    QCOMPARE(caption == "Photo" ? settings->videoDir : settings->photoDir, otherBefore);
}

void TestMainWindowCommands::about_data()
{
    QTest::addColumn<QByteArray>("branding");
    QTest::addColumn<QString>("text");
    QTest::newRow("no branding file")
        << QByteArray() << "<h4>Vevovad Rede</h4><p>Version 3.6 (build202212)</p>";
    QTest::newRow("branded")
        << QByteArray("[settings]\nAppname=Scope Pro\nVersion=2.1\nCopyright=Acme Optics\n"
                      "Copyright2=2026\n")
        << "<h4>Scope Pro</h4><p>Version 2.1</p>Acme Optics,2026";
    QTest::newRow("empty name and version")
        << QByteArray("[settings]\nAppname=\nVersion=\nCopyright=Acme Optics\n")
        << "<h4>Vevovad Rede</h4><p>Version 3.6 (build202212)</p>Acme Optics";
}

void TestMainWindowCommands::about()
{
    QFETCH(QByteArray, branding);
    QFETCH(QString, text);
    const QString path = besideProgram("settings.ini");
    // An empty branding row writes nothing, and every row removes the file below, so the
    // no-branding row never sees an earlier row's file.
    if (!branding.isEmpty())
        writeFile(path, branding);
    // A new rig loads the branding file, as a first run does.
    rig.reset();
    rig = std::make_unique<MainWindowRig>();
    // Removed as soon as the new rig has read it, so no later test picks up the branding.
    QFile::remove(path);

    QStringList texts;
    QStringList titles;
    // Collects the text and title of every message box and accepts each one, so exactly one box is
    // expected.
    const ModalAnswerer answerer({ModalAnswerer::acceptEveryMessageBox(&texts, &titles)});
    rig->action("actionAbout_us")->trigger();

    QCOMPARE(texts, QStringList{text});
    QCOMPARE(titles, QStringList{"About us..."});
}

void TestMainWindowCommands::import_data()
{
    QTest::addColumn<bool>("choose");
    QTest::newRow("two files of one name") << true;
    QTest::newRow("cancelled") << false;
}

// Nothing in the window leads to the import, so it is called by name.
void TestMainWindowCommands::import()
{
    QFETCH(bool, choose);
    QTemporaryDir sources;
    // Two folders let both source files share the name same.jpg.
    QVERIFY(QDir(sources.path()).mkpath("first"));
    QVERIFY(QDir(sources.path()).mkpath("second"));
    const QString first = sources.filePath("first/same.jpg");
    const QString second = sources.filePath("second/same.jpg");
    QVERIFY(filled(Qt::red).save(first));
    QVERIFY(filled(Qt::blue).save(second));
    const int rows = rig->list("PhotolistView")->model()->rowCount();

    QString title;
    QStringList filters;
    ModalAnswerer answerer({ModalAnswerer::on<QFileDialog>([&](QFileDialog *dialog) {
        title = dialog->windowTitle();
        filters = dialog->nameFilters();
        if (!choose) {
            dialog->reject();
            return;
        }
        // Typing both quoted paths into the name field selects two files from different folders in
        // a single accept.
        dialog->findChild<QLineEdit *>("fileNameEdit")
            ->setText("\"" + first + "\" \"" + second + "\"");
        static_cast<QDialog *>(dialog)->accept();
    })});
    // Calling by name works because doImport is a slot, as slotTable confirms.
    QVERIFY(QMetaObject::invokeMethod(rig->window(), "doImport"));

    QVERIFY(answerer.done());
    QCOMPARE(title, QString("Select Image Files"));
    QCOMPARE(filters, (QStringList{"Jpeg Files (*.jpg)", "PNG file(*.png)"}));
    const QString target = rig->photoDir() + "/same.jpg";
    if (!choose) {
        QCOMPARE(rig->list("PhotolistView")->model()->rowCount(), rows);
        QVERIFY(!QFile::exists(target));
        return;
    }
    // Only one same.jpg lands in the photo folder, and its centre is red, so the first file's copy
    // is kept and the blue one does not replace it.
    QCOMPARE(QDir(rig->photoDir()).entryList(QDir::Files), QStringList{"same.jpg"});
    QVERIFY(QImage(target).pixelColor(20, 15).red() > 200);
    // Both imports still add a row, and both rows point at the one target path.
    QCOMPARE(rig->list("PhotolistView")->model()->rowCount(), rows + 2);
    const QList<PhotoRecord *> &records = rig->list("PhotolistView")->records;
    // rows indexes the first new record, since new records are appended after the existing ones.
    QCOMPARE(records.at(rows)->filePath, target);
    QCOMPARE(records.at(rows + 1)->filePath, target);
}

void TestMainWindowCommands::manual()
{
    const UrlRecorder viewer;
    rig->action("actionManual")->trigger();

    // With no data-folder copy present, the path beside the program is expected.
    const QString manual = QCoreApplication::applicationDirPath() + "/Manual.pdf";
    QCOMPARE(viewer.opened().size(), 1);
    QCOMPARE(viewer.opened().first().toLocalFile(), manual);
    QCOMPARE(viewer.opened().first().toString(), "file://" + manual);
}

void TestMainWindowCommands::manualInTheDataFolder()
{
    // Once this file exists, the window is expected to open it instead of the path beside the
    // program; cleanup removes it afterwards.
    writeFile(installedManual(), "%PDF-1.4\n");
    const UrlRecorder viewer;
    rig->action("actionManual")->trigger();

    QCOMPARE(viewer.opened().size(), 1);
    QCOMPARE(viewer.opened().first().toLocalFile(), installedManual());
}

// QTEST_MAIN creates the application object and runs each private slot as a test, with init before
// it and cleanup after it.
QTEST_MAIN(TestMainWindowCommands)
#include "tst_mainwindowcommands.moc"
