/*
 * Tests LatestFrame, a single-slot mailbox for QImages: post stores a frame and arranges its
 * delivery through the owner's event loop, a newer post replaces a frame not yet delivered, and
 * clear drops it. frameArrived is emitted at most once per turn of the event loop, with whatever
 * frame is newest, and isWaiting tells whether one is pending. Each frame carries its number as
 * the colour of a one-pixel image.
 */
#include "latestframe.h"

#include <QThread>
#include <QtTest>

namespace {

// A frame told apart by its one pixel.
QImage numbered(int number)
{
    QImage image(1, 1, QImage::Format_RGB32);
    // The number is taken as an RGB value: 3 becomes blue 3, with red and green 0.
    image.fill(QColor::fromRgb(QRgb(number)));
    return image;
}

int numberOf(const QImage &image)
{
    // A Format_RGB32 pixel reads back with alpha 255, so the mask keeps only the colour bits.
    return int(image.pixel(0, 0) & 0xffffff);
}

} // namespace

class TestLatestFrame : public QObject
{
    Q_OBJECT

private slots:
    void deliversTheNewest_data();
    void deliversTheNewest();
    void deliversInItsOwnThread();
};

void TestLatestFrame::deliversTheNewest_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QVector<int>>("delivered");

    // Digits are frames posted, "c" a clear, "." a turn of the event loop.
    QTest::newRow("one frame") << "1." << QVector<int>{1};
    QTest::newRow("a newer frame replaces one not delivered") << "123." << QVector<int>{3};
    QTest::newRow("each turn its own frame") << "1.2.3." << QVector<int>{1, 2, 3};
    QTest::newRow("cleared before delivery") << "12c." << QVector<int>();
    QTest::newRow("posted again after a clear") << "1c2." << QVector<int>{2};
    QTest::newRow("a clear after delivery drops nothing") << "1.c." << QVector<int>{1};
    QTest::newRow("nothing posted") << "." << QVector<int>();
}

void TestLatestFrame::deliversTheNewest()
{
    QFETCH(QString, script);
    QFETCH(QVector<int>, delivered);
    LatestFrame latest;
    QVector<int> arrived;
    connect(&latest, &LatestFrame::frameArrived, this,
            [&arrived](const QImage &frame) { arrived.append(numberOf(frame)); });
    for (const QChar step : script) {
        if (step == 'c') {
            latest.clear();
            QVERIFY(!latest.isWaiting());
        } else if (step == '.') {
            // Delivery goes through a posted event, so sending posted events here is one turn of
            // the loop.
            QCoreApplication::sendPostedEvents();
            QVERIFY(!latest.isWaiting());
        } else {
            latest.post(numbered(step.digitValue()));
            QVERIFY(latest.isWaiting());
        }
    }
    QCOMPARE(arrived, delivered);
}

// Posted from another thread, the frame arrives in the object's, and no
// sooner than its event loop runs.
void TestLatestFrame::deliversInItsOwnThread()
{
    LatestFrame latest;
    QVector<int> arrived;
    QThread *arrivedIn = nullptr;
    connect(&latest, &LatestFrame::frameArrived, this, [&](const QImage &frame) {
        arrived.append(numberOf(frame));
        arrivedIn = QThread::currentThread();
    });
    std::unique_ptr<QThread> poster(QThread::create([&latest] {
        for (int n = 1; n <= 5; ++n)
            latest.post(numbered(n));
    }));
    poster->start();
    QVERIFY(poster->wait(60000));
    // The poster has finished, but this thread has not run its event loop yet, so nothing can have
    // arrived.
    QVERIFY(arrived.isEmpty());
    QVERIFY(latest.isWaiting());
    // QTRY runs the event loop; only frame 5 arrives, since each post replaced the one before.
    QTRY_COMPARE_WITH_TIMEOUT(arrived, QVector<int>{5}, 10000);
    QCOMPARE(arrivedIn, QThread::currentThread());
    QVERIFY(!latest.isWaiting());
}

QTEST_GUILESS_MAIN(TestLatestFrame)
#include "tst_latestframe.moc"
