/*
 * Tests a preview window that shows one photo of a list at a time, with annotation and measuring
 * tools over it. The tests cover paging with Next and Previous, the question about unsaved
 * annotations on paging and closing, and writing a changed magnification back into the photo. They
 * also cover saving or copying the annotated picture and copying the file itself. A PreviewRig
 * made fresh in init and dropped in cleanup holds the temporary folder, the photo records, the map
 * of open windows and the window. Modal dialogs are answered by a ModalAnswerer built with its
 * steps before the action that raises them.
 */
#include "globalsettings.h"
#include "homeguard.h"
#include "itemimage.h"
#include "magnification.h"
#include "filesizelimit.h"
#include "measureline.h"
#include "photorecord.h"
#include "picturereader.h"
#include "previewrig.h"
#include "previewwindow.h"
#include "scalecalibration.h"
#include "scenerig.h"
#include "testfiles.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QImageReader>
#include <QInputDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QSlider>
#include <QStatusBar>
#include <QUndoStack>
#include <QUrl>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

namespace {

QImage readPicture(const QString &path)
{
    QImageReader reader(path);
    // The format is decided by the bytes, so a file is read as what it holds whatever its suffix.
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

QUndoStack *undoStackOf(QWidget *window)
{
    // The window's undo stack is found as a child, so the tests can undo and count its commands.
    return window->findChild<QUndoStack *>();
}

} // namespace

class TestPreviewPaging : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pagingEnds();
    void pagingAsks_data();
    void pagingAsks();
    void undoneAnnotationsDoNotCount();
    void unfinishedMeasurementsEndWithThePicture_data();
    void unfinishedMeasurementsEndWithThePicture();
    void listChangesUnderTheWindow();
    void missingPhotoIsPassedOver();
    void closing_data();
    void closing();
    void unchangedPhotoIsNotRewritten_data();
    void unchangedPhotoIsNotRewritten();
    void changedMagnificationIsWrittenBack_data();
    void changedMagnificationIsWrittenBack();
    void saving_data();
    void saving();
    void failedSaveIsReported_data();
    void failedSaveIsReported();
    void savedCopyKeepsTheCalibration_data();
    void savedCopyKeepsTheCalibration();
    void copiesLookAsShown_data();
    void copiesLookAsShown();
    void labelAtTheEdgeIsWholeInTheCopy_data();
    void labelAtTheEdgeIsWholeInTheCopy();
    void failedWriteBackIsReported();
    void otherSaves_data();
    void otherSaves();
    void clearWhereThePictureIsClear();
    void clipboard();

private:
    // Three listed photos of different sizes; the window on the one at the index.
    bool openThree(int index);
    // One rectangle from (20,20) to (80,60) in scene coordinates, which counts as one annotation
    // and one undo command.
    void annotate() { rig->draw(DiagramScene::ModeRectangle, QPointF(20, 20), QPointF(80, 60)); }
    // The answer to the question about annotations, and after Save the name
    // typed into the save dialog (none cancels it).
    std::vector<ModalAnswerer::Step> question(int answer, const QString &savedAs,
                                              QString *text = nullptr, QString *title = nullptr) const;
    // The annotated picture copied to the clipboard, or saved under the name
    // and read back.
    QImage copyOfThePicture(const QString &saved) const;

    // Made in init and reset in cleanup, so each test starts with no photos and no window.
    std::unique_ptr<PreviewRig> rig;
};

void TestPreviewPaging::initTestCase()
{
    requireTemporaryHome();
    setApplicationNames();
    SceneRig::useProgramFont();
}

void TestPreviewPaging::init()
{
    rig = std::make_unique<PreviewRig>();
}

void TestPreviewPaging::cleanup()
{
    rig.reset();
}

bool TestPreviewPaging::openThree(int index)
{
    // At these densities the field shows 50.006, 10.001 and None, as pagingEnds checks.
    rig->addPhoto("a.jpg", 189000, QSize(320, 240));
    rig->addPhoto("b.png", 37800, QSize(200, 150));
    rig->addPhoto("c.jpg", 1890, QSize(400, 300));
    return rig->open(index) != nullptr;
}

std::vector<ModalAnswerer::Step> TestPreviewPaging::question(int answer, const QString &savedAs,
                                                             QString *text, QString *title) const
{
    std::vector<ModalAnswerer::Step> steps;
    // NoButton stands for a case where nothing was drawn, so no question is expected and no answer
    // is queued.
    if (answer != QMessageBox::NoButton)
        steps.push_back(PreviewRig::answer(QMessageBox::StandardButton(answer), text, title));
    if (answer == QMessageBox::Save)
        steps.push_back(PreviewRig::saveAs(savedAs.isEmpty() ? QString() : rig->path(savedAs)));
    return steps;
}

void TestPreviewPaging::pagingEnds()
{
    QVERIFY(openThree(0));
    const QString a = rig->path("a.jpg");
    const QString b = rig->path("b.png");
    const QString c = rig->path("c.jpg");
    // Previous on the first photo stays where it is.
    rig->action("Previous")->trigger();
    QCOMPARE(rig->window->currentPicture(), a);

    rig->action("Next")->trigger();
    QCOMPARE(rig->window->currentPicture(), b);
    // The scene takes the new picture's size, 200 by 150.
    QCOMPARE(rig->scene()->sceneRect(), QRectF(0, 0, 200, 150));
    QCOMPARE(rig->field()->text(), QString("10.001"));
    // The map names the window under its new picture only.
    QCOMPARE(rig->openWindows.keys(), QStringList({b}));
    QCOMPARE(rig->openWindows.value(b), rig->window.data());

    rig->action("Next")->trigger();
    QCOMPARE(rig->window->currentPicture(), c);
    QCOMPARE(rig->field()->text(), QString("None"));
    rig->action("Next")->trigger();
    // Next on the last photo stays where it is.
    QCOMPARE(rig->window->currentPicture(), c);
    rig->action("Previous")->trigger();
    rig->action("Previous")->trigger();
    QCOMPARE(rig->window->currentPicture(), a);
    QCOMPARE(rig->field()->text(), QString("50.006"));
    QCOMPARE(rig->openWindows.keys(), QStringList({a}));
}

void TestPreviewPaging::pagingAsks_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("savedAs");    // empty: the save dialog is cancelled
    QTest::addColumn<bool>("pages");
    QTest::newRow("discard") << int(QMessageBox::Discard) << QString() << true;
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << QString() << false;
    QTest::newRow("save") << int(QMessageBox::Save) << "saved.png" << true;
    QTest::newRow("save, then cancel the dialog") << int(QMessageBox::Save) << QString() << false;
}

void TestPreviewPaging::pagingAsks()
{
    QFETCH(int, answer);
    QFETCH(QString, savedAs);
    QFETCH(bool, pages);
    QVERIFY(openThree(0));
    annotate();
    QCOMPARE(rig->annotations(), 1);

    QString text;
    QString title;
    ModalAnswerer answerer(question(answer, savedAs, &text, &title));
    rig->action("Next")->trigger();
    QVERIFY(answerer.done());
    // The question is checked by its exact title and text, captured by the answer step.
    QCOMPARE(title, QString("Brisvane Pro"));
    QCOMPARE(text, QString("The Image has been modified.\nDo you want to save the changes?"));

    // Discard and a completed save page on to b.png, which starts with no annotations and an empty
    // undo stack. Cancel, or a cancelled save dialog, stays on a.jpg with its rectangle.
    QCOMPARE(rig->window->currentPicture(), rig->path(pages ? "b.png" : "a.jpg"));
    QCOMPARE(rig->annotations(), pages ? 0 : 1);
    QCOMPARE(undoStackOf(rig->window)->count(), pages ? 0 : 1);
    QCOMPARE(rig->field()->text(), QString(pages ? "10.001" : "50.006"));
    // The copy is of a.jpg, 320 by 240, saved before the window paged away.
    if (!savedAs.isEmpty())
        QCOMPARE(readPicture(rig->path(savedAs)).size(), QSize(320, 240));
}

void TestPreviewPaging::undoneAnnotationsDoNotCount()
{
    QVERIFY(openThree(0));
    annotate();
    // An undone rectangle leaves nothing to save, so paging must not ask.
    undoStackOf(rig->window)->undo();
    // Nothing asked.
    rig->action("Next")->trigger();
    QCOMPARE(rig->window->currentPicture(), rig->path("b.png"));
    annotate();
    undoStackOf(rig->window)->undo();
    // Undo and then redo bring the rectangle back, so paging asks again, and Cancel keeps the
    // window on b.png.
    undoStackOf(rig->window)->redo();
    ModalAnswerer answerer({PreviewRig::answer(QMessageBox::Cancel)});
    rig->action("Next")->trigger();
    QVERIFY(answerer.done());
    QCOMPARE(rig->window->currentPicture(), rig->path("b.png"));
}

void TestPreviewPaging::unfinishedMeasurementsEndWithThePicture_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("angle with one arm") << int(DiagramScene::ModeThreePointsAngle);
    QTest::newRow("chain of lines") << int(DiagramScene::ModeContinuousLine);
}

void TestPreviewPaging::unfinishedMeasurementsEndWithThePicture()
{
    QFETCH(int, mode);
    QVERIFY(openThree(0));
    // The first arm of the angle, or the first segment of a chain.
    rig->draw(DiagramScene::Mode(mode), QPointF(50, 50), QPointF(120, 50));
    // The mouse moves on while the tool is still waiting for its next point.
    rig->mouse().move(QPointF(100, 120));
    ModalAnswerer answerer({PreviewRig::answer(QMessageBox::Discard)});
    rig->action("Next")->trigger();
    QVERIFY(answerer.done());
    // Discarding when paging also drops the half-made measurement.
    QCOMPARE(rig->annotations(), 0);

    // On the next picture the tool starts afresh where it is pressed.
    rig->mouse().move(QPointF(60, 60));
    rig->draw(DiagramScene::Mode(mode), QPointF(10, 10), QPointF(60, 10));
    rig->mouse().move(QPointF(30, 80));
    // The click adds the angle's third point, or the chain's second segment starting at (60,10).
    rig->mouse().click(QPointF(30, 80));
    // An angle, or a chain of two segments.
    const bool chain = mode == DiagramScene::ModeContinuousLine;
    QCOMPARE(rig->annotations(), chain ? 2 : 1);
    if (chain) {
        // The second item in ascending stacking order is taken as the chain's first segment. It
        // must start at the new press (10,10), not at a point left over from the previous picture.
        auto *first = dynamic_cast<MeasureLine *>(rig->scene()->items(Qt::AscendingOrder).at(1));
        QVERIFY(first);
        QCOMPARE(first->line().p1(), QPointF(10, 10));
    }
}

void TestPreviewPaging::listChangesUnderTheWindow()
{
    QVERIFY(openThree(1));
    const QString a = rig->path("a.jpg");
    const QString c = rig->path("c.jpg");
    // Its own photo taken off the list: paging goes on from where it stood.
    delete rig->records.takeAt(1);
    // With b gone the list is [a, c], and the window still knows it stood at b, so Next gives c
    // and Previous from c gives a.
    rig->action("Next")->trigger();
    QCOMPARE(rig->window->currentPicture(), c);
    rig->action("Previous")->trigger();
    QCOMPARE(rig->window->currentPicture(), a);

    // An entry before it taken off: it still pages from its own photo.
    rig->addPhoto("d.png");
    rig->action("Next")->trigger();
    QCOMPARE(rig->window->currentPicture(), c);
    delete rig->records.takeAt(0);
    rig->action("Next")->trigger();
    QCOMPARE(rig->window->currentPicture(), rig->path("d.png"));
    rig->action("Previous")->trigger();
    QCOMPARE(rig->window->currentPicture(), c);

    // The list emptied: nothing to page to.
    qDeleteAll(rig->records);
    rig->records.clear();
    // With no entries, both commands leave the window on c.
    rig->action("Next")->trigger();
    rig->action("Previous")->trigger();
    QCOMPARE(rig->window->currentPicture(), c);

    // The list gone with its map: the window stays usable, and pages no more.
    rig->window->leaveList(&rig->records);
    // Once the window has left the list, Next is disabled.
    QVERIFY(!rig->action("Next")->isEnabled());
    // The map is cleared before closing, as it goes with the list.
    rig->openWindows.clear();
    QVERIFY(rig->close());
}

void TestPreviewPaging::missingPhotoIsPassedOver()
{
    QVERIFY(openThree(0));
    // With b's file gone, Next from a goes past it to c and Previous from c goes back past it to
    // a.
    QFile::remove(rig->path("b.png"));
    rig->action("Next")->trigger();
    QCOMPARE(rig->window->currentPicture(), rig->path("c.jpg"));
    rig->action("Previous")->trigger();
    QCOMPARE(rig->window->currentPicture(), rig->path("a.jpg"));
}

void TestPreviewPaging::closing_data()
{
    QTest::addColumn<int>("answer");    // NoButton: nothing to ask
    QTest::addColumn<QString>("savedAs");
    QTest::addColumn<bool>("closes");
    QTest::newRow("nothing drawn") << int(QMessageBox::NoButton) << QString() << true;
    QTest::newRow("discard") << int(QMessageBox::Discard) << QString() << true;
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << QString() << false;
    QTest::newRow("save") << int(QMessageBox::Save) << "saved.bmp" << true;
    QTest::newRow("save, then cancel the dialog") << int(QMessageBox::Save) << QString() << false;
}

void TestPreviewPaging::closing()
{
    QFETCH(int, answer);
    QFETCH(QString, savedAs);
    QFETCH(bool, closes);
    QVERIFY(openThree(0));
    const QString styleFile = GlobalSettings::instance()->penStyleFile;
    // The style file is removed first, so finding it again shows this close wrote it.
    QFile::remove(styleFile);
    if (answer != QMessageBox::NoButton)
        annotate();

    ModalAnswerer answerer(question(answer, savedAs));
    const bool closed = rig->close();
    QVERIFY(answerer.done());
    QCOMPARE(closed, closes);
    // The styles are kept at every close, also one called off.
    QVERIFY(QFile::exists(styleFile));
    // The window leaves the map only when it really closes.
    QCOMPARE(rig->openWindows.isEmpty(), closes);
    if (!closes)
        QCOMPARE(rig->annotations(), 1);
    if (!savedAs.isEmpty())
        QCOMPARE(readPicture(rig->path(savedAs)).size(), QSize(320, 240));
}

void TestPreviewPaging::unchangedPhotoIsNotRewritten_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("dotsPerMetre");
    QTest::newRow("jpeg taken at 50") << "a.jpg" << 189000;
    QTest::newRow("jpeg taken at 10") << "a.jpg" << 37800;
    QTest::newRow("own photo without magnification") << "a.jpg" << 1890;
    QTest::newRow("png at the standard resolution") << "a.png" << 3780;
}

void TestPreviewPaging::unchangedPhotoIsNotRewritten()
{
    QFETCH(QString, name);
    QFETCH(int, dotsPerMetre);
    const QString path = rig->addPhoto(name, dotsPerMetre);
    const QByteArray bytes = readFile(path);
    // Two rounds, so a photo opened a second time is not rewritten either.
    for (int round = 0; round < 2; ++round) {
        QVERIFY(rig->open(0));
        // Measuring and zooming change nothing of the photo.
        rig->window->statusBar()->findChild<QSlider *>()->setValue(250);
        rig->draw(DiagramScene::ModeAnyAngleLine, QPointF(20, 20), QPointF(90, 20));
        // Discard is queued in case the measurement counts as a change; whether it was asked is
        // not checked.
        ModalAnswerer answerer({PreviewRig::answer(QMessageBox::Discard)});
        QVERIFY(rig->close());
        QCOMPARE(readFile(path), bytes);
    }
    // Nor does paging away from it.
    rig->addPhoto("next.png");
    QVERIFY(rig->open(0));
    rig->action("Next")->trigger();
    QCOMPARE(rig->window->currentPicture(), rig->path("next.png"));
    QCOMPARE(readFile(path), bytes);
}

void TestPreviewPaging::changedMagnificationIsWrittenBack_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("leave");    // "close" or "page"
    QTest::addColumn<QString>("readBack");
    QTest::newRow("jpeg set to 50") << "a.jpg" << "Set Picture Magnification" << "close" << "50.000";
    QTest::newRow("jpeg set to 50, then paged away") << "a.jpg" << "Set Picture Magnification" << "page"
                                                     << "50.000";
    QTest::newRow("jpeg reset") << "a.jpg" << "Reset Picture Magnification" << "close" << "None";
    QTest::newRow("png set to 50") << "a.png" << "Set Picture Magnification" << "close" << "50.000";
    QTest::newRow("png reset") << "a.png" << "Reset Picture Magnification" << "page" << "None";
    QTest::newRow("jpeg typed 25") << "a.jpg" << "25" << "close" << "25.000";
    QTest::newRow("jpeg typed 1 stays calibrated") << "a.jpg" << "1" << "close" << "1.000";
}

void TestPreviewPaging::changedMagnificationIsWrittenBack()
{
    QFETCH(QString, name);
    QFETCH(QString, command);
    QFETCH(QString, leave);
    QFETCH(QString, readBack);
    // Twice the density of the photos shown at 50.006, so setting 50 or typing a value is a real
    // change.
    const QString path = rig->addPhoto(name, 189000 * 2);
    rig->addPhoto("next.png");
    const QImage pixels = readPicture(path);
    const QByteArray before = readFile(path);
    QVERIFY(rig->open(0));

    // A menu command is triggered with its dialog answered with 50; anything else is text typed
    // into the field.
    if (rig->action(command)) {
        ModalAnswerer answerer({ModalAnswerer::on<QInputDialog>([](QInputDialog *dialog) {
            dialog->setDoubleValue(50);
            dialog->accept();
        })});
        rig->action(command)->trigger();
    } else {
        rig->field()->selectAll();
        QTest::keyClicks(rig->field(), command);
    }
    // A rectangle makes leaving ask the question, so the Cancel and Discard answers below are
    // used.
    annotate();
    // Nothing is written while the user may still call the close off.
    {
        ModalAnswerer answerer({PreviewRig::answer(QMessageBox::Cancel)});
        QVERIFY(!rig->window->close());
    }
    QCOMPARE(readFile(path), before);

    ModalAnswerer answerer({PreviewRig::answer(QMessageBox::Discard)});
    if (leave == "close")
        QVERIFY(rig->close());
    else
        rig->action("Next")->trigger();
    QVERIFY(answerer.done());

    const QImage after = readPicture(path);
    QCOMPARE(magnificationText(magnificationFromDotsPerMetre(PictureReader(path).read().dotsPerMeterX()), "None"),
             readBack);
    // The picture itself is untouched: the same pixels, and for a JPEG the
    // same compressed bytes behind its header.
    QCOMPARE(after.convertToFormat(QImage::Format_RGB32), pixels.convertToFormat(QImage::Format_RGB32));
    if (name.endsWith(".jpg")) {
        const QByteArray bytes = readFile(path);
        QCOMPARE(bytes.size(), before.size());
        // Only the first 20 bytes may differ, with the file's size unchanged.
        QCOMPARE(bytes.mid(20), before.mid(20));
    }
    // Opened again, it shows what was set.
    if (rig->window)
        QVERIFY(rig->close());
    QVERIFY(rig->open(0));
    QCOMPARE(rig->field()->text(), readBack);
}

void TestPreviewPaging::saving_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("png at 100%") << 100 << "out.png" << QString() << "out.png" << QByteArray("png");
    QTest::newRow("jpg at 300%") << 300 << "out.jpg" << QString() << "out.jpg" << QByteArray("jpeg");
    QTest::newRow("tif at 1%") << 1 << "out.tif" << QString() << "out.tif" << QByteArray("tiff");
    QTest::newRow("no suffix, bmp chosen") << 100 << "out" << "*.bmp" << "out.bmp" << QByteArray("bmp");
    // No filter is chosen, so the first filter, *.jpg, gives the suffix, as the filter order
    // checked below shows.
    QTest::newRow("no suffix, first filter") << 100 << "out" << QString() << "out.jpg" << QByteArray("jpeg");
}

void TestPreviewPaging::saving()
{
    QFETCH(int, zoom);
    QFETCH(QString, typed);
    QFETCH(QString, filter);
    QFETCH(QString, written);
    QFETCH(QByteArray, format);
    QVERIFY(openThree(0));
    // Paged to the larger picture, whose size the saved image then has.
    rig->action("Next")->trigger();
    rig->action("Next")->trigger();
    annotate();
    // The zoom changes only the view: the saved image keeps the picture's 400 by 300.
    rig->window->statusBar()->findChild<QSlider *>()->setValue(zoom);

    QStringList filters;
    QString caption;
    QString startFolder;
    // The answer step records the dialog's filters, caption and start folder for the checks below.
    ModalAnswerer answerer({PreviewRig::saveAs(rig->path(typed), filter, &filters, &caption, &startFolder)});
    rig->action("Save")->trigger();
    QVERIFY(answerer.done());
    QCOMPARE(caption, QString("Save image..."));
    // Where the picture is, not where the program was started.
    QCOMPARE(startFolder, rig->folder.path());
    QCOMPARE(filters, QStringList({"*.jpg", "*.bmp", "*.png", "*.tif"}));
    QImageReader reader(rig->path(written));
    reader.setDecideFormatFromContent(true);
    // The format is read from the bytes, so this checks what was written and not just the suffix.
    QCOMPARE(reader.format(), format);
    const QImage saved = reader.read();
    QCOMPARE(saved.size(), QSize(400, 300));
    // The rectangle is drawn over the picture where the scene shows it (the
    // picture has little green there; JPEG blurs the line a little).
    const QColor edge = saved.pixelColor(50, 20);
    QVERIFY2(edge.green() > 150 && edge.green() > edge.red() + 50, qPrintable(edge.name()));
    QCOMPARE(rig->annotations(), 1);
}

void TestPreviewPaging::failedSaveIsReported_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("diskFull");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a format without a writer") << "out.xyz" << false << "Unsupported image format";
    // EFBIG is the error a write past the file size limit gets, so its text is the expected
    // reason.
    QTest::newRow("a full disk") << "out.png" << true << QString::fromLocal8Bit(std::strerror(EFBIG));
}

// With the reason, as a photo that cannot be written is said.
void TestPreviewPaging::failedSaveIsReported()
{
    QFETCH(QString, name);
    QFETCH(bool, diskFull);
    QFETCH(QString, reason);
    QVERIFY(openThree(0));
    QStringList texts;
    QStringList titles;
    ModalAnswerer answerer({PreviewRig::saveAs(rig->path(name)),
                            ModalAnswerer::acceptEveryMessageBox(&texts, &titles)});
    {
        std::optional<FileSizeLimit> full;
        // A 100-byte limit stops the PNG being written whole.
        if (diskFull)
            full.emplace(100);
        rig->action("Save")->trigger();
    }
    // QTRY_COMPARE keeps checking until the message box has come and gone.
    QTRY_COMPARE(texts, QStringList({"The image could not be saved as " + rig->path(name) + ": " + reason + "."}));
    // No part-written file is left behind.
    QVERIFY(!QFile::exists(rig->path(name)));
}

void TestPreviewPaging::savedCopyKeepsTheCalibration_data()
{
    QTest::addColumn<int>("dotsPerMetre");
    QTest::addColumn<QString>("saved");
    QTest::newRow("jpg of a photo taken at 50") << 189000 << "out.jpg";
    QTest::newRow("png of a photo taken at 50") << 189000 << "out.png";
    QTest::newRow("tif of a photo taken at 50") << 189000 << "out.tif";
    // Beyond the whole dots per inch that Qt's JPEG writer keeps.
    QTest::newRow("jpg of a photo taken at 1000") << 3780000 << "out.jpg";
    QTest::newRow("bmp of a photo without magnification") << 1890 << "out.bmp";
}

// The saved image has the picture's pixels, and so measures as the picture.
void TestPreviewPaging::savedCopyKeepsTheCalibration()
{
    QFETCH(int, dotsPerMetre);
    QFETCH(QString, saved);
    rig->addPhoto("a.jpg", dotsPerMetre);
    QVERIFY(rig->open(0));
    annotate();
    ModalAnswerer answerer({PreviewRig::saveAs(rig->path(saved))});
    rig->action("Save")->trigger();
    QVERIFY(answerer.done());
    const QImage copy = readPicture(rig->path(saved));
    QCOMPARE(copy.size(), QSize(320, 240));
    // As near as the format keeps it: TIFF, as Qt writes it, in whole dots per inch.
    const double kept = magnificationFromDotsPerMetre(copy.dotsPerMeterX());
    const double shown = rig->scene()->calibration()->magnification;
    QCOMPARE(isCalibrated(kept), isCalibrated(shown));
    // An uncalibrated picture is compared against 0, and a calibrated one against its
    // magnification, within 0.005.
    QVERIFY2(qAbs(kept - (isCalibrated(shown) ? shown : 0.0)) < 0.005, qPrintable(QString::number(kept, 'f', 4)));
}

QImage TestPreviewPaging::copyOfThePicture(const QString &saved) const
{
    // No name means the clipboard is used instead of the save dialog.
    if (saved.isEmpty()) {
        rig->action("Copy to clipboard")->trigger();
        return QGuiApplication::clipboard()->image();
    }
    ModalAnswerer answerer({PreviewRig::saveAs(rig->path(saved))});
    rig->action("Save")->trigger();
    if (!answerer.done())
        return QImage();
    return readPicture(rig->path(saved));
}

void TestPreviewPaging::copiesLookAsShown_data()
{
    QTest::addColumn<int>("dotsPerMetre");
    QTest::addColumn<QString>("saved");    // empty: copied to the clipboard
    QTest::newRow("copied, without magnification") << 1890 << QString();
    QTest::newRow("copied, at 1") << 3780 << QString();
    QTest::newRow("copied, at 50") << 189000 << QString();
    QTest::newRow("copied, at 529") << 1999620 << QString();
    QTest::newRow("png at 50") << 189000 << "out.png";
    QTest::newRow("tif at 529") << 1999620 << "out.tif";
}

// A label in points is drawn at the resolution of what it is painted on; the
// copy carries the picture's, and still shows labels as the window does.
void TestPreviewPaging::copiesLookAsShown()
{
    QFETCH(int, dotsPerMetre);
    QFETCH(QString, saved);
    rig->addPhoto("a.jpg", dotsPerMetre);
    QVERIFY(rig->open(0));
    rig->draw(DiagramScene::ModeAnyAngleLine, QPointF(10, 100), QPointF(310, 100));
    QCOMPARE(rig->annotations(), 1);

    const QImage copy = copyOfThePicture(saved);
    // The scene is drawn over the picture's 320 by 240 to give what the window shows, and the copy
    // must equal it pixel for pixel.
    const QImage shown = renderScene(rig->scene(), QRect(0, 0, 320, 240));
    QCOMPARE(copy.convertToFormat(shown.format()), shown);
}

void TestPreviewPaging::labelAtTheEdgeIsWholeInTheCopy_data()
{
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<QString>("saved");    // empty: copied to the clipboard
    QTest::newRow("from the left margin, copied") << QPointF(-60, 100) << QPointF(40, 100) << QString();
    QTest::newRow("from the left margin, saved") << QPointF(-60, 100) << QPointF(40, 100) << "out.png";
    QTest::newRow("along the bottom edge, copied") << QPointF(100, 236) << QPointF(220, 236) << QString();
    QTest::newRow("out of the right edge, saved") << QPointF(290, 60) << QPointF(400, 60) << "out.png";
}

// The label reads in the copy as it reads in the window.
void TestPreviewPaging::labelAtTheEdgeIsWholeInTheCopy()
{
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    QFETCH(QString, saved);
    // Grey, so that the label's blue is the only blue.
    QImage grey(320, 240, QImage::Format_RGB32);
    grey.fill(QColor(128, 128, 128));
    QVERIFY(grey.save(rig->path("grey.png")));
    rig->records.append(new PhotoRecord(rig->path("grey.png")));
    QVERIFY(rig->open(0));
    rig->draw(DiagramScene::ModeAnyAngleLine, from, to);
    QCOMPARE(rig->annotations(), 1);

    QGraphicsView *view = rig->view();
    // With no view transform, a viewport pixel maps to one scene pixel offset by origin.
    QCOMPARE(view->transform(), QTransform());
    const QImage shown = view->viewport()->grab().toImage();
    const QPoint origin = view->mapFromScene(QPointF(0, 0));
    QRect label;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QColor ink = shown.pixelColor(x, y);
            // Only the label is this blue on grey, so these pixels bound it; the rectangle is kept
            // in scene coordinates.
            if (ink.blue() > 160 && ink.red() < 96)
                label |= QRect(x - origin.x(), y - origin.y(), 1, 1);
        }
    }
    QVERIFY(!label.isEmpty());
    const QImage copy = copyOfThePicture(saved);
    // The whole label, as the window shows it, must lie inside the copy's rectangle.
    QVERIFY2(copy.rect().contains(label),
             qPrintable(QString("label at %1,%2 %3x%4").arg(label.x()).arg(label.y()).arg(label.width()).arg(label.height())));
    for (int y = label.top(); y <= label.bottom(); ++y) {
        for (int x = label.left(); x <= label.right(); ++x)
            QCOMPARE(copy.pixelColor(x, y).name(), shown.pixelColor(origin + QPoint(x, y)).name());
    }
}

// As on a full disk: the window says so and stays once, the photo as it was.
void TestPreviewPaging::failedWriteBackIsReported()
{
    const QString path = rig->addPhoto("a.jpg", 189000);
    const QByteArray before = readFile(path);
    QVERIFY(rig->open(0));
    rig->field()->selectAll();
    QTest::keyClicks(rig->field(), "25");
    // Return finishes the edit, so 25 is a pending change to write on close.
    QTest::keyClick(rig->field(), Qt::Key_Return);
    {
        // Half the file's size is too little for the rewrite, so the write back fails; the limit's
        // lifetime ends with the block.
        const FileSizeLimit full(before.size() / 2);
        // The close is called off so the user can see the failure.
        QVERIFY(!rig->window->close());
    }
    QCOMPARE(rig->window->statusBar()->currentMessage(),
             "The magnification could not be written into " + path + ".");
    QCOMPARE(readFile(path), before);
    // The second close goes through without trying to write again, and the photo keeps its bytes.
    QVERIFY(rig->close());
    QCOMPARE(readFile(path), before);
}

void TestPreviewPaging::otherSaves_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("start");
    QTest::newRow("png") << "savePNG" << "Save a PNG image..." << QStringList({"Images (*.png)"}) << "out"
                         << "out.png" << QByteArray("\x89PNG");
    QTest::newRow("pdf") << "savePDF" << "Save a PDF image..." << QStringList({"PDF files (*.pdf)"})
                         << "out.pdf" << "out.pdf" << QByteArray("%PDF");
}

// Commands no entry leads to, reached by their slots.
void TestPreviewPaging::otherSaves()
{
    QFETCH(QString, slot);
    QFETCH(QString, caption);
    QFETCH(QStringList, filters);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(QByteArray, start);
    QVERIFY(openThree(0));
    annotate();
    QStringList shownFilters;
    QString shownCaption;
    ModalAnswerer answerer({PreviewRig::saveAs(rig->path(typed), QString(), &shownFilters, &shownCaption)});
    // These commands have no action, so their slots are called by name.
    QVERIFY(QMetaObject::invokeMethod(rig->window, slot.toLatin1().constData()));
    QVERIFY(answerer.done());
    QCOMPARE(shownCaption, caption);
    QCOMPARE(shownFilters, filters);
    QVERIFY(readFile(rig->path(written)).startsWith(start));
}

void TestPreviewPaging::clearWhereThePictureIsClear()
{
    QImage holed(40, 30, QImage::Format_ARGB32);
    holed.fill(Qt::red);
    // The top-left 10 by 10 corner is fully transparent, and the rest is red.
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x)
            holed.setPixel(x, y, qRgba(0, 0, 0, 0));
    }
    const QString path = rig->path("holed.png");
    QVERIFY(holed.save(path));
    rig->records.append(new PhotoRecord(path));
    QVERIFY(rig->open(0));
    rig->action("Copy to clipboard")->trigger();
    const QImage copied = QGuiApplication::clipboard()->image();
    QCOMPARE(copied.size(), QSize(40, 30));
    // The transparent corner stays transparent in the copy, with nothing painted behind it.
    QCOMPARE(copied.pixel(5, 5), 0u);
    QCOMPARE(QColor(copied.pixel(20, 20)), QColor(Qt::red));
}

void TestPreviewPaging::clipboard()
{
    QVERIFY(openThree(0));
    annotate();
    // The zoom is set to 40, yet the copy keeps the picture's full 320 by 240.
    rig->window->statusBar()->findChild<QSlider *>()->setValue(40);
    rig->action("Copy to clipboard")->trigger();
    const QImage copied = QGuiApplication::clipboard()->image();
    QCOMPARE(copied.size(), QSize(320, 240));
    const QColor edge = copied.pixelColor(50, 20);
    // The rectangle's edge at (50,20) is drawn in green over the picture.
    QVERIFY2(edge.green() > 200 && edge.red() < 80, qPrintable(edge.name()));

    // The file itself, as file managers paste it.
    rig->action("Copy file")->trigger();
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    const QUrl url = QUrl::fromLocalFile(rig->path("a.jpg"));
    QCOMPARE(data->urls(), QList<QUrl>({url}));
    QVERIFY(data->hasFormat("text/uri-list"));
    // File managers that read this format expect "copy", a newline and the encoded URL.
    QCOMPARE(data->data("x-special/gnome-copied-files"), "copy\n" + url.toEncoded());
    // Copying the file puts only its URL on the clipboard, and no image.
    QVERIFY(!data->hasImage());
}

QTEST_MAIN(TestPreviewPaging)
#include "tst_previewpaging.moc"
