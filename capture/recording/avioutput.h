#ifndef AVIOUTPUT_H
#define AVIOUTPUT_H

#include <QString>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <opencv2/core/types.hpp>
#include <vector>

extern "C" {
#include <libavutil/rational.h>
}

struct AVFormatContext;
struct AVIOContext;
struct AVPacket;

// A Motion-JPEG AVI file on disk, muxed by libavformat over a descriptor of
// our own. The first write that fails (a full disk) ends it, and the frames
// that reached the disk whole get their index all the same, so that the file
// plays to the last of them. A file that leaves its path while it is written
// (moved, or removed with its folder) is noticed within about a second.
class AviOutput
{
public:
    // Null when the file cannot be made, with the system's reason in *error;
    // nothing is left behind then. The path is a file's name, never taken
    // for a protocol's address.
    static std::unique_ptr<AviOutput> create(const QString &path, AVRational rate,
                                             const cv::Size &size, QString *error);
    ~AviOutput();
    AviOutput(const AviOutput &) = delete;
    AviOutput &operator=(const AviOutput &) = delete;

    // Of the packets' times.
    AVRational timeBase() const;
    // The packet on disk. False once a write failed or the file left its
    // path: nothing more is written then.
    bool write(AVPacket *packet);
    // A write failed or the file left its path; asked from any thread.
    bool hasFailed() const { return failed; }
    // Ends a file that could not be given what it was to hold, for the
    // libav error code `error`, unless it ended already.
    void fail(int error);
    // Writes the index of the frames on disk and closes the file; a file
    // that holds no frame is removed.
    void finish();

    // Why the file could not be written whole, in libav's words; empty when
    // it could, and when it only left its path.
    QString errorString() const;
    // Once finished: where the file is, its path or where it was moved to
    // while it was written; empty when none is left.
    QString filePath() const { return kept; }

private:
    struct IoDeleter
    {
        void operator()(AVIOContext *io) const;
    };
    struct MuxerDeleter
    {
        void operator()(AVFormatContext *muxer) const;
    };
    using Io = std::unique_ptr<AVIOContext, IoDeleter>;
    using Muxer = std::unique_ptr<AVFormatContext, MuxerDeleter>;

    // Where the muxer's bytes go: the file, at a position of our own; from
    // discardFrom on nowhere, while frames already on disk are laid out
    // again.
    struct Sink
    {
        int fd = -1;
        std::int64_t position = 0;
        std::int64_t discardFrom = std::numeric_limits<std::int64_t>::max();
        // The end of the bytes that reached the file.
        std::int64_t reached = 0;
        // errno of a write that failed, and where it stopped.
        int error = 0;
        std::int64_t failedAt = 0;
    };

    // A packet as the muxer was given it, and where its chunk ended.
    struct Written
    {
        std::int64_t pts;
        std::int64_t dts;
        std::int64_t duration;
        int size;
        int flags;
        std::int64_t end;
    };

    AviOutput(const QString &path, int fd, AVRational rate, const cv::Size &size);
    static int writeOut(void *opaque, std::uint8_t *data, int size);
    static std::int64_t seekTo(void *opaque, std::int64_t offset, int whence);
    Io makeIo(bool direct);
    Muxer startMuxer(AVIOContext *io, int *result) const;
    bool atItsPath() const;
    QString whereNow() const;
    bool writeIndex();
    bool indexFramesOnDisk();
    bool indexUpTo(std::size_t frames, std::int64_t *wanted);

    const QString path;
    const AVRational rate;
    const cv::Size size;
    Sink sink;
    // Where the first frame's chunk starts.
    std::int64_t headerEnd = 0;
    Io io;
    Muxer muxer;
    std::vector<Written> written;
    std::atomic<bool> failed{false};
    // The libav error code of the first failed write.
    int failure = 0;
    bool finished = false;
    QString kept;
    std::chrono::steady_clock::time_point nextLook;
};

#endif
