#include "enginetypes.h"
#include "frameconversion.h"

#include <QtTest>
#include <opencv2/imgproc.hpp>

class TestFrameConversion : public QObject
{
    Q_OBJECT

private slots:
    void imageOutlivesItsSource_data();
    void imageOutlivesItsSource();
    void imageCopiesShareOneBufferFreedOnce();
    void pixmapSwapsRedAndBlue_data();
    void pixmapSwapsRedAndBlue();
    void recordsStartEmpty();
};

void TestFrameConversion::imageOutlivesItsSource_data()
{
    QTest::addColumn<bool>("release");
    QTest::newRow("source drawn on") << false;
    QTest::newRow("source released") << true;
}

void TestFrameConversion::imageOutlivesItsSource()
{
    QFETCH(bool, release);
    cv::Mat frame(6, 5, CV_8UC3, cv::Scalar(10, 20, 30));
    frame.at<cv::Vec3b>(5, 4) = cv::Vec3b(1, 2, 3);
    const QImage image = imageFromMat(frame);
    if (release)
        frame.release();
    else
        frame.setTo(cv::Scalar(200, 200, 200));

    QCOMPARE(image.format(), QImage::Format_RGB888);
    QCOMPARE(image.size(), QSize(5, 6));
    QCOMPARE(qRed(image.pixel(0, 0)), 30);
    QCOMPARE(qGreen(image.pixel(0, 0)), 20);
    QCOMPARE(qBlue(image.pixel(0, 0)), 10);
    QCOMPARE(image.pixel(4, 5), qRgb(3, 2, 1));
}

void TestFrameConversion::imageCopiesShareOneBufferFreedOnce()
{
    const cv::Mat frame(4, 4, CV_8UC3, cv::Scalar(1, 2, 3));
    const uchar *pixels = nullptr;
    {
        QImage copy;
        {
            const QImage image = imageFromMat(frame);
            pixels = image.constBits();
            copy = image;
        }
        QCOMPARE(copy.constBits(), pixels);
        QCOMPARE(qRed(copy.pixel(3, 3)), 3);
        // Dropped in another thread, as the live view does.
        std::unique_ptr<QThread> other(QThread::create([image = std::move(copy)]() mutable {
            image = QImage();
        }));
        other->start();
        QVERIFY(other->wait(10000));
    }
    releaseMatBuffer(nullptr);
}

void TestFrameConversion::pixmapSwapsRedAndBlue_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("colour") << CV_8UC3;
    QTest::newRow("grey") << CV_8UC1;
}

void TestFrameConversion::pixmapSwapsRedAndBlue()
{
    QFETCH(int, type);
    // An odd width gives a row stride the image does not share.
    cv::Mat frame(3, 7, type, cv::Scalar(10, 20, 30));
    const QImage image = pixmapFromMat(frame).toImage();
    QCOMPARE(image.size(), QSize(7, 3));
    if (type == CV_8UC3)
        QCOMPARE(image.pixel(6, 2), qRgb(30, 20, 10));
    else
        QCOMPARE(image.pixel(6, 2), qRgb(10, 10, 10));
}

void TestFrameConversion::recordsStartEmpty()
{
    const ProcessingFlags flags;
    QVERIFY(!flags.dateTimeOn);
    QCOMPARE(sizeof(ProcessingFlags), size_t(8));
    QCOMPARE(reinterpret_cast<const bool *>(&flags) + 6, &flags.dateTimeOn);
    const TaskData task;
    QVERIFY(task.rect.isNull());
    QVERIFY(task.text1.isEmpty() && task.text2.isEmpty());
}

QTEST_MAIN(TestFrameConversion)
#include "tst_frameconversion.moc"
