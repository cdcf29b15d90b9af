/*
 * Checks two free functions against tables of inputs and expected strings. positionText formats a
 * position and a length given in seconds, and trackText picks the caption for a file from its
 * artist and title.
 */
#include "playertexts.h"

#include <QtTest>

class TestPlayerTexts : public QObject
{
    Q_OBJECT

private slots:
    void position_data();
    void position();
    void track_data();
    void track();
};

void TestPlayerTexts::position_data()
{
    // Both values are whole seconds, and a length of zero means the length is unknown.
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<QString>("text");

    QTest::newRow("minutes") << qint64(65) << qint64(200) << "01:05 / 03:20";
    // When nothing is known the text is empty, yet a known position with an unknown length still
    // prints, with 00:00 as the length.
    QTest::newRow("nothing known") << qint64(0) << qint64(0) << "";
    QTest::newRow("start of a known length") << qint64(0) << qint64(200) << "00:00 / 03:20";
    QTest::newRow("length unknown") << qint64(7) << qint64(0) << "00:07 / 00:00";
    QTest::newRow("just under an hour") << qint64(3599) << qint64(3599) << "59:59 / 59:59";
    // An hour as minutes would read 00:00.
    QTest::newRow("exactly an hour") << qint64(5) << qint64(3600) << "00:00:05 / 01:00:00";
    QTest::newRow("over an hour") << qint64(5) << qint64(3601) << "00:00:05 / 01:00:01";
    // The hour format can come from the position alone: 3605 seconds reads 01:00:05 even when the
    // length is zero.
    QTest::newRow("past an hour of unknown length") << qint64(3605) << qint64(0)
                                                    << "01:00:05 / 00:00:00";
    // Hours do not wrap at a day and may take three digits: 90061 seconds is 25 h 1 min 1 s, and
    // 360000 is 100 hours.
    QTest::newRow("a day and more") << qint64(90061) << qint64(360000) << "25:01:01 / 100:00:00";
}

void TestPlayerTexts::position()
{
    QFETCH(qint64, seconds);
    QFETCH(qint64, duration);
    QFETCH(QString, text);

    QCOMPARE(positionText(seconds, duration), text);
}

void TestPlayerTexts::track_data()
{
    QTest::addColumn<QString>("artist");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    // Without a title the path is the text, whether or not an artist is known.
    QTest::newRow("no metadata") << QString() << QString() << "/videos/a.avi";
    QTest::newRow("artist without a title") << "Lab 3" << QString() << "/videos/a.avi";
    QTest::newRow("title") << QString() << "Diatoms" << "Diatoms";
    QTest::newRow("artist and title") << "Lab 3" << "Diatoms" << "Lab 3 - Diatoms";
    // Texts that look like QString::arg markers come out as given and are not substituted into one
    // another.
    QTest::newRow("markers in the texts") << "%2" << "%1" << "%2 - %1";
}

void TestPlayerTexts::track()
{
    QFETCH(QString, artist);
    QFETCH(QString, title);
    QFETCH(QString, text);

    QCOMPARE(trackText("/videos/a.avi", artist, title), text);
}

// No application object is created, since only string functions are tested.
QTEST_APPLESS_MAIN(TestPlayerTexts)
#include "tst_playertexts.moc"
