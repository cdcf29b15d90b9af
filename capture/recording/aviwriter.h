#ifndef AVIWRITER_H
#define AVIWRITER_H

#include <QString>
#include <QtGlobal>
#include <memory>
#include <opencv2/core.hpp>

struct JpegFrameLayout;

// Writes BGR frames, or the JPEG pictures a camera made, to a Motion-JPEG
// AVI file, each at its place on the recording's clock. Encoding and writing
// run in a thread of their own, so that handing a frame over costs the
// caller next to nothing; the frames
// waiting there are bounded, and one that finds no room is lost but keeps
// its place: the picture before it shows through its interval.
class AviWriter
{
public:
    // The quality that keeps a specimen's detail at least as well as
    // OpenCV's own writer did (measured by PSNR on specimen frames).
    static constexpr int jpegQuality = 85;
    // Four frames at 2592x1944, more of smaller ones.
    static constexpr qint64 defaultQueueBytes = 64 << 20;

    // Frames wait for the encoder up to queueBytes of pixels; one frame
    // always finds room in an empty queue.
    explicit AviWriter(qint64 queueBytes = defaultQueueBytes);
    ~AviWriter();
    AviWriter(const AviWriter &) = delete;
    AviWriter &operator=(const AviWriter &) = delete;

    // A file already open is finished first. False when the file cannot be
    // made; nothing is left behind then, and errorString says why.
    bool open(const QString &path, double fps, const cv::Size &size);
    bool isOpened() const;
    // The file open now takes no more frames: a write failed (a full disk),
    // or the file left its path. Its recording should end.
    bool hasFailed() const;
    // The frame (8-bit BGR of the file's size, its pixels left unchanged
    // from here on) taken at msecs of the recording's clock. The first frame
    // starts the file's timeline; a frame whose place is taken goes to the
    // next one, and one whose next place is taken too is dropped. False when
    // the frame was lost for want of room or dropped.
    bool write(const cv::Mat &frame, double msecs);
    // The same for a camera's Motion-JPEG picture of the file's size (its
    // bytes in one continuous row, left unchanged from here on, with their
    // layout): its bytes go into the file as they are, through the end of
    // the image, with the standard Huffman tables when it has none.
    bool writeJpeg(const cv::Mat &jpeg, const JpegFrameLayout &layout, double msecs);
    // Writes every frame still waiting, then the index, and closes the file.
    // A file that could not be written whole keeps the frames that reached
    // the disk, with their index; one that holds none is removed.
    void release();

    // Why the last file could not be made or written whole, in libav's
    // words; empty when it could, and when it only left its path.
    QString errorString() const;
    // Where the last file released is: its path, or where it was moved to
    // while it was written; empty when none is left.
    QString filePath() const;

    // Of the file open now, or of the last one.
    int framesLost() const;
    // Frames dropped as more than one place after their time, likewise.
    int framesLate() const;
    // Frames handed over and not yet written.
    int pendingFrames() const;

private:
    class File;

    const qint64 capacity;
    std::unique_ptr<File> file;
    int lost = 0;
    int late = 0;
    QString error;
    QString kept;
};

#endif
