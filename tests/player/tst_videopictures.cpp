#include "recordedvideo.h"
#include "videopictures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestVideoPictures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void firstPictures_data();
    void firstPictures();

private:
    QTemporaryDir folder;
};

void TestVideoPictures::initTestCase()
{
    QVERIFY(folder.isValid());
}

void TestVideoPictures::firstPictures_data()
{
    QTest::addColumn<QList<QByteArray>>("pictures");
    QTest::addColumn<int>("cutTo");   // bytes the file keeps; -1: all
    QTest::addColumn<bool>("readable");

    QList<QByteArray> camera;
    for (int n = 0; n < 40; ++n)
        camera.append(cameraPicture(n));
    const QByteArray costly = emptyScansJpeg(4100);
    QTest::newRow("camera pictures") << camera << -1 << true;
    QList<QByteArray> first = camera;
    first[0] = costly;
    QTest::newRow("a costly first picture") << first << -1 << false;
    // Fewer markers than the reader's limit: the scans over the blocks tell.
    QList<QByteArray> belowMarkerLimit = camera;
    belowMarkerLimit[0] = emptyScansJpeg(3990);
    QTest::newRow("a costly first picture of 3990 scans") << belowMarkerLimit << -1 << false;
    // Chunks of odd size are padded: the walk must step over the pad.
    QList<QByteArray> afterOdd = camera;
    afterOdd[0] = camera[0] + QByteArray(camera[0].size() % 2 ? 2 : 1, '\0');
    afterOdd[1] = costly;
    QTest::newRow("a costly picture after one of odd size") << afterOdd << -1 << false;
    QList<QByteArray> late = camera;
    late[VideoPictures::firstPictures] = costly;
    QTest::newRow("a costly picture after the first second") << late << -1 << true;
    QTest::newRow("pictures that are no JPEGs") << QList<QByteArray>({QByteArray(5000, 'x'), "BM"}) << -1 << true;
    // Left to the media player, which says what is wrong.
    QTest::newRow("cut inside a costly picture") << first << 3000 << true;
    QTest::newRow("cut inside the header") << camera << 100 << true;
}

void TestVideoPictures::firstPictures()
{
    QFETCH(QList<QByteArray>, pictures);
    QFETCH(int, cutTo);
    QFETCH(bool, readable);
    const QString path = folder.filePath(QStringLiteral("%1.avi").arg(QTest::currentDataTag()));
    QVERIFY(writeMotionJpegAvi(path, pictures, QSize(640, 480)));
    if (cutTo >= 0)
        QVERIFY(QFile::resize(path, cutTo));
    QCOMPARE(VideoPictures(path).readable(), readable);
}

QTEST_MAIN(TestVideoPictures)
#include "tst_videopictures.moc"
