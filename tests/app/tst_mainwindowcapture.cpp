/*
 * Tests photo and video capture through MainWindow with scripted cameras. Each test starts a
 * camera through the rig, then triggers actionPhoto, actionVideo or the capture slots. It checks
 * the files that appear in the photo and video folders, the rows of PhotolistView and
 * VideolistView, the status and recording texts, and what message boxes say. Helpers compare
 * folder listings before and after a capture, read frame numbers out of pictures, and ask
 * ImageMagick's identify for the density a JPEG stores. Many checks count frames shown rather than
 * time, and main sets a 120 dpi font setting that the photo test relies on.
 */
#include "enginerig.h"
#include "filesizelimit.h"
#include "framelabel.h"
#include "globalsettings.h"
#include "magnification.h"
#include "picturereader.h"
#include "mainwindow.h"
#include "mainwindowrig.h"
#include "memoryuse.h"
#include "modalanswerer.h"
#include "mytimer.h"
#include "photorecord.h"
#include "photoview.h"
#include "readonlyfolder.h"
#include "testfiles.h"

#include <QAction>
#include <QDateTimeEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QtTest>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <opencv2/videoio.hpp>

namespace {

// Strongly red pixels in the band where the engine writes the date.
int stampPixels(const QImage &image)
{
    // Scans the top 24 rows and first 200 columns; a pixel counts when its red exceeds both green
    // and blue by more than 110, so (200, 60, 60) counts and (200, 100, 60) does not.
    int count = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 200; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() - c.green() > 110 && c.red() - c.blue() > 110)
                ++count;
        }
    return count;
}

// The resolution as another program reads it: "x|y|units".
QString identify(const QString &path)
{
    // Runs the external identify tool; if it does not finish within 30 s, the result is empty and
    // the caller's comparison fails.
    QProcess process;
    process.start("identify", {"-format", "%x|%y|%U", path});
    if (!process.waitForFinished(30000))
        return QString();
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// The number of the frame the live view shows.
int shownFrame(MainWindowRig &rig)
{
    return frameNumber(rig.frame()->liveFrame());
}

QString defaultFolder(const QString &name)
{
    // Documents folder plus the given name: where foldersThatCannotBeUsed expects captures to land
    // when the chosen folder cannot be used.
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/" + name;
}

// The frame numbers of the file; empty when they have a gap.
QVector<int> unbrokenFrames(const QString &path)
{
    // A picture may stand for several frames of the file: the time it lasted.
    const AviContents avi = readAvi(path).pictures();
    // Callers reject an empty result with isEmpty, so a file with a gap fails the same way as a
    // file with no frames.
    return avi.unbroken() ? avi.numbers : QVector<int>();
}

} // namespace

class TestMainWindowCapture : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void photo_data();
    void photo();
    void photoEndsAnEdit_data();
    void photoEndsAnEdit();
    void photoWithoutFrame();
    void photoThatCannotBeWritten();
    void listThatCannotBeWrittenIsSaid();
    void foldersThatCannotBeUsed_data();
    void foldersThatCannotBeUsed();
    void magnificationRoundTrip_data();
    void magnificationRoundTrip();
    void dateTimeReachesTheEngine();
    void video();
    void videoOffWithoutRecording();
    void stopBeforeTheStartIsReported();
    void everyRecordingIsListed();
    void timedVideosBackToBack();
    void startWhileThePreviousIsBeingWritten();
    void recordingEndedByTheEngine();
    void videoThatCannotBeWritten_data();
    void videoThatCannotBeWritten();
    void videoFolderThatGoes_data();
    void videoFolderThatGoes();
    void stalledWindowHoldsOneFrame();
    void sizeChangeEndsRecording();
    void closeStopsRecording();
    void hoverRestoresCaptureSize();
    void noFramesTakeNothing_data();
    void noFramesTakeNothing();
    void videoBeforeTheFirstPicture_data();
    void videoBeforeTheFirstPicture();
    void timedSnapshot();

private:
    // Puts the magnification text into the field, triggers actionPhoto and returns the new JPEG's
    // path as newPhoto finds it.
    QString takePhoto(const QString &magnification);
    // The photo that take() wrote to the photo folder; empty when none.
    QString newPhoto(const std::function<void()> &take);

    // Made in init and reset in cleanup, so each test starts with a new window and no attached
    // device.
    std::unique_ptr<MainWindowRig> rig;
};

void TestMainWindowCapture::init()
{
    rig = std::make_unique<MainWindowRig>();
}

void TestMainWindowCapture::cleanup()
{
    rig.reset();
}

QString TestMainWindowCapture::takePhoto(const QString &magnification)
{
    rig->field()->setText(magnification);
    return newPhoto([this] { rig->action("actionPhoto")->trigger(); });
}

QString TestMainWindowCapture::newPhoto(const std::function<void()> &take)
{
    // Only .jpg names are compared; the first name that was not there before is returned, so a
    // take that writes several photos reports one of them.
    const QStringList before = QDir(rig->photoDir()).entryList({"*.jpg"});
    take();
    const QStringList after = QDir(rig->photoDir()).entryList({"*.jpg"});
    for (const QString &name : after)
        if (!before.contains(name))
            return rig->photoDir() + "/" + name;
    return QString();
}

void TestMainWindowCapture::photo_data()
{
    QTest::addColumn<QString>("magnification");
    QTest::addColumn<QString>("density");    // as ImageMagick reads the file's header
    // Densities follow 96 per inch per unit of magnification, so 2.5 gives 240; None gives 48.
    QTest::newRow("None") << "None" << "48|48|PixelsPerInch";
    QTest::newRow("1") << "1" << "96|96|PixelsPerInch";
    QTest::newRow("2.5") << "2.5" << "240|240|PixelsPerInch";
    // Beyond the 65535 per inch that Qt's writer wraps around.
    QTest::newRow("1000, beyond whole dots per inch") << "1000" << "37800|37800|PixelsPerCentimeter";
    // 1733.75 times 3780 is 6553575 per metre, 65535.75 per centimetre, the largest that fits as a
    // whole number.
    QTest::newRow("largest") << "1733.75" << "65535|65535|PixelsPerCentimeter";
    // Typed and not left: no photo can carry these.
    QTest::newRow("beyond the largest") << "2000" << "48|48|PixelsPerInch";
    QTest::newRow("1e9") << "1e9" << "48|48|PixelsPerInch";
    QTest::newRow("inf") << "inf" << "48|48|PixelsPerInch";
    QTest::newRow("nan") << "nan" << "48|48|PixelsPerInch";
}

// Checks that the name is 15 digits lying between capture names taken just before and after, that
// one row is added for the file, and the size, equal x and y densities and header density of the
// photo.
void TestMainWindowCapture::photo()
{
    QFETCH(QString, magnification);
    QFETCH(QString, density);
    QVERIFY(rig->startCamera());
    // The screen is not the standard one; photos carry the standard all the same.
    QCOMPARE(rig->frame()->logicalDpiX(), 120);

    const int rows = rig->list("PhotolistView")->model()->rowCount();
    // Names taken before and after bracket the photo's name; digit strings of the same length
    // order as strings the same way as numbers.
    const QString early = captureName();
    const QString path = takePhoto(magnification);
    const QString late = captureName();
    QVERIFY(!path.isEmpty());
    const QString name = QFileInfo(path).completeBaseName();
    QVERIFY(QRegularExpression("^\\d{15}$").match(name).hasMatch());
    QVERIFY(early <= name && name <= late);
    QCOMPARE(rig->list("PhotolistView")->model()->rowCount(), rows + 1);
    QCOMPARE(rig->list("PhotolistView")->records.last()->filePath, path);

    const QImage saved(path);
    QCOMPARE(saved.size(), QSize(640, 480));
    QCOMPARE(saved.dotsPerMeterY(), saved.dotsPerMeterX());
    QCOMPARE(identify(path), density);
}

void TestMainWindowCapture::photoEndsAnEdit_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("density");    // as ImageMagick reads the file's header
    QTest::newRow("2.5") << "2.5" << "2.500" << "240|240|PixelsPerInch";
    QTest::newRow("beyond the largest") << "2000" << "None" << "48|48|PixelsPerInch";
    QTest::newRow("not a number") << "abc" << "None" << "48|48|PixelsPerInch";
}

// Typed, and the photo taken from the tool bar with the field still in
// the edit: the photo carries what the field shows afterwards.
void TestMainWindowCapture::photoEndsAnEdit()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, density);
    QVERIFY(rig->startCamera());
    QLineEdit *field = rig->field();
    field->clear();
    field->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(field->hasFocus());
    QTest::keyClicks(field, typed);

    // The tool bar button is clicked with the mouse; the focus stays in the field, so the photo
    // action itself must end the edit.
    QWidget *button = rig->window()->findChild<QToolBar *>("mainToolBar")->widgetForAction(
        rig->action("actionPhoto"));
    const QString path = newPhoto([button] { QTest::mouseClick(button, Qt::LeftButton); });
    QVERIFY(!path.isEmpty());
    QVERIFY(field->hasFocus());
    // The field shows the value normalised: 2.5 becomes 2.500, and text out of range or not a
    // number becomes None.
    QCOMPARE(field->text(), shown);
    QCOMPARE(identify(path), density);
}

// Before any camera is started, the photo slot, the doCapture signal and the video slot each write
// nothing.
void TestMainWindowCapture::photoWithoutFrame()
{
    MainWindow *w = rig->window();
    QMetaObject::invokeMethod(w, "doCapturePhoto");
    emit w->doCapture();
    QMetaObject::invokeMethod(w, "doCaptureVideo", Q_ARG(bool, true));
    QVERIFY(QDir(rig->photoDir()).entryList(QDir::Files).isEmpty());
    QVERIFY(QDir(rig->videoDir()).entryList(QDir::Files).isEmpty());
}

// As on a full disk: said once, nothing half-written left, nothing listed.
void TestMainWindowCapture::photoThatCannotBeWritten()
{
    QVERIFY(rig->startCamera());
    PhotoView *photos = rig->list("PhotolistView");
    const int rows = photos->model()->rowCount();
    QStringList texts;
    QStringList titles;
    {
        const ModalAnswerer answerer({ModalAnswerer::acceptEveryMessageBox(&texts, &titles)});
        // A 2000-byte file size limit, far below a 640x480 JPEG, which the video rows put at about
        // 16 kB; the scope ends it before the checks and the next photo.
        const FileSizeLimit nearlyFull(2000);
        rig->action("actionPhoto")->trigger();
    }
    QCOMPARE(texts.size(), 1);
    // The text names a file in the photo folder, and the folder is empty afterwards, so the
    // half-written photo was removed.
    QVERIFY2(texts.first().startsWith("Cannot write file " + rig->photoDir() + "/"),
             qPrintable(texts.first()));
    QCOMPARE(QDir(rig->photoDir()).entryList(QDir::Files), QStringList());
    QCOMPARE(photos->model()->rowCount(), rows);

    // With room again, the next one is written and listed.
    const QString path = takePhoto("None");
    QVERIFY(!QImage(path).isNull());
    QCOMPARE(photos->model()->rowCount(), rows + 1);
}

// The photo is taken and listed; that its list did not reach the disk is said.
void TestMainWindowCapture::listThatCannotBeWrittenIsSaid()
{
    const QString listFile =
        QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + "/PhotolistView.db";
    QFile::remove(listFile);
    QVERIFY(QDir().mkpath(listFile));
    // Runs on any exit from the test, a failing QVERIFY included, so the blocking folder never
    // outlives it.
    const auto removeFolder = qScopeGuard([&listFile] { QDir(listFile).removeRecursively(); });
    QVERIFY(rig->startCamera());
    const QString path = takePhoto("None");
    QVERIFY(!path.isEmpty());
    QCOMPARE(rig->list("PhotolistView")->records.size(), 1);
    const QString said = rig->window()->statusBar()->currentMessage();
    // Said in the status bar and not in a box: no message box answerer is set up here.
    QVERIFY2(said.startsWith("Cannot write file " + listFile + ": "), qPrintable(said));
}

void TestMainWindowCapture::foldersThatCannotBeUsed_data()
{
    QTest::addColumn<bool>("video");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("photos, empty") << false << "";
    QTest::newRow("photos, a file in the way") << false << "a file";
    QTest::newRow("videos, empty") << true << "";
    QTest::newRow("videos, a file in the way") << true << "a file";
}

// Captures go to the default folder, never to the top of the disk or nowhere.
void TestMainWindowCapture::foldersThatCannotBeUsed()
{
    QFETCH(bool, video);
    QFETCH(QString, chosen);
    QTemporaryDir elsewhere;
    // An empty choice stands for an empty setting; otherwise a file in a temporary folder takes
    // the place where the folder should be.
    const QString folder = chosen.isEmpty() ? QString() : elsewhere.filePath(chosen);
    if (!folder.isEmpty())
        writeFile(folder, "not a folder");
    QVERIFY(rig->startCamera());
    GlobalSettings *settings = GlobalSettings::instance();
    (video ? settings->videoDir : settings->photoDir) = folder;

    PhotoView *list = rig->list(video ? "VideolistView" : "PhotolistView");
    const int rows = list->model()->rowCount();
    QStringList texts;
    QStringList titles;
    const ModalAnswerer answerer({ModalAnswerer::acceptEveryMessageBox(&texts, &titles)});
    if (video) {
        rig->action("actionVideo")->setChecked(true);
        // Waits until iconTimer runs, showing that the recording started, before it is stopped.
        QTRY_VERIFY_WITH_TIMEOUT(rig->timer("iconTimer")->isActive(), 10000);
        rig->action("actionVideo")->setChecked(false);
    } else {
        rig->action("actionPhoto")->trigger();
    }
    QTRY_COMPARE_WITH_TIMEOUT(list->model()->rowCount(), rows + 1, 10000);
    const QString listed = list->records.last()->filePath;
    const QString expected = defaultFolder(video ? "Vevovad_Video" : "Vevovad_Photo");
    // The listed file lands in the Documents folder under the default name, is not empty, no box
    // was shown, and the setting itself is left as chosen.
    QCOMPARE(QFileInfo(listed).absolutePath(), expected);
    QVERIFY(QFileInfo(listed).size() > 0);
    QCOMPARE(texts, QStringList());
    QCOMPARE((video ? settings->videoDir : settings->photoDir), folder);
    QFile::remove(listed);
    // For a video this removes its thumbnail; for a photo it names the same file already removed.
    QFile::remove(expected + "/" + QFileInfo(listed).completeBaseName() + ".jpg");
}

void TestMainWindowCapture::magnificationRoundTrip_data()
{
    QTest::addColumn<QString>("magnification");
    // 682 and 683 fall on either side of the per-inch limit: 682 times 3780 times 0.0254 is about
    // 65477 per inch, and 683 gives about 65575, above 65535.
    for (const char *m : {"1", "1.5", "2.5", "10", "50", "123.456", "500", "682", "683", "1234", "1733.75"})
        QTest::newRow(m) << m;
}

// Photos carry 3780 dots per metre per unit of magnification, a little above
// the exact 96 dots per inch they are read against; and a JPEG keeps whole
// dots per inch or per centimetre, so the magnification comes back to within
// about 0.005, or 0.01 % where that is more.
void TestMainWindowCapture::magnificationRoundTrip()
{
    QFETCH(QString, magnification);
    QVERIFY(rig->startCamera());
    const QString path = takePhoto(magnification);
    // Both values pass through magnificationFromDotsPerMetre, so only the rounding of the stored
    // density is measured.
    const double readBack = magnificationFromDotsPerMetre(PictureReader(path).read().dotsPerMeterX());
    const double expected =
        magnificationFromDotsPerMetre(magnification.toDouble() * standardDotsPerMetre);
    // The tolerance is 0.006 or one ten-thousandth of the expected value, whichever is larger:
    // 0.006 for 2.5, about 0.17 for 1733.75.
    QVERIFY2(qAbs(readBack - expected) < qMax(0.006, expected * 1e-4),
             qPrintable(QString::number(readBack, 'f', 5)));
}

// actionON and actionOff switch showDateTimeString; the tests wait for the live frame to gain or
// lose the red stamp before the photo, so the engine has taken up the setting first.
void TestMainWindowCapture::dateTimeReachesTheEngine()
{
    QVERIFY(rig->startCamera());
    const QString plain = takePhoto("None");
    QCOMPARE(stampPixels(QImage(plain)), 0);

    rig->action("actionON")->trigger();
    QVERIFY(GlobalSettings::instance()->showDateTimeString);
    QTRY_VERIFY_WITH_TIMEOUT(stampPixels(rig->frame()->liveFrame()) > 20, 10000);
    const QString stamped = takePhoto("None");
    QVERIFY(stampPixels(QImage(stamped)) > 20);

    rig->action("actionOff")->trigger();
    QVERIFY(!GlobalSettings::instance()->showDateTimeString);
    QTRY_COMPARE_WITH_TIMEOUT(stampPixels(rig->frame()->liveFrame()), 0, 10000);
}

void TestMainWindowCapture::video()
{
    // atRecordingRate wraps the script, as in every test here that counts recorded frames.
    QVERIFY(rig->startCamera(atRecordingRate(CameraScript())));
    QTimer *blink = rig->timer("iconTimer");
    PhotoView *videos = rig->list("VideolistView");
    const int rows = videos->model()->rowCount();

    QAction *action = rig->action("actionVideo");
    action->setChecked(true);
    // The thumbnail already exists right after setChecked, and its base name is the one the .avi
    // takes.
    const QStringList thumbnails = QDir(rig->videoDir()).entryList({"*.jpg"});
    QCOMPARE(thumbnails.size(), 1);
    const QString base = rig->videoDir() + "/" + QFileInfo(thumbnails.first()).completeBaseName();
    QTRY_VERIFY_WITH_TIMEOUT(blink->isActive(), 10000);
    // Counted in frames, not in time, which a loaded machine stretches: the
    // frame shown when the start is reported, and every one after it, is in
    // the file.
    const int firstShown = shownFrame(*rig);
    QVERIFY(firstShown >= 0);
    QTRY_VERIFY_WITH_TIMEOUT(shownFrame(*rig) >= firstShown + 4, 10000);
    // No row is added while the recording runs; it is listed only once stopped.
    QCOMPARE(videos->model()->rowCount(), rows);
    // Its time so far and the size its file has reached, beside the frame size.
    QTRY_VERIFY_WITH_TIMEOUT(QRegularExpression("^Recording: \\d\\d:\\d\\d, [1-9][0-9.]* [kM]B$")
                                 .match(rig->recordingText())
                                 .hasMatch(),
                             10000);
    QCOMPARE(rig->statusText(), QString("640*480"));

    action->setChecked(false);
    QTRY_VERIFY_WITH_TIMEOUT(!blink->isActive(), 10000);
    QCOMPARE(rig->recordingText(), QString());
    QCOMPARE(videos->model()->rowCount(), rows + 1);
    QCOMPARE(videos->records.last()->filePath, base + ".avi");
    // The icon is back to the plain camera picture once the blinking stops.
    QCOMPARE(action->icon().pixmap(32).toImage(), QIcon(":/new/res/32/video-camera.png").pixmap(32).toImage());

    QCOMPARE(QImage(base + ".jpg").size(), QSize(640, 480));
    cv::VideoCapture avi(QString(base + ".avi").toStdString());
    QVERIFY(avi.isOpened());
    QCOMPARE(int(avi.get(cv::CAP_PROP_FRAME_WIDTH)), 640);
    QCOMPARE(int(avi.get(cv::CAP_PROP_FRAME_HEIGHT)), 480);
    // The frame count in the file's header must equal the frames actually read, and more than
    // three must be there.
    const int declared = int(avi.get(cv::CAP_PROP_FRAME_COUNT));
    int read = 0;
    cv::Mat picture;
    while (avi.read(picture)) {
        QCOMPARE(picture.cols, 640);
        ++read;
    }
    QVERIFY(read > 3);
    QCOMPARE(read, declared);
}

// Switching video off with nothing recording emits no stopCapture and writes no file.
void TestMainWindowCapture::videoOffWithoutRecording()
{
    QVERIFY(rig->startCamera());
    QSignalSpy stops(rig->window(), &MainWindow::stopCapture);
    QMetaObject::invokeMethod(rig->window(), "doCaptureVideo", Q_ARG(bool, false));
    QCOMPARE(stops.count(), 0);
    QVERIFY(QDir(rig->videoDir()).entryList(QDir::Files).isEmpty());
}

// A stop right after the start, before the engine could report it, as a timed
// recording of no length makes.
void TestMainWindowCapture::stopBeforeTheStartIsReported()
{
    QVERIFY(rig->startCamera());
    PhotoView *videos = rig->list("VideolistView");
    const int rows = videos->model()->rowCount();
    QSignalSpy stops(rig->window(), &MainWindow::stopCapture);
    QMetaObject::invokeMethod(rig->window(), "doCaptureVideo", Q_ARG(bool, true));
    QMetaObject::invokeMethod(rig->window(), "doCaptureVideo", Q_ARG(bool, false));
    // Exactly one stopCapture, emitted even though the engine has not yet reported the start.
    QCOMPARE(stops.count(), 1);

    QTRY_COMPARE_WITH_TIMEOUT(videos->model()->rowCount(), rows + 1, 10000);
    QVERIFY(!rig->timer("iconTimer")->isActive());
    const QString avi = videos->records.last()->filePath;
    const int written = readAvi(avi).frameCount;
    // The file ends with the frame after the stop; nothing more is added.
    QTest::qWait(300);
    QCOMPARE(readAvi(avi).frameCount, written);
    // The file holds one or two frames: the frame at the start and at most the one after the stop.
    QVERIFY2(written >= 1 && written <= 2, qPrintable(QString::number(written)));
    // A second stop has nothing to stop.
    QMetaObject::invokeMethod(rig->window(), "doCaptureVideo", Q_ARG(bool, false));
    QCOMPARE(stops.count(), 1);
}

// A new recording started while one runs, as the timed capture may do.
void TestMainWindowCapture::everyRecordingIsListed()
{
    QVERIFY(rig->startCamera(atRecordingRate(CameraScript())));
    PhotoView *videos = rig->list("VideolistView");
    const int rows = videos->model()->rowCount();
    QMetaObject::invokeMethod(rig->window(), "doCaptureVideo", Q_ARG(bool, true));
    QTRY_VERIFY_WITH_TIMEOUT(rig->timer("iconTimer")->isActive(), 10000);
    const int shown = shownFrame(*rig);
    QTRY_VERIFY_WITH_TIMEOUT(shownFrame(*rig) >= shown + 2, 10000);
    // Capture names have milliseconds; the second file must have another one.
    QTest::qWait(5);
    QMetaObject::invokeMethod(rig->window(), "doCaptureVideo", Q_ARG(bool, true));
    QTRY_COMPARE_WITH_TIMEOUT(videos->model()->rowCount(), rows + 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(rig->timer("iconTimer")->isActive(), 10000);
    QMetaObject::invokeMethod(rig->window(), "doCaptureVideo", Q_ARG(bool, false));
    QTRY_COMPARE_WITH_TIMEOUT(videos->model()->rowCount(), rows + 2, 10000);

    // The two recordings are the last two rows, in the order they were started.
    const QString first = videos->records.at(rows)->filePath;
    const QString second = videos->records.at(rows + 1)->filePath;
    QVERIFY(first != second);
    QCOMPARE(QDir(rig->videoDir()).entryList({"*.avi"}).size(), 2);
    const QVector<int> a = unbrokenFrames(first);
    const QVector<int> b = unbrokenFrames(second);
    QVERIFY(!a.isEmpty() && !b.isEmpty());
    // The second file starts at the frame right after the last of the first, so no frame is lost
    // or written twice at the switch.
    QCOMPARE(b.first(), a.last() + 1);
}

// Recordings of no time, one after the other, as fast as the timed capture
// can ask for them: each one it started is a listed file beside its
// thumbnail, and no thumbnail is left without its video.
void TestMainWindowCapture::timedVideosBackToBack()
{
    QVERIFY(rig->startCamera());
    PhotoView *videos = rig->list("VideolistView");
    rig->action("actionTimer")->trigger();
    const QPointer<MyTimer> dialog = rig->window()->findChild<MyTimer *>();
    QVERIFY(dialog);
    dialog->findChild<QRadioButton *>("radioVideo")->setChecked(true);
    // Thirty video recordings, no interval and no length, starting 2 s from now.
    dialog->findChild<QSpinBox *>("spinTotalNumber")->setValue(30);
    dialog->findChild<QSpinBox *>("spinInterval")->setValue(0);
    dialog->findChild<QSpinBox *>("spinVideoTime")->setValue(0);
    dialog->findChild<QDateTimeEdit *>("dateTimeEdit")
        ->setDateTime(QDateTime::currentDateTime().addSecs(2));
    QTest::mouseClick(dialog->findChild<QPushButton *>("startButton"), Qt::LeftButton);
    // The dialog is gone once the series ends; the QPointer turns null when it is deleted.
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), 20000);

    const auto names = [](const QString &folder, const QString &pattern) {
        QStringList bases;
        for (const QString &name : QDir(folder).entryList({pattern}))
            bases << QFileInfo(name).completeBaseName();
        return bases;
    };
    const auto listed = [videos] {
        QStringList bases;
        for (const PhotoRecord *record : videos->records)
            bases << QFileInfo(record->filePath).completeBaseName();
        // Sorted so that it compares with entryList, which returns names in sorted order.
        std::sort(bases.begin(), bases.end());
        return bases;
    };
    // Every listed video has a thumbnail with the same base name, and no thumbnail is left without
    // a listed video.
    QTRY_COMPARE_WITH_TIMEOUT(listed(), names(rig->videoDir(), "*.jpg"), 15000);
    QCOMPARE(names(rig->videoDir(), "*.avi"), listed());
    QVERIFY(!listed().isEmpty());
    for (const PhotoRecord *record : videos->records)
        QVERIFY2(readAvi(record->filePath).frameCount >= 1, qPrintable(record->filePath));
}

// Started again before the engine took up the first: the second is refused,
// said, and leaves no thumbnail; once the first is reported, Video starts.
void TestMainWindowCapture::startWhileThePreviousIsBeingWritten()
{
    QVERIFY(rig->startCamera());
    PhotoView *videos = rig->list("VideolistView");
    QSignalSpy starts(rig->window(), &MainWindow::startCapture);
    QMetaObject::invokeMethod(rig->window(), "doCaptureVideo", Q_ARG(bool, true));
    QMetaObject::invokeMethod(rig->window(), "doCaptureVideo", Q_ARG(bool, false));
    // No event between: the engine's report of the first cannot come first.
    QMetaObject::invokeMethod(rig->window(), "doCaptureVideo", Q_ARG(bool, true));
    // Only the first start was emitted; the refused one made no thumbnail, so one .jpg is there.
    QCOMPARE(starts.count(), 1);
    QCOMPARE(rig->window()->statusBar()->currentMessage(),
             QString("The previous video is still being written: no video started."));
    QCOMPARE(QDir(rig->videoDir()).entryList({"*.jpg"}).size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(videos->model()->rowCount(), 1, 10000);

    QAction *video = rig->action("actionVideo");
    // Once the first file is listed, Video starts normally and a second file and thumbnail follow.
    video->trigger();
    QVERIFY(video->isChecked());
    QCOMPARE(starts.count(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(rig->timer("iconTimer")->isActive(), 10000);
    video->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(videos->model()->rowCount(), 2, 10000);
    QCOMPARE(QDir(rig->videoDir()).entryList({"*.jpg"}).size(), 2);
}

// The camera came back at another size: the engine ended the file itself.
void TestMainWindowCapture::recordingEndedByTheEngine()
{
    QVERIFY(rig->startCamera());
    QAction *action = rig->action("actionVideo");
    QTimer *blink = rig->timer("iconTimer");
    PhotoView *videos = rig->list("VideolistView");
    const int rows = videos->model()->rowCount();
    action->setChecked(true);
    QTRY_VERIFY_WITH_TIMEOUT(blink->isActive(), 10000);

    QSignalSpy stops(rig->window(), &MainWindow::stopCapture);
    CameraScript other;
    other.defaultSize = QSize(320, 240);
    // The same node comes back as another model at 320x240, as an unplugged and replaced camera
    // would.
    rig->detach(0);
    rig->attach(0, 0x1908, 0x3256, other);
    QTRY_VERIFY_WITH_TIMEOUT(!blink->isActive(), 15000);
    QVERIFY(!action->isChecked());
    // No stopCapture was emitted: the engine ended the file, yet the action is unchecked and the
    // file listed.
    QCOMPARE(stops.count(), 0);
    QCOMPARE(videos->model()->rowCount(), rows + 1);

    // The next click starts a new recording.
    action->trigger();
    QVERIFY(action->isChecked());
    QTRY_VERIFY_WITH_TIMEOUT(blink->isActive(), 10000);
    action->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(videos->model()->rowCount(), rows + 2, 10000);
    // The next recording is at the new 320x240 size.
    QCOMPARE(readAvi(videos->records.last()->filePath).size, QSize(320, 240));
}

void TestMainWindowCapture::videoThatCannotBeWritten_data()
{
    QTest::addColumn<QString>("disk");
    QTest::addColumn<bool>("kept");
    // A smooth 640x480 picture takes about 16 kB as the thumbnail and 26 kB
    // as a frame; the file's header under 6 kB.
    QTest::newRow("full") << "1000" << false;
    QTest::newRow("with room for the header alone") << "6000" << false;
    QTest::newRow("with room for a few frames") << "150000" << true;
    QTest::newRow("read-only") << "read-only" << false;
}

// Said once with the system's reason, the button up again; what reached the
// disk listed, or nothing left. With room again, Video records again.
void TestMainWindowCapture::videoThatCannotBeWritten()
{
    QFETCH(QString, disk);
    QFETCH(bool, kept);
    QVERIFY(rig->startCamera(atRecordingRate(CameraScript())));
    QAction *action = rig->action("actionVideo");
    QTimer *blink = rig->timer("iconTimer");
    PhotoView *videos = rig->list("VideolistView");
    const int rows = videos->model()->rowCount();
    QSignalSpy starts(rig->window(), &MainWindow::startCapture);
    QStringList texts;
    QStringList titles;
    // The expected reason is the system's text for a file too large; the read-only row replaces it
    // with the folder's own reason.
    QString reason = QString::fromLocal8Bit(std::strerror(EFBIG));
    {
        const ModalAnswerer answerer({ModalAnswerer::acceptEveryMessageBox(&texts, &titles)});
        std::optional<FileSizeLimit> full;
        std::optional<ReadOnlyFolder> readOnly;
        if (disk == "read-only") {
            // An empty reason means writing into the folder still succeeds, so the case cannot be
            // made and is skipped.
            readOnly.emplace(rig->videoDir());
            reason = readOnly->reason();
            if (reason.isEmpty())
                QSKIP("this file system lets the superuser write into any folder");
        } else {
            full.emplace(static_cast<rlim_t>(disk.toLongLong()));
        }
        action->setChecked(true);
        // Ended by the engine: nobody unchecks it.
        QTRY_VERIFY_WITH_TIMEOUT(!action->isChecked(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(texts.size(), 1, 10000);
    }
    QCOMPARE(starts.count(), 1);
    // The first argument of startCapture is the video file's path, used for both the expected text
    // and the thumbnail path.
    const QString name = starts.first().first().toString();
    const QString text = kept ? QString("The video %1 could not be written whole: %2. What was "
                                        "recorded until then is kept.")
                              : QString("The video %1 could not be recorded: %2.");
    QCOMPARE(texts.first(), text.arg(name, reason));
    QVERIFY(!blink->isActive());
    QCOMPARE(action->icon().pixmap(32).toImage(), QIcon(":/new/res/32/video-camera.png").pixmap(32).toImage());
    const QString thumbnail = QFileInfo(name).path() + "/" + QFileInfo(name).completeBaseName() + ".jpg";
    if (kept) {
        QCOMPARE(videos->model()->rowCount(), rows + 1);
        QCOMPARE(videos->records.last()->filePath, name);
        QVERIFY(!unbrokenFrames(name).isEmpty());
        // OpenCV's own MJPEG reader must agree with readAvi on the frame count, so the header kept
        // is consistent with the frames present.
        cv::VideoCapture own(name.toStdString(), cv::CAP_OPENCV_MJPEG);
        QCOMPARE(own.get(cv::CAP_PROP_FRAME_COUNT), double(readAvi(name).frameCount));
        QVERIFY(!QImage(thumbnail).isNull());
    } else {
        QCOMPARE(videos->model()->rowCount(), rows);
        QCOMPARE(QDir(rig->videoDir()).entryList(QDir::Files), QStringList());
    }

    action->setChecked(true);
    QTRY_VERIFY_WITH_TIMEOUT(blink->isActive(), 10000);
    const int shown = shownFrame(*rig);
    QTRY_VERIFY_WITH_TIMEOUT(shownFrame(*rig) >= shown + 2, 10000);
    action->setChecked(false);
    // Recording works again: one more row, after the kept one when there is one.
    QTRY_COMPARE_WITH_TIMEOUT(videos->model()->rowCount(), rows + (kept ? 2 : 1), 10000);
    QVERIFY(!unbrokenFrames(videos->records.last()->filePath).isEmpty());
    // The recovered recording adds no further message.
    QCOMPARE(texts.size(), 1);
}

void TestMainWindowCapture::videoFolderThatGoes_data()
{
    QTest::addColumn<bool>("removed");
    QTest::newRow("removed") << true;
    QTest::newRow("renamed") << false;
}

// The recording ends by itself and says so; the file is listed where it is
// now, or not at all.
void TestMainWindowCapture::videoFolderThatGoes()
{
    QFETCH(bool, removed);
    QVERIFY(rig->startCamera(atRecordingRate(CameraScript())));
    QAction *action = rig->action("actionVideo");
    PhotoView *videos = rig->list("VideolistView");
    const int rows = videos->model()->rowCount();
    QSignalSpy starts(rig->window(), &MainWindow::startCapture);
    action->setChecked(true);
    QTRY_VERIFY_WITH_TIMEOUT(rig->timer("iconTimer")->isActive(), 10000);
    const int shown = shownFrame(*rig);
    // Three frames past the start, so the file has frames in it before its folder goes.
    QTRY_VERIFY_WITH_TIMEOUT(shownFrame(*rig) >= shown + 3, 10000);
    const QString name = starts.first().first().toString();
    const QString folder = rig->videoDir();
    const QString renamed = folder + " renamed";
    QStringList texts;
    QStringList titles;
    {
        const ModalAnswerer answerer({ModalAnswerer::acceptEveryMessageBox(&texts, &titles)});
        if (removed)
            QVERIFY(QDir(folder).removeRecursively());
        else
            QVERIFY(QDir().rename(folder, renamed));
        QTRY_VERIFY_WITH_TIMEOUT(!action->isChecked(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(texts.size(), 1, 10000);
    }
    QVERIFY(!rig->timer("iconTimer")->isActive());
    // Where the file is after the rename: the renamed folder with the same file name.
    const QString whereNow = renamed + "/" + QFileInfo(name).fileName();
    if (removed) {
        QCOMPARE(texts.first(), QString("The video %1 was removed while it was recorded.").arg(name));
        QCOMPARE(videos->model()->rowCount(), rows);
        // A removed file is listed nowhere, so nothing more is checked.
        return;
    }
    QCOMPARE(texts.first(), QString("The video %1 was moved to %2 while it was recorded; the "
                                    "recording ended there.")
                                .arg(name, whereNow));
    QCOMPARE(videos->model()->rowCount(), rows + 1);
    QCOMPARE(videos->records.last()->filePath, whereNow);
    QVERIFY(!unbrokenFrames(whereNow).isEmpty());
}

// The window busy for three seconds while recording at 1280x1024: frames it
// could not show are not kept for it, and the file misses none.
void TestMainWindowCapture::stalledWindowHoldsOneFrame()
{
    CameraScript script;
    script.defaultSize = QSize(1280, 1024);
    QVERIFY(rig->startCamera(atRecordingRate(script)));
    const auto device = CameraBench::instance().device(0);
    QAction *action = rig->action("actionVideo");
    action->setChecked(true);
    QTRY_VERIFY_WITH_TIMEOUT(rig->timer("iconTimer")->isActive(), 10000);
    const int started = shownFrame(*rig);
    QTRY_VERIFY_WITH_TIMEOUT(shownFrame(*rig) >= started + 5, 20000);

    // One 24-bit frame at 1280x1024 is 3932160 bytes, so the limit of ten frames is about 39 MB,
    // while thirty queued frames would be about 118 MB.
    const qint64 frameBytes = 1280 * 1024 * 3;
    const qint64 before = memoryInUse();
    // The loop below sleeps on the test's own thread, so the window handles no events while the
    // camera keeps delivering.
    const int stallStart = device->framesDelivered();
    QElapsedTimer stall;
    stall.start();
    // And for 30 frames at least, so that a queue of them would be seen
    // however slow the machine is.
    while ((stall.elapsed() < 3000 || device->framesDelivered() < stallStart + 30)
           && stall.elapsed() < 60000)
        QThread::msleep(10);
    // Growth of memory use over the stall, with at least 30 frames delivered that the window could
    // not show.
    const qint64 grown = memoryInUse() - before;
    const int stallEnd = device->framesDelivered();
    QVERIFY(stallEnd >= stallStart + 30);
    QVERIFY2(grown < 10 * frameBytes, qPrintable(QString("%1 MB").arg(grown / 1e6)));

    action->setChecked(false);
    QTRY_VERIFY_WITH_TIMEOUT(!rig->timer("iconTimer")->isActive(), 20000);
    const QVector<int> numbers = unbrokenFrames(rig->list("VideolistView")->records.last()->filePath);
    QVERIFY(!numbers.isEmpty());
    // The file starts no later than the frame shown when the start was seen, and has no gap.
    QVERIFY(numbers.first() <= started);
    // The queue between the camera and the file holds a few frames more.
    QVERIFY2(numbers.last() >= stallEnd - 8, qPrintable(QString::number(numbers.last())));
}

void TestMainWindowCapture::sizeChangeEndsRecording()
{
    CameraScript script;
    script.sizes = {{320, 240}};
    QVERIFY(rig->startCamera(script));
    QTimer *blink = rig->timer("iconTimer");
    QAction *action = rig->action("actionVideo");
    action->setChecked(true);
    QTRY_VERIFY_WITH_TIMEOUT(blink->isActive(), 10000);

    const int rows = rig->list("VideolistView")->model()->rowCount();
    // Choosing a size while recording unchecks Video at once; the file is listed and the recording
    // text says why it ended.
    rig->action("action320_240")->trigger();
    QVERIFY(!action->isChecked());
    QTRY_VERIFY_WITH_TIMEOUT(!blink->isActive(), 10000);
    QTest::qWait(300);
    QCOMPARE(rig->list("VideolistView")->model()->rowCount(), rows + 1);
    QCOMPARE(rig->statusText(), QString("320*240"));
    QCOMPARE(rig->recordingText(), QString("The recording ended: the picture size changed."));
}

void TestMainWindowCapture::closeStopsRecording()
{
    QVERIFY(rig->startCamera(atRecordingRate(CameraScript())));
    QTimer *blink = rig->timer("iconTimer");
    rig->action("actionVideo")->setChecked(true);
    QTRY_VERIFY_WITH_TIMEOUT(blink->isActive(), 10000);
    const int shown = shownFrame(*rig);
    QTRY_VERIFY_WITH_TIMEOUT(shownFrame(*rig) >= shown + 2, 10000);
    QSignalSpy stops(rig->window(), &MainWindow::stopCapture);
    QVERIFY(rig->window()->close());
    // Closing emits exactly one stopCapture, and the one .avi written has no gap.
    QCOMPARE(stops.count(), 1);
    rig->destroyWindow();

    const QStringList avis = QDir(rig->videoDir()).entryList({"*.avi"});
    QCOMPARE(avis.size(), 1);
    const QString path = rig->videoDir() + "/" + avis.first();
    QVERIFY(!unbrokenFrames(path).isEmpty());
    // Listed before the list was saved: the next start lists it.
    const QList<PhotoRecord *> &listed = rig->list("VideolistView")->records;
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed.first()->filePath, path);
}

// Hovering a listed picture shows its size in the status, it stays for 200 ms, and leaving the
// item brings back the capture size 640*480.
void TestMainWindowCapture::hoverRestoresCaptureSize()
{
    QVERIFY(rig->startCamera());
    const QString path = rig->photoDir() + "/still.png";
    QImage picture(200, 150, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QVERIFY(picture.save(path));

    emit rig->list("PhotolistView")->mouseInItem(path);
    QCOMPARE(rig->statusText(), QString("200*150"));
    QTest::qWait(200);
    QCOMPARE(rig->statusText(), QString("200*150"));
    emit rig->list("PhotolistView")->mouseOutItem();
    QCOMPARE(rig->statusText(), QString("640*480"));
}

void TestMainWindowCapture::noFramesTakeNothing_data()
{
    QTest::addColumn<bool>("unplugged");
    QTest::newRow("camera unplugged, then plugged back in") << true;
    QTest::newRow("camera stalled, then going again") << false;
}

// While no frame comes, the picture shown is an old one: Photo and Video take
// nothing and say why, and the live view says that no camera is there. A
// recording under way goes on in its file when frames come again.
void TestMainWindowCapture::noFramesTakeNothing()
{
    QFETCH(bool, unplugged);
    QVERIFY(rig->startCamera(atRecordingRate(CameraScript())));
    const std::shared_ptr<ScriptedDevice> device = CameraBench::instance().device(0);
    QAction *video = rig->action("actionVideo");
    QTimer *blink = rig->timer("iconTimer");
    video->setChecked(true);
    QTRY_VERIFY_WITH_TIMEOUT(blink->isActive(), 10000);
    const int recorded = shownFrame(*rig);

    // Unplugged removes the device; held keeps it attached but stops its frames.
    if (unplugged)
        rig->detach(0);
    else
        device->setHeld(true);
    // Also on a failure, so that the engine can stop.
    const auto release = qScopeGuard([device] { device->setHeld(false); });
    FrameLabel *frame = rig->frame();
    const auto overlay = [frame] { return frame->findChild<QLabel *>("noDeviceLabel"); };
    QTRY_VERIFY_WITH_TIMEOUT(overlay() && overlay()->isVisible(), 15000);
    QCOMPARE(overlay()->text(),
             QString("No device detected, please connect your Microscope directly to your PC USB port!"));
    const QString goesOn("Waiting for the camera: the recording continues when it is back.");
    QVERIFY2(rig->recordingText().endsWith(goesOn), qPrintable(rig->recordingText()));
    // The frame size beside it keeps its room.
    const QLabel *sizeLabel = rig->window()->statusBar()->findChild<QLabel *>();
    // The size label keeps at least the width it asks for beside the longer recording text.
    QTRY_VERIFY(sizeLabel->width() >= sizeLabel->sizeHint().width());

    const QStatusBar *status = rig->window()->statusBar();
    const QStringList photos = QDir(rig->photoDir()).entryList(QDir::Files);
    const QStringList videos = QDir(rig->videoDir()).entryList(QDir::Files);
    QSignalSpy starts(rig->window(), &MainWindow::startCapture);
    rig->action("actionPhoto")->trigger();
    QCOMPARE(status->currentMessage(), QString("No picture from the camera: no photo taken."));
    // A new recording, as the timed capture asks for one.
    QMetaObject::invokeMethod(rig->window(), "doCaptureVideo", Q_ARG(bool, true));
    QCOMPARE(status->currentMessage(), QString("No picture from the camera: no video started."));
    // Neither the photo nor the video request started anything, and both folders are unchanged.
    QCOMPARE(starts.count(), 0);
    QCOMPARE(QDir(rig->photoDir()).entryList(QDir::Files), photos);
    QCOMPARE(QDir(rig->videoDir()).entryList(QDir::Files), videos);
    // The running recording is not ended by the missing frames: Video stays checked and the icon
    // keeps blinking.
    QVERIFY(video->isChecked());
    QVERIFY(blink->isActive());

    if (unplugged)
        rig->attach(0, 0x1908, 0x3256, device);
    else
        device->setHeld(false);
    QTRY_VERIFY_WITH_TIMEOUT(!overlay() || !overlay()->isVisible(), 15000);
    QVERIFY(rig->recordingText().startsWith("Recording: "));
    QVERIFY(!rig->recordingText().contains(goesOn));
    const int resumed = shownFrame(*rig);
    QTRY_VERIFY_WITH_TIMEOUT(shownFrame(*rig) >= resumed + 2, 10000);
    QVERIFY(!takePhoto("None").isEmpty());

    video->setChecked(false);
    QTRY_VERIFY_WITH_TIMEOUT(!blink->isActive(), 10000);
    const QStringList avis = QDir(rig->videoDir()).entryList({"*.avi"});
    QCOMPARE(avis.size(), 1);
    const QVector<int> numbers = unbrokenFrames(rig->videoDir() + "/" + avis.first());
    QVERIFY(!numbers.isEmpty());
    // One file, without a gap, spans from before the loss of frames to after they came back.
    QVERIFY(numbers.first() <= recorded);
    QVERIFY(numbers.last() >= resumed);
}

void TestMainWindowCapture::videoBeforeTheFirstPicture_data()
{
    QTest::addColumn<bool>("cameraOpened");
    QTest::newRow("just after start-up") << false;
    QTest::newRow("while the camera is being opened") << true;
}

// Pressed before any picture came: as for a camera that gives none, nothing
// is started, the button is released and the status bar says why.
void TestMainWindowCapture::videoBeforeTheFirstPicture()
{
    QFETCH(bool, cameraOpened);
    // The device is held from the start, so no picture arrives before the button is pressed.
    rig->attach(0, 0x1908, 0x3256);
    const std::shared_ptr<ScriptedDevice> device = CameraBench::instance().device(0);
    device->setHeld(true);
    const auto release = qScopeGuard([device] { device->setHeld(false); });
    QVERIFY(rig->open());
    // With a tick the camera is being opened and Video is enabled; without one the window has just
    // started.
    if (cameraOpened) {
        rig->tick();
        QVERIFY(rig->action("actionVideo")->isEnabled());
    }

    QSignalSpy starts(rig->window(), &MainWindow::startCapture);
    QAction *video = rig->action("actionVideo");
    video->trigger();
    // The action is unchecked again right away and nothing is written.
    QVERIFY(!video->isChecked());
    QCOMPARE(rig->window()->statusBar()->currentMessage(),
             QString("No picture from the camera: no video started."));
    QCOMPARE(starts.count(), 0);
    QCOMPARE(QDir(rig->videoDir()).entryList(QDir::Files), QStringList());

    // Once the pictures come, the button records.
    device->setHeld(false);
    rig->tick();
    QTRY_VERIFY_WITH_TIMEOUT(!rig->frame()->liveFrame().isNull(), 15000);
    video->trigger();
    QVERIFY(video->isChecked());
    QCOMPARE(starts.count(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(rig->timer("iconTimer")->isActive(), 10000);
    video->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(rig->list("VideolistView")->model()->rowCount(), 1, 10000);
}

void TestMainWindowCapture::timedSnapshot()
{
    QVERIFY(rig->startCamera());
    const auto device = CameraBench::instance().device(0);
    const int rows = rig->list("PhotolistView")->model()->rowCount();
    rig->field()->setText("2");

    // A timed snapshot writes one JPEG, no BMP, and adds one row.
    QMetaObject::invokeMethod(rig->window(), "doCaptureTimer");

    const QStringList jpegs = QDir(rig->photoDir()).entryList({"*.jpg"});
    QCOMPARE(jpegs.size(), 1);
    QVERIFY(QDir(rig->photoDir()).entryList({"*.bmp"}).isEmpty());
    QCOMPARE(rig->list("PhotolistView")->model()->rowCount(), rows + 1);
    const QImage saved(rig->photoDir() + "/" + jpegs.first());
    QCOMPARE(saved.size(), QSize(640, 480));
    // Magnification 2 gives int(3780 times 2 plus 0.5), 7560 dots per metre, about 192 per inch;
    // compared per inch after rounding, since the JPEG stores whole units.
    QCOMPARE(qRound(saved.dotsPerMeterX() * 0.0254), qRound(int(standardDotsPerMetre * 2 + 0.5) * 0.0254));

    // The live view goes on afterwards.
    const int delivered = device->framesDelivered();
    QTRY_VERIFY_WITH_TIMEOUT(device->framesDelivered() > delivered + 5, 10000);
    QCOMPARE(rig->statusText(), QString("640*480"));
}

int main(int argc, char *argv[])
{
    // A screen of 120 dpi, as many Linux desktops have.
    qputenv("QT_FONT_DPI", "120");
    // Made after qputenv, so the application reads the 120 dpi setting when it starts.
    QApplication app(argc, argv);
    TestMainWindowCapture test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_mainwindowcapture.moc"
