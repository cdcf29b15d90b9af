/*
 * Checks the JPEG frame parser, the completion of pictures sent without Huffman tables, and the
 * frame decoder, using pictures from the scripted camera and from OpenCV's encoder. The helpers in
 * the anonymous namespace walk a JPEG's marker segments to find, remove or alter one of them, so
 * each damaged case is a whole picture with a single change. layout() compares the found
 * JpegFrameLayout with the expected size, length, tables flag and first scan.
 * standardTablesAreTheEncodersOwn() checks that completing a picture stripped of its tables gives
 * back the encoder's own bytes. decoded() checks that FrameDecoder's pixels equal cv::imdecode's
 * in both channel orders.
 */
#include "framedecoder.h"
#include "jpegframe.h"
#include "scriptedcamera.h"

#include <QImage>
#include <QtTest>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace {

// Every picture here has this size, and decoded() also gives it to the decoder as the size to
// expect.
const QSize pictureSize(160, 120);

// total() is the byte count only because the Mat holds one byte per element, as the one-row
// CV_8UC1 Mats from scriptedJpeg do.
QByteArray bytesOf(const cv::Mat &row)
{
    return QByteArray(reinterpret_cast<const char *>(row.ptr()), int(row.total()));
}

// Frame 5 of the smooth picture as the scripted camera encodes it; false strips its Huffman table
// segments.
QByteArray camera(bool huffmanTables = true)
{
    return bytesOf(scriptedJpeg(pictureSize, 5, CameraScript::Smooth, huffmanTables));
}

// OpenCV's own JPEG writer, used for layouts the scripted camera's encoder is not asked to make,
// such as restart markers or progressive scans.
QByteArray encoded(const cv::Mat &picture, const std::vector<int> &parameters)
{
    std::vector<uchar> bytes;
    cv::imencode(".jpg", picture, bytes, parameters);
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), int(bytes.size()));
}

// Where the segment with the marker `code` starts; -1 when there is none
// before the first scan.
int segmentAt(const QByteArray &jpeg, int code, int from = 2)
{
    // By default the walk starts past the two-byte start-of-image marker.
    int at = from;
    // Each segment is 0xFF, a code and a big-endian length that counts its own two bytes, so FF DB
    // 00 43 moves on 2 + 0x43 = 69 bytes; the walk stops at the start of scan, at a byte that is
    // not 0xFF, or when no four-byte header fits.
    while (at + 4 <= jpeg.size() && quint8(jpeg[at]) == 0xFF && quint8(jpeg[at + 1]) != 0xDA) {
        if (quint8(jpeg[at + 1]) == code)
            return at;
        at += 2 + (quint8(jpeg[at + 2]) << 8 | quint8(jpeg[at + 3]));
    }
    return -1;
}

// The segment's full size, its two marker bytes included.
int segmentLength(const QByteArray &jpeg, int at)
{
    return 2 + (quint8(jpeg[at + 2]) << 8 | quint8(jpeg[at + 3]));
}

// Takes out the first matching segment before the scan; applying it twice with 0xC4 removes the
// first two Huffman table segments.
QByteArray without(QByteArray jpeg, int code)
{
    const int at = segmentAt(jpeg, code);
    return jpeg.remove(at, segmentLength(jpeg, at));
}

// Changes one byte of a copy; the rows below use it on header fields at fixed offsets from a
// segment's start.
QByteArray withByte(QByteArray jpeg, int at, int value)
{
    jpeg[at] = char(value);
    return jpeg;
}

JpegFrameLayout layoutOf(const QByteArray &bytes)
{
    return jpegFrameLayout(reinterpret_cast<const unsigned char *>(bytes.constData()), size_t(bytes.size()));
}

// The output is sized by the layout's completeLength() and filled by copyCompleteJpeg.
QByteArray completed(const QByteArray &bytes)
{
    const JpegFrameLayout layout = layoutOf(bytes);
    QByteArray out(int(layout.completeLength()), '\0');
    copyCompleteJpeg(reinterpret_cast<const unsigned char *>(bytes.constData()), layout,
                     reinterpret_cast<unsigned char *>(out.data()));
    return out;
}

} // namespace

class TestJpegFrame : public QObject
{
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void standardTablesAreTheEncodersOwn_data();
    void standardTablesAreTheEncodersOwn();
    void decoded_data();
    void decoded();
};

void TestJpegFrame::layout_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Empty: no whole picture.
    QTest::addColumn<QSize>("size");
    // -1: all the bytes.
    QTest::addColumn<int>("length");
    // Whether the picture carries Huffman tables of its own.
    QTest::addColumn<bool>("tables");

    const QByteArray whole = camera();
    const QByteArray avi1 = camera(false);
    // Offset of the baseline frame header; the rows below change bytes relative to it: +1 is its
    // code, +4 the sample precision, +7 and +8 the width.
    const int sof = segmentAt(whole, 0xC0);
    const cv::Mat picture = scriptedFrame(pictureSize, 5);
    cv::Mat grey;
    cv::cvtColor(picture, grey, cv::COLOR_BGR2GRAY);

    QTest::newRow("a camera's picture") << whole << pictureSize << -1 << true;
    QTest::newRow("without Huffman tables (AVI1)") << avi1 << pictureSize << -1 << false;
    // With zeros after the end marker, the layout's length must stop at the picture's end and not
    // at the buffer's end.
    QTest::newRow("padded after its end") << whole + QByteArray(4096, '\0') << pictureSize
                                          << int(whole.size()) << true;
    QTest::newRow("restart markers in the scan")
        << encoded(picture, {cv::IMWRITE_JPEG_RST_INTERVAL, 2}) << pictureSize << -1 << true;
    QTest::newRow("progressive, tables between its scans")
        << encoded(picture, {cv::IMWRITE_JPEG_PROGRESSIVE, 1}) << pictureSize << -1 << true;
    QTest::newRow("grey") << encoded(grey, {}) << pictureSize << -1 << true;

    // Each row from here on is expected to have no whole picture.
    QTest::newRow("cut short in its scan") << whole.left(whole.size() / 2) << QSize() << 0 << false;
    QTest::newRow("cut short before its end marker") << whole.left(whole.size() - 2) << QSize() << 0
                                                     << false;
    // Ends just after the frame header's length field, before any of its size fields.
    QTest::newRow("cut short before its scan") << whole.left(sof + 4) << QSize() << 0 << false;
    // A start of image followed at once by an end of image.
    QTest::newRow("the end marker alone") << QByteArray("\xFF\xD8\xFF\xD9", 4) << QSize() << 0
                                          << false;
    QTest::newRow("nothing") << QByteArray() << QSize() << 0 << false;
    QTest::newRow("not a JPEG") << QByteArray("BM6\x00\x00\x00\x00\x00\x00\x00\x36\x00", 12)
                                << QSize() << 0 << false;
    QTest::newRow("no start of image") << whole.mid(2) << QSize() << 0 << false;
    QTest::newRow("a second start of image") << whole.left(2) + whole << QSize() << 0 << false;
    QTest::newRow("no quantisation table") << without(whole, 0xDB) << QSize() << 0 << false;
    QTest::newRow("some Huffman tables missing")
        << without(without(whole, 0xC4), 0xC4) << QSize() << 0 << false;
    // Turns the baseline frame code into 0xC3, a lossless frame.
    QTest::newRow("a lossless frame") << withByte(whole, sof + 1, 0xC3) << QSize() << 0 << false;
    QTest::newRow("twelve-bit samples") << withByte(whole, sof + 4, 12) << QSize() << 0 << false;
    QTest::newRow("no width") << withByte(withByte(whole, sof + 7, 0), sof + 8, 0) << QSize() << 0
                              << false;
    // Bytes 4 and 5 hold the length of the first segment after the start of image; 0xFFF0 runs
    // past the picture's end.
    QTest::newRow("a segment longer than the picture")
        << withByte(withByte(whole, 4, 0xFF), 5, 0xF0) << QSize() << 0 << false;
    // A length of 1 is smaller than the two bytes the length field itself takes.
    QTest::newRow("a segment's length too short") << withByte(withByte(whole, 4, 0), 5, 1)
                                                  << QSize() << 0 << false;
    QTest::newRow("no frame before its scan") << without(whole, 0xC0) << QSize() << 0 << false;
}

void TestJpegFrame::layout()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QFETCH(int, length);
    QFETCH(bool, tables);
    const JpegFrameLayout found = layoutOf(bytes);
    // isWhole must hold exactly for the rows that give a size.
    QCOMPARE(found.isWhole(), !size.isEmpty());
    if (size.isEmpty())
        return;
    QCOMPARE(QSize(found.size.width, found.size.height), size);
    // A length of -1 in the data means the layout covers all of the input.
    QCOMPARE(found.length, size_t(length < 0 ? bytes.size() : length));
    QCOMPARE(found.huffmanTables, tables);
    // firstScan points at the scan's 0xFF, so the byte after it must be the start-of-scan code.
    QCOMPARE(quint8(bytes.at(int(found.firstScan) + 1)), quint8(0xDA));
}

void TestJpegFrame::standardTablesAreTheEncodersOwn_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("picture");
    QTest::newRow("160x120 smooth") << QSize(160, 120) << int(CameraScript::Smooth);
    QTest::newRow("640x480 specimen") << QSize(640, 480) << int(CameraScript::Specimen);
}

// libjpeg-turbo writes the standard tables when it makes no tables of its
// own: the picture without them, completed, is its picture again.
void TestJpegFrame::standardTablesAreTheEncodersOwn()
{
    QFETCH(QSize, size);
    QFETCH(int, picture);
    const auto kind = CameraScript::Picture(picture);
    const QByteArray original = bytesOf(scriptedJpeg(size, 3, kind));
    const QByteArray avi1 = bytesOf(scriptedJpeg(size, 3, kind, false));
    // Without its tables the picture must be smaller, or the comparison below would prove nothing.
    QVERIFY(avi1.size() < original.size());
    QCOMPARE(completed(avi1), original);
    // Completing a picture that already has its tables must leave it unchanged.
    QCOMPARE(completed(original), original);
    // Qt's reader must also accept the completed picture at full size.
    const QImage read = QImage::fromData(completed(avi1), "JPEG");
    QCOMPARE(read.size(), size);
}

void TestJpegFrame::decoded_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("decodes");
    // Damaged pictures are filled in by each decoder in its own way.
    QTest::addColumn<bool>("whole");
    const QByteArray whole = camera();
    QTest::newRow("a camera's picture") << whole << true << true;
    QTest::newRow("without Huffman tables") << camera(false) << true << true;
    // The decoder fills in what is missing, and so shows it.
    QTest::newRow("cut short in its scan") << whole.left(whole.size() / 2) << true << false;
    QTest::newRow("cut short before its scan") << whole.left(segmentAt(whole, 0xC0) + 4) << false
                                               << false;
    QTest::newRow("another size in its header")
        << withByte(whole, segmentAt(whole, 0xC0) + 8, 200) << false << false;
    QTest::newRow("not a JPEG") << QByteArray(1000, 'x') << false << false;
}

// Pixels as OpenCV's own decoder makes them from the same bytes.
void TestJpegFrame::decoded()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, decodes);
    QFETCH(bool, whole);
    // Wraps the bytes without copying them, as the one-row buffer a camera hands over.
    const cv::Mat row(1, bytes.size(), CV_8UC1, bytes.data());
    FrameForm form;
    // The form tells the decoder to expect a JPEG at the test's size.
    form.kind = FrameForm::Jpeg;
    form.size = cv::Size(pictureSize.width(), pictureSize.height());
    FrameDecoder decoder;
    const cv::Mat bgr = decoder.pixels(row, form, FrameDecoder::Bgr);
    QCOMPARE(!bgr.empty(), decodes);
    if (!whole)
        return;
    const cv::Mat rgb = decoder.pixels(row, form, FrameDecoder::Rgb);
    const cv::Mat opencv = cv::imdecode(row, cv::IMREAD_COLOR);
    // NORM_INF is the largest difference in any channel of any pixel, so 0 means the pictures are
    // identical.
    QCOMPARE(cv::norm(bgr, opencv, cv::NORM_INF), 0.0);
    cv::Mat swapped;
    // Swapped back, the Rgb output must match too, so the two orders differ only in the order of
    // their channels.
    cv::cvtColor(rgb, swapped, cv::COLOR_RGB2BGR);
    QCOMPARE(cv::norm(swapped, opencv, cv::NORM_INF), 0.0);
}

QTEST_MAIN(TestJpegFrame)
#include "tst_jpegframe.moc"
