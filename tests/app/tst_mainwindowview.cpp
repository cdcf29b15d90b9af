/*
 * Tests the main window's own widgets through a MainWindowRig that each test opens fresh in init.
 * The tests cover the magnification field, the full-screen live view, the cross-hair setting,
 * hover previews from the photo list, the recording blink, imported snapshots, and how live frames
 * are scaled. Several window slots are invoked by name through QMetaObject::invokeMethod, so the
 * tests drive them without a real capture. GlobalSettings is a shared instance, so tests that
 * depend on the stored magnification set it first.
 */
#include "allocationwatch.h"
#include "damagedpictures.h"
#include "framelabel.h"
#include "globalsettings.h"
#include "magnification.h"
#include "mainwindow.h"
#include "mainwindowrig.h"
#include "modalanswerer.h"
#include "photoview.h"
#include "testfiles.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTimer>
#include <QWindow>
#include <QtTest>

class TestMainWindowView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void typedMagnification_data();
    void typedMagnification();
    void pressedField_data();
    void pressedField();
    void magnificationFromElsewhere_data();
    void magnificationFromElsewhere();
    void fullScreenByAction();
    void fullScreenByDoubleClick();
    void escapeInsideWindowDoesNothing();
    void closingFullScreenActsAsEscape_data();
    void closingFullScreenActsAsEscape();
    void crossHairChoiceIsStored();
    void hoverPreview();
    void hoverOverMissingFile();
    void hoverOverARefusedPicture_data();
    void hoverOverARefusedPicture();
    void videoListHoverShowsNothing();
    void recordingBlink();
    void emptyEndReportListsNothing();
    void importedSnapshot_data();
    void importedSnapshot();
    void liveViewAtTheLabelsSize();

private:
    void leaveField();

    std::unique_ptr<MainWindowRig> rig;
};

void TestMainWindowView::init()
{
    rig = std::make_unique<MainWindowRig>();
    QVERIFY(rig->open());
}

void TestMainWindowView::cleanup()
{
    rig.reset();
}

// The field has to hold the focus before focus moves to the list, so that leaving it ends the
// edit; QTRY waits because focus changes pass through the window system.
void TestMainWindowView::leaveField()
{
    rig->field()->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(rig->field()->hasFocus());
    rig->list("PhotolistView")->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(!rig->field()->hasFocus());
}

void TestMainWindowView::typedMagnification_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("returned");    // ended with Return, not by leaving the field
    QTest::addColumn<QString>("shown");
    QTest::addColumn<float>("stored");
    QTest::addColumn<int>("announced");

    // Each row runs twice, once ended with Return and once by leaving the field, so both ways must
    // give the same result.
    struct Row
    {
        const char *name;
        QString typed;
        QString shown;
        float stored;
        int announced;
    };
    // Rejected input shows "None", keeps the stored value at the 7 preset by the test, and
    // announces nothing. For example, "1733.75" is stored and shown as "1733.750", while "1733.76"
    // is refused. An empty field stays empty and does not turn into "None".
    const Row rows[] = {
        {"2", "2", "2.000", 2.0f, 1},
        {"1", "1", "1.000", 1.0f, 1},
        {"blanks around 12.5", " 12.5 ", "12.500", 12.5f, 1},
        {"0.99", "0.99", "None", 7.0f, 0},
        {"abc", "abc", "None", 7.0f, 0},
        {"decimal comma", "1,5", "None", 7.0f, 0},
        {"empty stays empty", "", "", 7.0f, 0},
        // Beyond what a photo can carry: as a text that does not convert.
        {"1e9", "1e9", "None", 7.0f, 0},
        {"inf", "inf", "None", 7.0f, 0},
        {"nan", "nan", "None", 7.0f, 0},
        {"2000", "2000", "None", 7.0f, 0},
        {"beyond the largest", "1733.76", "None", 7.0f, 0},
        {"largest", "1733.75", "1733.750", 1733.75f, 1},
    };
    for (const Row &row : rows) {
        for (const bool returned : {false, true}) {
            QTest::addRow("%s, %s", row.name, returned ? "Return" : "left")
                << row.typed << returned << row.shown << row.stored << row.announced;
        }
    }
}

// Return ends the edit as leaving the field does, and the field keeps the focus.
void TestMainWindowView::typedMagnification()
{
    QFETCH(QString, typed);
    QFETCH(bool, returned);
    QFETCH(QString, shown);
    QFETCH(float, stored);
    QFETCH(int, announced);

    GlobalSettings *settings = GlobalSettings::instance();
    // The preset 7 lets a rejected entry be told apart from one that was stored.
    settings->systemMagnification = 7;
    QSignalSpy changes(settings, &GlobalSettings::MagnificationChanged);
    QLineEdit *field = rig->field();
    if (returned) {
        // keyClicks appends to the text, so the field is cleared before typing.
        field->clear();
        field->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClicks(field, typed);
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(field->hasFocus());
    } else {
        // setText alone does not end the edit; leaving the field does.
        field->setText(typed);
        leaveField();
    }
    QCOMPARE(field->text(), shown);
    QCOMPARE(settings->systemMagnification, stored);
    QCOMPARE(changes.count(), announced);
}

void TestMainWindowView::pressedField_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<float>("stored");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("after");

    const QString hint = "To do measurement, please execute\ncalibration firstly, or confirm\n"
                         "that the current display magnification is suitable\nfor pictures to be taken!";
    const QString noHistory = "No history magnification detected,\nplease execute calibration firstly!";
    // Pressing a field that shows "None" puts up the hint. With a stored 50 the field then shows
    // "50.000"; with nothing stored a second box follows and the field is left empty.
    QTest::newRow("None with a stored 50") << "None" << 50.0f << QStringList{hint} << "50.000";
    QTest::newRow("None without a stored value") << "None" << 0.0f << QStringList{hint, noHistory} << "";
    QTest::newRow("a number: no hint") << "3.000" << 0.0f << QStringList() << "3.000";
}

void TestMainWindowView::pressedField()
{
    QFETCH(QString, before);
    QFETCH(float, stored);
    QFETCH(QStringList, boxes);
    QFETCH(QString, after);

    GlobalSettings::instance()->systemMagnification = stored;
    rig->field()->setText(before);
    QStringList texts;
    QStringList titles;
    // Accepts every message box and records its text and title, so the exact sequence of boxes can
    // be compared.
    const ModalAnswerer answerer({ModalAnswerer::acceptEveryMessageBox(&texts, &titles)});
    QTest::mouseClick(rig->field(), Qt::LeftButton);
    QCOMPARE(texts, boxes);
    for (const QString &title : titles)
        QCOMPARE(title, QString("Magnification"));
    QCOMPARE(rig->field()->text(), after);
    // Pressing the field only shows a value; the stored setting must not change.
    QCOMPARE(GlobalSettings::instance()->systemMagnification, stored);
}

void TestMainWindowView::magnificationFromElsewhere_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("calibrated") << 12.5f << "12.500";
    // A value below 1 shows as "None", the same as a rejected typed value.
    QTest::newRow("reset below 1") << 0.5f << "None";
}

void TestMainWindowView::magnificationFromElsewhere()
{
    QFETCH(float, value);
    QFETCH(QString, shown);
    GlobalSettings *settings = GlobalSettings::instance();
    rig->field()->setText("3.000");
    settings->setSystemMagnification(value);
    QCOMPARE(rig->field()->text(), shown);
}

void TestMainWindowView::fullScreenByAction()
{
    QAction *action = rig->action("actionFullscreen_mode");
    // The geometry inside the window, taken before going full screen, must come back exactly when
    // full screen is left.
    const QRect inWindow = rig->frame()->geometry();
    action->trigger();
    QTRY_VERIFY(rig->frame()->isFullScreen());
    // In full screen the label is a top-level window of its own.
    QVERIFY(rig->frame()->isWindow());

    action->trigger();
    QTRY_VERIFY(!rig->frame()->isFullScreen());
    QVERIFY(!rig->frame()->isWindow());
    QTRY_COMPARE(rig->frame()->geometry(), inWindow);
}

void TestMainWindowView::fullScreenByDoubleClick()
{
    QAction *action = rig->action("actionFullscreen_mode");
    QTest::mouseDClick(rig->frame(), Qt::LeftButton);
    // The action is checked at once, while the change of window state is waited for.
    QVERIFY(action->isChecked());
    QTRY_VERIFY(rig->frame()->isFullScreen());

    QTest::mouseDClick(rig->frame(), Qt::LeftButton);
    QVERIFY(!action->isChecked());
    QTRY_VERIFY(!rig->frame()->isFullScreen());

    action->trigger();
    QTRY_VERIFY(rig->frame()->isFullScreen());
    // Escape in full screen leaves it and unchecks the action.
    QTest::keyClick(rig->frame(), Qt::Key_Escape);
    QVERIFY(!action->isChecked());
    QTRY_VERIFY(!rig->frame()->isFullScreen());
}

void TestMainWindowView::escapeInsideWindowDoesNothing()
{
    QAction *action = rig->action("actionFullscreen_mode");
    // Escape matters only in full screen; inside the main window it changes nothing.
    QTest::keyClick(rig->frame(), Qt::Key_Escape);
    QVERIFY(!action->isChecked());
    QVERIFY(!rig->frame()->isWindow());
}

void TestMainWindowView::closingFullScreenActsAsEscape_data()
{
    QTest::addColumn<bool>("byWindowSystem");
    QTest::newRow("Alt+F4 or the title bar's button") << true;
    QTest::newRow("close()") << false;
}

void TestMainWindowView::closingFullScreenActsAsEscape()
{
    QFETCH(bool, byWindowSystem);
    QAction *action = rig->action("actionFullscreen_mode");
    FrameLabel *frame = rig->frame();
    const QRect inWindow = frame->geometry();
    action->trigger();
    QTRY_VERIFY(frame->isFullScreen());

    if (byWindowSystem)
        QVERIFY(!frame->windowHandle()->close());
    else
        QVERIFY(!frame->close());
    QVERIFY(!action->isChecked());
    QTRY_VERIFY(!frame->isWindow());
    // The label stays visible, back in the main window, rather than being hidden by the refused
    // close.
    QVERIFY(frame->isVisible());
    QTRY_COMPARE(frame->geometry(), inWindow);
}

void TestMainWindowView::crossHairChoiceIsStored()
{
    GlobalSettings *settings = GlobalSettings::instance();
    // Turning the cross-hair off also unchecks the display action, keeping the two in step.
    rig->action("actionOff_2")->trigger();
    QVERIFY(!settings->showCrossing);
    QVERIFY(!rig->frame()->isCrossVisible());
    QVERIFY(!rig->action("actionDisplay_crossing")->isChecked());

    rig->action("actionDisplay_crossing")->trigger();
    QVERIFY(settings->showCrossing);
    QVERIFY(rig->frame()->isCrossVisible());
}

void TestMainWindowView::hoverPreview()
{
    const QString path = rig->photoDir() + "/hover.jpg";
    // An unusual size such as 321 by 123 makes the status text unmistakably the photo's.
    QImage picture(321, 123, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(path));

    PhotoView *list = rig->list("PhotolistView");
    emit list->mouseInItem(path);
    auto *preview = rig->frame()->findChild<QLabel *>("hoverLabel");
    QVERIFY(preview);
    QVERIFY(preview->isVisible());
    // The hover label covers the whole live-view frame.
    QCOMPARE(preview->geometry(), QRect(QPoint(0, 0), rig->frame()->size()));
    QCOMPARE(preview->pixmap(Qt::ReturnByValue).size(), QSize(321, 123));
    QCOMPARE(rig->statusText(), QString("321*123"));

    // Frames arriving meanwhile leave the photo's size in the status bar.
    QMetaObject::invokeMethod(rig->window(), "videoSizeChanged", Q_ARG(int, 640), Q_ARG(int, 480));
    // While a photo is hovered, frame size reports leave the status bar alone.
    QCOMPARE(rig->statusText(), QString("321*123"));

    emit list->mouseOutItem();
    // Leaving the item both hides the label and drops its pixmap.
    QVERIFY(!preview->isVisible());
    QVERIFY(preview->pixmap(Qt::ReturnByValue).isNull());
    // Without a camera there is no size to go back to.
    QCOMPARE(rig->statusText(), QString("321*123"));

    // The same photo again is shown again.
    emit list->mouseInItem(path);
    QVERIFY(preview->isVisible());
    QCOMPARE(preview->pixmap(Qt::ReturnByValue).size(), QSize(321, 123));
    QCOMPARE(rig->statusText(), QString("321*123"));
    emit list->mouseOutItem();
    QMetaObject::invokeMethod(rig->window(), "videoSizeChanged", Q_ARG(int, 640), Q_ARG(int, 480));
    // Once the hover has ended, the next frame size report shows again.
    QCOMPARE(rig->statusText(), QString("640*480"));
}

void TestMainWindowView::hoverOverMissingFile()
{
    PhotoView *list = rig->list("PhotolistView");
    emit list->mouseInItem(rig->photoDir() + "/gone.jpg");
    auto *preview = rig->window()->findChild<QLabel *>("hoverLabel");
    // The label may never have been created, and either outcome passes.
    QVERIFY(!preview || !preview->isVisible());
}

void TestMainWindowView::hoverOverARefusedPicture_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("a gif under a photo's name") << damaged::gif();
    // Decoding 10000 by 10000 at 4 bytes a pixel would need about 400,000,000 bytes, far above the
    // 16 MiB limit checked below.
    QTest::newRow("a jpeg declaring 10000 x 10000") << damaged::jpegDeclaring(QSize(10000, 10000));
}

// Read as every outside picture is: what the reader refuses shows as a
// picture that cannot be decoded, and costs no more.
void TestMainWindowView::hoverOverARefusedPicture()
{
    QFETCH(QByteArray, content);
    const QString path = rig->photoDir() + "/hover.jpg";
    writeFile(path, content);

    // Records allocations from here until stop(), so only the hover's reading is measured.
    AllocationWatch allocations;
    emit rig->list("PhotolistView")->mouseInItem(path);
    allocations.stop();

    auto *preview = rig->frame()->findChild<QLabel *>("hoverLabel");
    QVERIFY(preview);
    QVERIFY(preview->isVisible());
    QVERIFY(preview->pixmap(Qt::ReturnByValue).isNull());
    // A picture that was refused counts as a null image, so its size reads "0*0".
    QCOMPARE(rig->statusText(), QString("0*0"));
    QVERIFY2(allocations.largest() < 16 * 1024 * 1024, qPrintable(QString::number(allocations.largest())));
}

void TestMainWindowView::videoListHoverShowsNothing()
{
    const QString path = rig->videoDir() + "/clip.jpg";
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::green);
    QVERIFY(picture.save(path));
    PhotoView *list = rig->list("VideolistView");
    emit list->mouseInItem(path);
    // Hovering over the video list creates no hover label at all and leaves the status bar empty.
    QVERIFY(!rig->frame()->findChild<QLabel *>("hoverLabel"));
    QCOMPARE(rig->statusText(), QString());
}

void TestMainWindowView::recordingBlink()
{
    QAction *video = rig->action("actionVideo");
    QTimer *blink = rig->timer("iconTimer");
    // Two start reports in a row must leave a single blink at 500 ms.
    QMetaObject::invokeMethod(rig->window(), "VideoCaptureStatus", Q_ARG(QString, "a.avi"), Q_ARG(int, 1));
    QMetaObject::invokeMethod(rig->window(), "VideoCaptureStatus", Q_ARG(QString, "a.avi"), Q_ARG(int, 1));
    QVERIFY(blink->isActive());
    QCOMPARE(blink->interval(), 500);

    // Created after the two reports, so it hears each tick after both blinks.
    QSignalSpy ticks(blink, &QTimer::timeout);
    QSignalSpy iconChanges(video, &QAction::changed);
    // wait() returns on the first tick; because this spy was connected after the window's
    // handlers, the icon changes made on that tick are already counted.
    QVERIFY(ticks.wait(3000));
    QCOMPARE(iconChanges.count(), 2);

    // An end report with an empty name stops the blink and restores the plain camera icon.
    QMetaObject::invokeMethod(rig->window(), "VideoCaptureStatus", Q_ARG(QString, ""), Q_ARG(int, 0));
    QVERIFY(!blink->isActive());
    QCOMPARE(video->icon().pixmap(32).toImage(), QIcon(":/new/res/32/video-camera.png").pixmap(32).toImage());
    iconChanges.clear();
    QSignalSpy laterTicks(blink, &QTimer::timeout);
    // Restarting the timer by hand after recording has ended must not change the icon, so the
    // blink acts only while recording.
    blink->start(50);
    QTRY_VERIFY_WITH_TIMEOUT(laterTicks.count() >= 2, 10000);
    QCOMPARE(iconChanges.count(), 0);
}

void TestMainWindowView::emptyEndReportListsNothing()
{
    PhotoView *list = rig->list("VideolistView");
    const int rows = list->model()->rowCount();
    QMetaObject::invokeMethod(rig->window(), "VideoCaptureStatus", Q_ARG(QString, "x.avi"), Q_ARG(int, 1));
    // An end report without a file name adds no row to the video list.
    QMetaObject::invokeMethod(rig->window(), "VideoCaptureStatus", Q_ARG(QString, ""), Q_ARG(int, 0));
    QCOMPARE(list->model()->rowCount(), rows);
}

void TestMainWindowView::importedSnapshot_data()
{
    QTest::addColumn<QString>("magnification");
    QTest::addColumn<bool>("dateTime");
    QTest::addColumn<double>("factor");
    QTest::newRow("None, no stamp") << "None" << false << 0.5;
    QTest::newRow("2.5 with stamp") << "2.5" << true << 2.5;
}

void TestMainWindowView::importedSnapshot()
{
    QFETCH(QString, magnification);
    QFETCH(bool, dateTime);
    QFETCH(double, factor);

    QTemporaryDir elsewhere;
    // The bmp's base name carries over to the jpeg in the photo folder.
    const QString bmp = elsewhere.filePath("260101120000123.bmp");
    QImage grey(200, 100, QImage::Format_RGB32);
    grey.fill(QColor(128, 128, 128));
    QVERIFY(grey.save(bmp));
    rig->action(dateTime ? "actionON" : "actionOff")->trigger();
    rig->field()->setText(magnification);

    PhotoView *list = rig->list("PhotolistView");
    const int rows = list->model()->rowCount();
    QMetaObject::invokeMethod(rig->window(), "ImportSnapBmp", Q_ARG(QString, bmp));

    const QString jpeg = rig->photoDir() + "/260101120000123.jpg";
    QVERIFY(QFile::exists(jpeg));
    // The import moves the snapshot: the bmp is gone once the jpeg exists.
    QVERIFY(!QFile::exists(bmp));
    QCOMPARE(list->model()->rowCount(), rows + 1);
    const QImage saved(jpeg);
    // The dots per metre are rounded to an integer before being converted to dots per inch at
    // 0.0254 metres an inch. For a value of 3780 with factor 2.5 that gives 9450, which becomes
    // 240 dpi; a field showing "None" uses the factor 0.5.
    const int expectedDpi = qRound(int(standardDotsPerMetre * factor + 0.5) * 0.0254);
    QCOMPARE(qRound(saved.dotsPerMeterX() * 0.0254), expectedDpi);

    int red = 0;
    // Counts strongly red pixels in the top 45 rows, where the date-time stamp is expected. The
    // grey of 128 never passes the test, so more than 50 such pixels means a stamp was drawn.
    for (int y = 0; y < 45; ++y)
        for (int x = 0; x < 200; ++x) {
            const QColor c = saved.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 80)
                ++red;
        }
    QCOMPARE(red > 50, dateTime);
}

// Each frame is scaled once, to the label, in the window and full screen;
// the status bar and the photos have the frame at its own size.
void TestMainWindowView::liveViewAtTheLabelsSize()
{
    CameraScript script;
    script.defaultSize = QSize(1280, 1024);
    QVERIFY(rig->startCamera(script));
    FrameLabel *label = rig->frame();
    const auto atLabelSize = [label] {
        // The pixmap is compared in device pixels, so the label's size is scaled by its pixel
        // ratio.
        return label->pixmap(Qt::ReturnByValue).size() == label->size() * label->devicePixelRatioF();
    };
    QTRY_VERIFY(atLabelSize());
    // The label scales only what it shows; the frame it keeps stays at the camera's 1280 by 1024.
    QCOMPARE(label->liveFrame().size(), QSize(1280, 1024));
    QVERIFY(frameNumber(label->liveFrame()) >= 0);
    QCOMPARE(rig->statusText(), QString("1280*1024"));

    QAction *fullScreen = rig->action("actionFullscreen_mode");
    const QSize inWindow = label->size();
    fullScreen->trigger();
    QTRY_VERIFY(label->isFullScreen());
    // The label must have both changed size and been repainted at the new size.
    QTRY_VERIFY(label->size() != inWindow && atLabelSize());
    fullScreen->trigger();
    QTRY_VERIFY(!label->isFullScreen());
    QTRY_VERIFY(label->size() == inWindow && atLabelSize());

    const QDir photos(rig->photoDir());
    const QStringList before = photos.entryList({"*.jpg"});
    // The photo is written synchronously, so the new file can be listed right after the trigger.
    rig->action("actionPhoto")->trigger();
    const QStringList after = photos.entryList({"*.jpg"});
    QCOMPARE(after.size(), before.size() + 1);
    for (const QString &name : after) {
        if (before.contains(name))
            continue;
        const QImage photo(photos.filePath(name));
        // Photos are saved at the frame's own size, not at the label's scaled size.
        QCOMPARE(photo.size(), QSize(1280, 1024));
        QVERIFY(frameNumber(photo) >= 0);
    }
}

QTEST_MAIN(TestMainWindowView)
#include "tst_mainwindowview.moc"
