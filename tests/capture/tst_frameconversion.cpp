/*
 * Checks the helpers that turn OpenCV frames into Qt images and 8-bit BGR frames, and the starting
 * state of the engine's records. Each test builds a small cv::Mat of known samples, converts it,
 * and reads pixels back at the first and last positions, so a wrong channel order, stride or row
 * end shows. The data functions feed frame types through QFETCH, with a zero pixel or a false flag
 * marking the types that must give a null or empty result.
 */
#include "enginetypes.h"
#include "frameconversion.h"

#include <QtTest>
#include <opencv2/imgproc.hpp>

// Lets the data table and QFETCH carry cv::Vec3b expected pixels in bgrFrame_data.
Q_DECLARE_METATYPE(cv::Vec3b)

class TestFrameConversion : public QObject
{
    Q_OBJECT

private slots:
    void imageOutlivesItsSource_data();
    void imageOutlivesItsSource();
    void imageCopiesShareOneBufferFreedOnce();
    void pixmapSwapsRedAndBlue_data();
    void pixmapSwapsRedAndBlue();
    void bgrFrame_data();
    void bgrFrame();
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
    // OpenCV's Scalar is in blue, green, red order here, so every pixel must read back as red 30,
    // green 20, blue 10.
    cv::Mat frame(6, 5, CV_8UC3, cv::Scalar(10, 20, 30));
    // The last pixel differs, at row 5, column 4, which QImage addresses as x 4, y 5: BGR 1, 2, 3
    // must come back as qRgb(3, 2, 1).
    frame.at<cv::Vec3b>(5, 4) = cv::Vec3b(1, 2, 3);
    const QImage image = imageFromMat(frame);
    // Whether the source is freed or overwritten, it must not show through: the image has to hold
    // the converted pixels itself.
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
        // Assigning a QImage shares its buffer, so the copy still points at the bytes the scoped
        // original had.
        QCOMPARE(copy.constBits(), pixels);
        QCOMPARE(qRed(copy.pixel(3, 3)), 3);
        // Dropped in another thread, as the live view does.
        std::unique_ptr<QThread> other(QThread::create([image = std::move(copy)]() mutable {
            // Assigning an empty image drops the last reference in that thread, where the shared
            // buffer must be freed exactly once.
            image = QImage();
        }));
        other->start();
        QVERIFY(other->wait(10000));
    }
    releaseMatBuffer(nullptr);
}

namespace {

// Blue, green, red (and alpha) samples of 10, 20, 30 (and 40), at 8 or 16 bits.
cv::Mat frameOf(int type, int rows = 3, int cols = 7)
{
    // 257 widens an 8-bit value to 16 bits with the same high byte: 10 becomes 2570, and 2570 /
    // 256 is still 10, so both depths expect the same pixels.
    const double scale = CV_MAT_DEPTH(type) == CV_16U ? 257 : 1;
    return cv::Mat(rows, cols, type, cv::Scalar(10, 20, 30, 40) * scale);
}

} // namespace

void TestFrameConversion::pixmapSwapsRedAndBlue_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QRgb>("pixel");
    // qRgb always sets alpha to 255, so 0 can mark rows that expect no pixmap without clashing
    // with an expected black.
    const QRgb none = 0;
    QTest::newRow("colour") << CV_8UC3 << qRgb(30, 20, 10);
    QTest::newRow("grey") << CV_8UC1 << qRgb(10, 10, 10);
    QTest::newRow("four channels") << CV_8UC4 << qRgb(30, 20, 10);
    QTest::newRow("16-bit colour") << CV_16UC3 << qRgb(30, 20, 10);
    QTest::newRow("16-bit grey") << CV_16UC1 << qRgb(10, 10, 10);
    QTest::newRow("16-bit, four channels") << CV_16UC4 << qRgb(30, 20, 10);
    QTest::newRow("two channels: none") << CV_8UC2 << none;
    QTest::newRow("float: none") << CV_32FC3 << none;
}

// Never past a row of the frame or of the image, whatever the frame holds
// (the sanitizer build sees every byte read and written).
void TestFrameConversion::pixmapSwapsRedAndBlue()
{
    QFETCH(int, type);
    QFETCH(QRgb, pixel);
    // An odd width gives a row stride the image does not share.
    const cv::Mat frame = frameOf(type);
    const QPixmap pixmap = pixmapFromMat(frame);
    if (pixel == 0) {
        QVERIFY(pixmap.isNull());
        return;
    }
    const QImage image = pixmap.toImage();
    QCOMPARE(image.size(), QSize(7, 3));
    // The bottom-right pixel is the one a wrong stride or row length would spoil first.
    QCOMPARE(image.pixel(6, 2), pixel);
    QCOMPARE(image.pixel(0, 0), pixel);
}

void TestFrameConversion::bgrFrame_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("converted");
    QTest::addColumn<cv::Vec3b>("pixel");
    QTest::newRow("colour") << CV_8UC3 << true << cv::Vec3b(10, 20, 30);
    QTest::newRow("grey") << CV_8UC1 << true << cv::Vec3b(10, 10, 10);
    QTest::newRow("four channels") << CV_8UC4 << true << cv::Vec3b(10, 20, 30);
    QTest::newRow("16-bit colour") << CV_16UC3 << true << cv::Vec3b(10, 20, 30);
    QTest::newRow("16-bit grey") << CV_16UC1 << true << cv::Vec3b(10, 10, 10);
    QTest::newRow("two channels") << CV_8UC2 << false << cv::Vec3b();
    QTest::newRow("signed 16-bit") << CV_16SC3 << false << cv::Vec3b();
    QTest::newRow("float") << CV_32FC3 << false << cv::Vec3b();
    QTest::newRow("double") << CV_64FC1 << false << cv::Vec3b();
}

void TestFrameConversion::bgrFrame()
{
    QFETCH(int, type);
    QFETCH(bool, converted);
    QFETCH(cv::Vec3b, pixel);
    const cv::Mat frame = frameOf(type, 5, 9);
    // Qualified, since inside this slot the bare name would find the member of the same name.
    const cv::Mat bgr = ::bgrFrame(frame);
    QCOMPARE(bgr.empty(), !converted);
    if (!converted)
        return;
    QCOMPARE(bgr.type(), CV_8UC3);
    QCOMPARE(QSize(bgr.cols, bgr.rows), QSize(9, 5));
    // 16-bit frames must come back scaled to the same 8-bit samples, 10, 20, 30.
    QCOMPARE(bgr.at<cv::Vec3b>(4, 8), pixel);
    // A frame already in the engine's form is passed on without a copy.
    if (type == CV_8UC3)
        QCOMPARE(bgr.data, frame.data);
    QVERIFY(::bgrFrame(cv::Mat()).empty());
}

void TestFrameConversion::recordsStartEmpty()
{
    const ProcessingFlags flags;
    QVERIFY(!flags.dateTimeOn);
    // Pins the record's layout: eight bytes in all, with dateTimeOn the seventh byte, at offset 6.
    QCOMPARE(sizeof(ProcessingFlags), size_t(8));
    QCOMPARE(reinterpret_cast<const bool *>(&flags) + 6, &flags.dateTimeOn);
    const TaskData task;
    QVERIFY(task.rect.isNull());
    QVERIFY(task.text1.isEmpty() && task.text2.isEmpty());
}

QTEST_MAIN(TestFrameConversion)
#include "tst_frameconversion.moc"
