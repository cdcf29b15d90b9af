#include "avioutput.h"

#include "libavsupport.h"
#include "recordinglog.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

namespace {

constexpr int ioBufferBytes = 32768;
constexpr auto lookInterval = std::chrono::milliseconds(500);

// The errors that more room would mend.
bool wantsRoom(int error)
{
    return error == ENOSPC || error == EFBIG || error == EDQUOT;
}

// A write's result once its bytes have left the buffer: the sink's failure
// is known only then.
int flushed(AVIOContext *io, int result)
{
    if (result < 0)
        return result;
    avio_flush(io);
    return io->error;
}

} // namespace

void AviOutput::IoDeleter::operator()(AVIOContext *io) const
{
    av_freep(&io->buffer);
    avio_context_free(&io);
}

void AviOutput::MuxerDeleter::operator()(AVFormatContext *muxer) const
{
    // Its output is ours and stays.
    avformat_free_context(muxer);
}

std::unique_ptr<AviOutput> AviOutput::create(const QString &path, AVRational rate,
                                             const cv::Size &size, QString *error)
{
    if (rate.num <= 0 || rate.den <= 0 || size.width <= 0 || size.height <= 0) {
        *error = avError(AVERROR(EINVAL));
        return nullptr;
    }
    // Opened here rather than by libavformat: the name is a file's
    // whatever it holds (a colon, a protocol's prefix), and the descriptor
    // tells whether the file is still at its path.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        *error = avError(AVERROR(errno));
        return nullptr;
    }
    std::unique_ptr<AviOutput> output(new AviOutput(path, fd, rate, size));
    output->io = output->makeIo(false);
    int result = AVERROR(ENOMEM);
    if (output->io)
        output->muxer = output->startMuxer(output->io.get(), &result);
    if (!output->muxer) {
        *error = avError(result);
        output->finished = true;
        ::unlink(QFile::encodeName(path).constData());
        return nullptr;
    }
    output->headerEnd = avio_tell(output->io.get());
    return output;
}

AviOutput::AviOutput(const QString &path, int fd, AVRational rate, const cv::Size &size)
    : path(path), rate(rate), size(size)
{
    sink.fd = fd;
}

AviOutput::~AviOutput()
{
    finish();
    ::close(sink.fd);
}

int AviOutput::writeOut(void *opaque, std::uint8_t *data, int size)
{
    Sink *sink = static_cast<Sink *>(opaque);
    const int wanted = int(std::clamp<std::int64_t>(sink->discardFrom - sink->position, 0, size));
    int done = 0;
    while (done < wanted) {
        const ssize_t bytes =
            ::pwrite(sink->fd, data + done, std::size_t(wanted - done), sink->position + done);
        if (bytes > 0) {
            done += int(bytes);
            continue;
        }
        if (bytes < 0 && errno == EINTR)
            continue;
        sink->error = bytes < 0 ? errno : ENOSPC;
        sink->failedAt = sink->position + done;
        break;
    }
    if (done > 0)
        sink->reached = std::max(sink->reached, sink->position + done);
    if (done < wanted) {
        sink->position += done;
        return AVERROR(sink->error);
    }
    sink->position += size;
    return size;
}

std::int64_t AviOutput::seekTo(void *opaque, std::int64_t offset, int whence)
{
    Sink *sink = static_cast<Sink *>(opaque);
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET:
        sink->position = offset;
        return offset;
    case SEEK_CUR:
        sink->position += offset;
        return sink->position;
    default:
        return AVERROR(ENOSYS);
    }
}

AviOutput::Io AviOutput::makeIo(bool direct)
{
    auto *buffer = static_cast<unsigned char *>(av_malloc(ioBufferBytes));
    if (!buffer)
        return Io();
    AVIOContext *raw =
        avio_alloc_context(buffer, ioBufferBytes, 1, &sink, nullptr, &AviOutput::writeOut, &AviOutput::seekTo);
    if (!raw) {
        av_free(buffer);
        return Io();
    }
    raw->direct = direct ? 1 : 0;
    return Io(raw);
}

// The muxer over io with its header written, for Motion-JPEG frames of the
// file's size at its rate.
AviOutput::Muxer AviOutput::startMuxer(AVIOContext *output, int *result) const
{
    AVFormatContext *raw = nullptr;
    *result = avformat_alloc_output_context2(&raw, nullptr, "avi", nullptr);
    if (*result < 0 || !raw) {
        *result = std::min(*result, AVERROR(ENOMEM));
        return Muxer();
    }
    Muxer context(raw);
    AVStream *stream = avformat_new_stream(raw, nullptr);
    if (!stream) {
        *result = AVERROR(ENOMEM);
        return Muxer();
    }
    stream->time_base = av_inv_q(rate);
    stream->avg_frame_rate = rate;
    stream->r_frame_rate = rate;
    AVCodecParameters *codec = stream->codecpar;
    codec->codec_type = AVMEDIA_TYPE_VIDEO;
    codec->codec_id = AV_CODEC_ID_MJPEG;
    codec->codec_tag = MKTAG('M', 'J', 'P', 'G');
    codec->width = size.width;
    codec->height = size.height;
    codec->format = AV_PIX_FMT_YUVJ420P;
    codec->bits_per_coded_sample = 24;
    raw->pb = output;
    raw->flags |= AVFMT_FLAG_CUSTOM_IO;
    // On disk before the first frame: a disk too full for the header is
    // said at the start.
    *result = flushed(output, avformat_write_header(raw, nullptr));
    return *result < 0 ? Muxer() : std::move(context);
}

AVRational AviOutput::timeBase() const
{
    return muxer->streams[0]->time_base;
}

bool AviOutput::write(AVPacket *packet)
{
    if (failed)
        return false;
    const auto now = std::chrono::steady_clock::now();
    if (now >= nextLook) {
        nextLook = now + lookInterval;
        if (!atItsPath()) {
            qCWarning(recordingLog) << "video file left its path:" << path;
            failed = true;
            return false;
        }
    }
    Written entry{packet->pts, packet->dts, packet->duration, packet->size, packet->flags, 0};
    // Each frame on disk before the next: what failed is then known to the
    // frame.
    const int result = flushed(io.get(), av_write_frame(muxer.get(), packet));
    if (result < 0) {
        fail(result);
        return false;
    }
    entry.end = avio_tell(io.get());
    written.push_back(entry);
    return true;
}

void AviOutput::fail(int error)
{
    if (failed)
        return;
    failure = error;
    failed = true;
    qCWarning(recordingLog).nospace() << "can not write video file " << path << ": " << qPrintable(avError(error));
}

QString AviOutput::errorString() const
{
    return failure < 0 ? avError(failure) : QString();
}

// Compared by the file itself, so that another file put at the path, or
// none, is seen too.
bool AviOutput::atItsPath() const
{
    struct stat ours = {};
    if (::fstat(sink.fd, &ours) != 0)
        return true;
    if (ours.st_nlink == 0)
        return false;
    struct stat named = {};
    if (::stat(QFile::encodeName(path).constData(), &named) != 0)
        return errno != ENOENT && errno != ENOTDIR;
    return named.st_dev == ours.st_dev && named.st_ino == ours.st_ino;
}

QString AviOutput::whereNow() const
{
    struct stat ours = {};
    if (::fstat(sink.fd, &ours) == 0 && ours.st_nlink == 0)
        return QString();
    if (atItsPath())
        return path;
    // The kernel keeps the open file's path as it is now.
    return QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(sink.fd)).symLinkTarget();
}

void AviOutput::finish()
{
    if (finished)
        return;
    finished = true;
    kept = whereNow();
    // A file that is gone needs nothing more.
    if (kept.isEmpty())
        return;
    if (failure == 0 && writeIndex())
        return;
    if (!indexFramesOnDisk()) {
        ::unlink(QFile::encodeName(kept).constData());
        kept.clear();
    }
}

bool AviOutput::writeIndex()
{
    const int result = flushed(io.get(), av_write_trailer(muxer.get()));
    if (result >= 0)
        return true;
    fail(result);
    return false;
}

// The frames whose chunks reached the disk whole are laid out again as the
// muxer laid them out: the same packets make the same chunks in the same
// places, so that only the header, which takes no new room, is written
// again, and the index after the frames. Where the index finds no room, the
// last frames give theirs back. False when no frame is left.
bool AviOutput::indexFramesOnDisk()
{
    std::size_t frames = 0;
    while (frames < written.size() && written[frames].end <= sink.reached)
        ++frames;
    while (frames > 0) {
        const std::int64_t end = written[frames - 1].end;
        std::int64_t wanted = 0;
        if (indexUpTo(frames, &wanted))
            return true;
        // Fewer frames mend nothing but the index's want of room; else they
        // stay as they are, which most readers find without an index.
        if (!wantsRoom(sink.error) || sink.failedAt < end)
            return true;
        const std::int64_t lacking = wanted - sink.failedAt;
        do
            --frames;
        while (frames > 0 && end - written[frames - 1].end < lacking);
    }
    return false;
}

bool AviOutput::indexUpTo(std::size_t frames, std::int64_t *wanted)
{
    const std::int64_t end = written[frames - 1].end;
    muxer.reset();
    io.reset();
    sink.error = 0;
    if (::ftruncate(sink.fd, end) != 0)
        return false;
    sink.position = 0;
    sink.discardFrom = headerEnd;
    // Straight to the sink, as the frames' bytes go nowhere.
    io = makeIo(true);
    int result = AVERROR(ENOMEM);
    if (io)
        muxer = startMuxer(io.get(), &result);
    const auto largest =
        std::max_element(written.begin(), written.begin() + std::ptrdiff_t(frames),
                         [](const Written &a, const Written &b) { return a.size < b.size; });
    Packet blank(av_packet_alloc());
    if (!muxer || avio_tell(io.get()) != headerEnd || !blank
        || av_new_packet(blank.get(), largest->size) < 0)
        return false;
    std::fill_n(blank->data, largest->size, 0);
    for (std::size_t n = 0; n < frames; ++n) {
        const Written &entry = written[n];
        blank->size = entry.size;
        blank->pts = entry.pts;
        blank->dts = entry.dts;
        blank->duration = entry.duration;
        blank->flags = entry.flags;
        blank->stream_index = 0;
        if (av_write_frame(muxer.get(), blank.get()) < 0)
            return false;
    }
    avio_flush(io.get());
    // Laid out otherwise, the index would not fit the frames.
    if (avio_tell(io.get()) != end)
        return false;
    sink.discardFrom = std::numeric_limits<std::int64_t>::max();
    result = flushed(io.get(), av_write_trailer(muxer.get()));
    *wanted = avio_tell(io.get());
    return result >= 0;
}
