/*
 * Tests the windows that open from the main window's photo and video lists, each against a fresh
 * MainWindowRig made in init and dropped in cleanup. A test starts the camera and takes a photo,
 * or writes a file and adds it to a list, then double-clicks the entry and checks the window that
 * comes up. The checks cover its contents, reuse when opened again, closing together with the main
 * window, a Cancel that stops that close, and where the window is placed. Because a preview can
 * outlive the main window, cleanup deletes any preview still open once the rig is gone.
 */
#include "framelabel.h"
#include "mainwindow.h"
#include "mainwindowrig.h"
#include "modalanswerer.h"
#include "photorecord.h"
#include "photoview.h"
#include "previewrig.h"
#include "previewwindow.h"
#include "recordedvideo.h"
#include "scriptedcamera.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QStandardItemModel>
#include <QtTest>

namespace {

// Counts the requests to close a widget.
class CloseRequests : public QObject
{
public:
    // Installs itself as the widget's event filter at construction, so every close request after
    // that is counted, whether it comes from close() or from the window system.
    explicit CloseRequests(QWidget *widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Close)
            ++count;
        // Returning false lets each close go on as usual; the filter only observes.
        return false;
    }
};

} // namespace

class TestMainWindowPreview : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void photoTakenOpensForMeasuring();
    void cancelKeepsTheMainWindow_data();
    void cancelKeepsTheMainWindow();
    void previewStaysWhenTheListGoes();
    void newWindowsOpenOverTheMainWindow_data();
    void newWindowsOpenOverTheMainWindow();

private:
    // Works synchronously: it triggers the photo action and checks the row count at once. It
    // returns an empty string unless exactly one row was added, and otherwise returns the newest
    // record's path.
    QString takePhoto(const QString &magnification);
    PhotoView *photos() { return rig->list("PhotolistView"); }

    std::unique_ptr<MainWindowRig> rig;
};

void TestMainWindowPreview::init()
{
    rig = std::make_unique<MainWindowRig>();
}

void TestMainWindowPreview::cleanup()
{
    rig.reset();
    // Runs after the rig is gone, so it also deletes previews that survived their main window, as
    // in previewStaysWhenTheListGoes.
    deleteOpenPreviews();
}

QString TestMainWindowPreview::takePhoto(const QString &magnification)
{
    rig->field()->setText(magnification);
    const int rows = photos()->model()->rowCount();
    rig->action("actionPhoto")->trigger();
    if (photos()->model()->rowCount() != rows + 1)
        return QString();
    return photos()->records.last()->filePath;
}

void TestMainWindowPreview::photoTakenOpensForMeasuring()
{
    QVERIFY(rig->startCamera());
    // The field on the main window reads "50", but the preview later shows a different text. That
    // shows the preview takes its value from the file and not from the main window.
    const QString path = takePhoto("50");
    QVERIFY(!path.isEmpty());
    const int row = photos()->model()->rowCount() - 1;

    rig->doubleClickEntry("PhotolistView", "phototab", row);
    QCOMPARE(openPreviews().size(), 1);
    QPointer<PreviewWindow> preview = openPreviews().first();
    QCOMPARE(preview->windowTitle(), QString("Image Preview"));
    QCOMPARE(preview->currentPicture(), path);
    QVERIFY(preview->isVisible());
    // The photo's magnification, read back from its file.
    QLineEdit *field = nullptr;
    // Only line edits whose top-level window is the preview itself count, and the last one found
    // is used.
    for (QLineEdit *edit : preview->findChildren<QLineEdit *>()) {
        if (edit->window() == preview)
            field = edit;
    }
    QVERIFY(field);
    QCOMPARE(field->text(), QString("50.006"));
    const QGraphicsScene *scene = preview->findChild<QGraphicsView *>()->scene();
    // The scene is exactly the image's pixel size, so the picture is placed unscaled.
    QCOMPARE(scene->sceneRect().size(), QSizeF(QImage(path).size()));

    // Opened again: the same window comes up, maximised.
    rig->window()->activateWindow();
    // The main window must be active again so that the second double-click comes from it; the test
    // then expects it minimised and the preview maximised.
    QVERIFY(QTest::qWaitForWindowActive(rig->window()));
    rig->doubleClickEntry("PhotolistView", "phototab", row);
    QCOMPARE(openPreviews().size(), 1);
    QVERIFY(preview->isMaximized());
    QVERIFY(rig->window()->isMinimized());
    // The list keeps its open windows keyed by file path, which is how the second double-click
    // finds the same preview.
    QCOMPARE(photos()->openWindows.value(path), preview.data());

    // Closing the main window closes it too.
    rig->window()->showNormal();
    // Closing the main window must succeed here, because the preview has nothing unsaved and so
    // asks nothing.
    QVERIFY(rig->window()->close());
    QTRY_VERIFY(preview.isNull());
    // Closed previews are also taken out of the list's map.
    QVERIFY(photos()->openWindows.isEmpty());
}

void TestMainWindowPreview::cancelKeepsTheMainWindow_data()
{
    QTest::addColumn<bool>("fullScreen");
    QTest::newRow("live view in the window") << false;
    // A window of its own then, which closing the other windows leaves alone.
    QTest::newRow("live view full screen") << true;
}

// Cancel in a preview's question calls the whole close off.
void TestMainWindowPreview::cancelKeepsTheMainWindow()
{
    QFETCH(bool, fullScreen);
    QVERIFY(rig->startCamera());
    FrameLabel *liveView = rig->frame();
    // A close request counted here would mean the live view was closed by itself instead of going
    // back into the main window.
    const CloseRequests liveViewCloses(liveView);
    if (fullScreen) {
        rig->action("actionFullscreen_mode")->trigger();
        QTRY_VERIFY(liveView->isFullScreen());
    }
    QVERIFY(!takePhoto("0").isEmpty());
    rig->doubleClickEntry("PhotolistView", "phototab", 0);
    QPointer<PreviewWindow> preview = openPreviews().first();
    QVERIFY(preview);
    // Drawing on the scene gives the preview unsaved marks, so closing it puts up the question
    // that the answerer handles.
    preview->findChild<QGraphicsView *>()->scene()->addRect(10, 10, 20, 20);

    {
        // Answers the preview's question with Cancel. The answerer is scoped to this block so that
        // it is finished before the checks below.
        ModalAnswerer answerer({PreviewRig::answer(QMessageBox::Cancel)});
        // The refused close returns false, and done() confirms the question was actually asked.
        QVERIFY(!rig->window()->close());
        QVERIFY(answerer.done());
    }
    QVERIFY(rig->window()->isVisible());
    QVERIFY(preview && preview->isVisible());
    // With its live view as it was, whichever window was asked first.
    QVERIFY(liveView->isVisible());
    // Both the full-screen state and the checked action must be as they were before the cancelled
    // close.
    QCOMPARE(liveView->isFullScreen(), fullScreen);
    QCOMPARE(rig->action("actionFullscreen_mode")->isChecked(), fullScreen);
    // The camera goes on.
    const auto device = CameraBench::instance().device(0);
    const int delivered = device->framesDelivered();
    // Delivering more than three new frames within ten seconds shows the camera was not stopped by
    // the cancelled close.
    QTRY_VERIFY_WITH_TIMEOUT(device->framesDelivered() > delivered + 3, 10000);
    QVERIFY(!takePhoto("0").isEmpty());

    // Asked again, it closes as usual.
    ModalAnswerer answerer({PreviewRig::answer(QMessageBox::Discard)});
    QVERIFY(rig->window()->close());
    QVERIFY(answerer.done());
    QTRY_VERIFY(preview.isNull());
    // It went back into the window and closed with it; never asked to close
    // on its own, whichever order the windows were asked in.
    QVERIFY(!liveView->isVisible());
    QVERIFY(!liveView->isWindow());
    // A count of zero means the live view was reparented and hidden, never closed by itself.
    QCOMPARE(liveViewCloses.count, 0);
}

void TestMainWindowPreview::previewStaysWhenTheListGoes()
{
    QVERIFY(rig->startCamera());
    QVERIFY(!takePhoto("0").isEmpty());
    QVERIFY(!takePhoto("0").isEmpty());
    rig->doubleClickEntry("PhotolistView", "phototab", 0);
    QPointer<PreviewWindow> preview = openPreviews().first();
    QVERIFY(preview);
    preview->findChild<QGraphicsView *>()->scene()->addRect(10, 10, 20, 20);

    // Deletes the main window and its lists while the preview is still open; the QPointer check
    // shows the preview survives.
    rig->destroyWindow();
    QVERIFY(preview);
    // Nothing left to page through; it closes as usual.
    QMetaObject::invokeMethod(preview, "nextPic");
    // The scene was drawn on, so this close also asks; Discard lets it go through.
    ModalAnswerer answerer({PreviewRig::answer(QMessageBox::Discard)});
    QVERIFY(preview->close());
    QTRY_VERIFY(preview.isNull());
}

void TestMainWindowPreview::newWindowsOpenOverTheMainWindow_data()
{
    QTest::addColumn<bool>("video");
    QTest::newRow("a photo's preview") << false;
    QTest::newRow("a video's player") << true;
}

// Centred over the main window, not over its menus and buttons at the
// screen's corner.
void TestMainWindowPreview::newWindowsOpenOverTheMainWindow()
{
    QFETCH(bool, video);
    QVERIFY(rig->open());
    // The picture is saved as entry.jpg in either case; for a video it is the picture beside
    // entry.avi with the same base name.
    const QString folder = video ? rig->videoDir() : rig->photoDir();
    QImage picture(320, 240, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QVERIFY(picture.save(folder + "/entry.jpg"));
    const QString path = folder + (video ? "/entry.avi" : "/entry.jpg");
    if (video)
        QVERIFY(recordVideo(path, 5));
    const QString listName = video ? "VideolistView" : "PhotolistView";
    rig->list(listName)->addFile(path);

    // A snapshot of the top-level widgets taken before the double-click, so that the window it
    // opens is the one that is new and visible.
    const QWidgetList before = QApplication::topLevelWidgets();
    rig->doubleClickEntry(listName, video ? "videotab" : "phototab", 0);
    QWidget *opened = nullptr;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!before.contains(window) && qobject_cast<QMainWindow *>(window) && window->isVisible())
            opened = window;
    }
    QVERIFY(opened);
    // A place of its own, which window managers keep.
    QVERIFY(opened->testAttribute(Qt::WA_Moved));
    // To within what the window frames make of it.
    const QPoint offset = opened->frameGeometry().center() - rig->window()->frameGeometry().center();
    // Allows up to 10 pixels on each axis and prints the offset when that fails.
    QVERIFY2(qAbs(offset.x()) <= 10 && qAbs(offset.y()) <= 10,
             qPrintable(QString("%1,%2").arg(offset.x()).arg(offset.y())));
    QVERIFY(opened->close());
}

QTEST_MAIN(TestMainWindowPreview)
#include "tst_mainwindowpreview.moc"
