/*
 * Tests the object that keeps a picture's magnification for a scale calibration. It reads the
 * magnification from the file's dots per metre, takes edits typed into a field or set from a menu,
 * and writes a changed value back into the file. Each row writes a JPEG at given dots per metre,
 * reads it into a PictureMagnification, and plays a list of named calls through run. It then
 * checks the value shown, whether a change is pending, and what the file holds after writeBack. A
 * second test makes a write back fail under a file size limit, then checks that the file stays as
 * it was and that the next write back reports success without touching it.
 */
#include "drawingstyle.h"
#include "dotspermetre.h"
#include "filesizelimit.h"
#include "magnification.h"
#include "picturemagnification.h"
#include "picturereader.h"
#include "scalecalibration.h"
#include "testfiles.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

class TestPictureMagnification : public QObject
{
    Q_OBJECT

private slots:
    void steps_data();
    void steps();
    void failedWriteBackIsTriedOnce();
};

namespace {

// The rows show this density as the magnification 50.006.
constexpr int atFifty = 189000;

// A photo as the capture side writes it, at its dots per metre.
QString photo(const QTemporaryDir &folder, int dotsPerMetre)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    const QString path = folder.filePath("a.jpg");
    // A failed save returns an empty path, which each caller checks before going on.
    return image.save(path, nullptr, 95) ? path : QString();
}

QString magnificationIn(const QString &path)
{
    // The file is read anew, so this reports what is on disk and not what the object holds; "None"
    // is the text the rows expect where there is no magnification.
    return magnificationText(magnificationFromDotsPerMetre(PictureReader(path).read().dotsPerMeterX()), "None");
}

// Each step a call, its argument after the colon.
void run(PictureMagnification *magnification, const QString &step)
{
    // The verb is the text before the first colon and the argument is all after it, so "type:" and
    // a bare "begin" both pass an empty argument.
    const QString verb = step.section(':', 0, 0);
    const QString argument = step.section(':', 1);
    if (verb == "begin")
        magnification->beginEdit();
    else if (verb == "type")    // a keystroke's text in the field
        magnification->take(argument, false);
    else if (verb == "shown")    // the field showing the picture as read
        magnification->take(argument, true);
    else if (verb == "drop")
        magnification->dropEdit();
    else if (verb == "finish")
        magnification->finishEdit(argument);
    else if (verb == "set")
        magnification->set(argument.toDouble());
    else
        QFAIL(qPrintable("no such step: " + step));
}

} // namespace

void TestPictureMagnification::steps_data()
{
    QTest::addColumn<int>("dotsPerMetre");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("shown");    // the calibration's, as the field shows it
    QTest::addColumn<bool>("changedHere");
    QTest::addColumn<QString>("written");    // the file's after writing back

    QTest::newRow("read, nothing changed") << atFifty << true << QStringList() << "50.006" << false << "50.006";
    // Taking the read value back as shown, with the flag set, is no change, so nothing is pending
    // and the file keeps its bytes.
    QTest::newRow("shown as read, at three decimals: no change")
        << atFifty << true << QStringList{"shown:50.006"} << "50.006" << false << "50.006";
    // Each keystroke starts its own edit, as "begin" comes before each "type"; only the text given
    // to finish decides the value, here 25.
    QTest::newRow("typed 25 and finished")
        << atFifty << true << QStringList{"begin", "type:2", "begin", "type:25", "finish:25"} << "25.000" << true
        << "25.000";
    QTest::newRow("typed the value shown, at three decimals") << atFifty << true
                                         << QStringList{"begin", "type:50.006", "finish:50.006"} << "50.006" << true
                                         << "50.006";
    // "2x" does not parse, so the magnification read from the file stays.
    QTest::newRow("typed on to a value that does not work: what held before")
        << atFifty << true << QStringList{"begin", "type:2", "begin", "type:2x", "finish:2x"} << "50.006" << false
        << "50.006";
    QTest::newRow("typed past the largest: what held before")
        << atFifty << true << QStringList{"begin", "type:9", "begin", "type:99999", "finish:99999"} << "50.006"
        << false << "50.006";
    QTest::newRow("typed below 1, which is no magnification: what held before")
        << atFifty << true << QStringList{"begin", "type:0.5", "finish:0.5"} << "50.006" << false << "50.006";
    // Finishing the second edit with an empty field keeps the 25 the first edit set, and it is
    // still a pending change.
    QTest::newRow("a second edit gives back the first's value")
        << atFifty << true
        << QStringList{"begin", "type:25", "finish:25", "begin", "type:", "finish:"} << "25.000" << true
        << "25.000";
    // After the edit is dropped, the 40 taken next holds, and the empty finish does not undo it.
    QTest::newRow("an edit given way to a calibration line")
        << atFifty << true << QStringList{"begin", "type:3", "drop", "type:40", "finish:"} << "40.000" << true
        << "40.000";
    QTest::newRow("set from the menu") << atFifty << true << QStringList{"set:2"} << "2.000" << true << "2.000";
    // A value below 1 from the menu removes the magnification, so both the calibration and the
    // file end at "None".
    QTest::newRow("reset from the menu") << atFifty << true << QStringList{"set:0.99"} << "None" << true << "None";
    // 1890 dots per metre reads as no magnification, and setting 10 gives the photo one.
    QTest::newRow("a photo without magnification set to 10")
        << 1890 << true << QStringList{"set:10"} << "10.000" << true << "10.000";
    // With readable false, typed edits are ignored and nothing is pending.
    QTest::newRow("an unreadable picture takes nothing typed")
        << atFifty << false << QStringList{"begin", "type:25", "finish:25"} << "50.006" << false << "50.006";
}

void TestPictureMagnification::steps()
{
    QFETCH(int, dotsPerMetre);
    QFETCH(bool, readable);
    QFETCH(QStringList, steps);
    QFETCH(QString, shown);
    QFETCH(bool, changedHere);
    QFETCH(QString, written);
    QTemporaryDir folder;
    const QString path = photo(folder, dotsPerMetre);
    QVERIFY(!path.isEmpty());
    // The file's bytes before any step, kept so rows with no change can prove the file was left
    // alone.
    const QByteArray before = readFile(path);

    DrawingStyle style;
    ScaleCalibration calibration(&style);
    PictureMagnification magnification(&calibration);
    // The flag passed as readable decides whether edits are taken at all, as the last row shows.
    magnification.read(path, dotsPerMetre, readable, 96, 64, 48);
    for (const QString &step : qAsConst(steps))
        run(&magnification, step);
    QCOMPARE(magnificationText(magnification.magnification(), "None"), shown);
    QCOMPARE(magnification.isChangedHere(), changedHere);
    // Write back reports success in every row, also where there was nothing to write.
    QVERIFY(magnification.writeBack());
    // With nothing changed here the file is not rewritten at all, not even with equal content.
    if (!changedHere)
        QCOMPARE(readFile(path), before);
    QCOMPARE(magnificationIn(path), written);
    // A write back clears the pending change, so a second one would have nothing to do.
    QVERIFY(!magnification.isChangedHere());
}

// As on a full disk: the file as it was, and the next close goes on.
void TestPictureMagnification::failedWriteBackIsTriedOnce()
{
    QTemporaryDir folder;
    const QString path = photo(folder, atFifty);
    const QByteArray before = readFile(path);
    DrawingStyle style;
    ScaleCalibration calibration(&style);
    PictureMagnification magnification(&calibration);
    magnification.read(path, atFifty, true, 96, 64, 48);
    magnification.set(25);
    {
        // Half the file's size is below what a rewrite needs, so the write back must fail. The
        // block ends the limit's lifetime before the next write back.
        const FileSizeLimit full(rlim_t(before.size() / 2));
        QVERIFY(!magnification.writeBack());
    }
    QCOMPARE(readFile(path), before);
    // The failed write is not tried again: the second call reports success and the bytes stay as
    // they were, while the object still holds 25.
    QVERIFY(magnification.writeBack());
    QCOMPARE(readFile(path), before);
    QCOMPARE(magnificationText(magnification.magnification(), "None"), QString("25.000"));
}

QTEST_MAIN(TestPictureMagnification)
#include "tst_picturemagnification.moc"
