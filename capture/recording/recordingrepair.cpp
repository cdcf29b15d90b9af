#include "recordingrepair.h"

#include "cutrecording.h"
#include "libavsupport.h"

#include <QByteArray>
#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <unistd.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/adler32.h>
}

namespace {

struct InputDeleter
{
    void operator()(AVFormatContext *context) const { avformat_close_input(&context); }
};
using Input = std::unique_ptr<AVFormatContext, InputDeleter>;

struct OutputDeleter
{
    void operator()(AVFormatContext *context) const
    {
        avio_closep(&context->pb);
        avformat_free_context(context);
    }
};
using Output = std::unique_ptr<AVFormatContext, OutputDeleter>;

// Drops the packet's data at the end of each turn of a reading loop.
struct PacketUnref
{
    AVPacket *packet;
    ~PacketUnref() { av_packet_unref(packet); }
};

// The file's name as a file's, never a protocol's address.
QByteArray fileUrl(const QString &path)
{
    return "file:" + path.toLocal8Bit();
}

// Read as an AVI file whatever its content looks like, and from no other
// place than the file. The streams are taken from the header, without
// decoding a picture.
int openInput(const QString &path, Input *input)
{
    AVDictionary *options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext *raw = nullptr;
    const int result = avformat_open_input(&raw, fileUrl(path).constData(), av_find_input_format("avi"),
                                           &options);
    av_dict_free(&options);
    if (result >= 0)
        input->reset(raw);
    return result;
}

// What the writer makes: one Motion-JPEG video stream.
bool isRecording(const AVFormatContext *input)
{
    return input->nb_streams == 1 && input->streams[0]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO
        && input->streams[0]->codecpar->codec_id == AV_CODEC_ID_MJPEG;
}

// Enough to tell the frames read back from the frames written.
struct Frames
{
    int count = 0;
    qint64 bytes = 0;
    AVAdler sum = 1;

    void add(const AVPacket &packet)
    {
        ++count;
        bytes += packet.size;
        sum = av_adler32_update(sum, packet.data, static_cast<size_t>(packet.size));
    }
    bool operator==(const Frames &other) const
    {
        return count == other.count && bytes == other.bytes && sum == other.sum;
    }
};

class FrameCopy
{
public:
    FrameCopy(AVFormatContext *input, qint64 framesEnd)
        : input(input), framesEnd(framesEnd)
    {
    }

    // Into a new file of the same stream, with the same frame rate.
    RecordingRepair::Outcome run(const QString &target, const std::function<bool()> &cancelled)
    {
        Output output = createOutput(target);
        if (!output)
            return RecordingRepair::Failed;
        Packet packet(av_packet_alloc());
        if (!packet)
            return fail(AVERROR(ENOMEM));
        const AVStream *from = input->streams[0];
        const AVStream *to = output->streams[0];
        int result = 0;
        while ((result = av_read_frame(input, packet.get())) >= 0) {
            const PacketUnref unref{packet.get()};
            if (cancelled())
                return RecordingRepair::Cancelled;
            // The chunk the cut went through, and anything after it.
            if ((packet->flags & AV_PKT_FLAG_CORRUPT) || packet->pos < 0
                || packet->pos + packet->size > framesEnd)
                break;
            written.add(*packet);
            // Each chunk is a place of the recording's timeline.
            packet->pts = packet->dts = written.count - 1;
            packet->duration = 1;
            packet->pos = -1;
            av_packet_rescale_ts(packet.get(), from->time_base, to->time_base);
            if ((result = av_write_frame(output.get(), packet.get())) < 0)
                return fail(result);
        }
        if (result < 0 && result != AVERROR_EOF)
            return fail(result);
        if (written.count == 0)
            return RecordingRepair::NothingToSave;
        if ((result = av_write_trailer(output.get())) < 0 || (result = avio_closep(&output->pb)) < 0)
            return fail(result);
        return RecordingRepair::Repaired;
    }

    const Frames &frames() const { return written; }
    const QString &error() const { return reason; }

private:
    Output createOutput(const QString &target)
    {
        AVFormatContext *raw = nullptr;
        int result = avformat_alloc_output_context2(&raw, nullptr, "avi", nullptr);
        if (result < 0 || !raw) {
            fail(result);
            return nullptr;
        }
        Output output(raw);
        const AVStream *from = input->streams[0];
        AVStream *to = avformat_new_stream(output.get(), nullptr);
        if (!to || (result = avcodec_parameters_copy(to->codecpar, from->codecpar)) < 0) {
            fail(to ? result : AVERROR(ENOMEM));
            return nullptr;
        }
        to->time_base = from->time_base;
        to->avg_frame_rate = from->avg_frame_rate;
        to->r_frame_rate = from->r_frame_rate;
        if ((result = avio_open(&output->pb, fileUrl(target).constData(), AVIO_FLAG_WRITE)) < 0
            || (result = avformat_write_header(output.get(), nullptr)) < 0) {
            fail(result);
            return nullptr;
        }
        return output;
    }

    RecordingRepair::Outcome fail(int code)
    {
        reason = avError(code);
        return RecordingRepair::Failed;
    }

    AVFormatContext *input;
    const qint64 framesEnd;
    Frames written;
    QString reason;
};

// The new file as a reader finds it: its frames, and whether its index
// holds every one of them.
RecordingRepair::Outcome readBack(const QString &path, const Frames &expected,
                                  const std::function<bool()> &cancelled)
{
    Input input;
    if (openInput(path, &input) < 0 || !isRecording(input.get()))
        return RecordingRepair::Failed;
    Packet packet(av_packet_alloc());
    if (!packet)
        return RecordingRepair::Failed;
    Frames found;
    int result = 0;
    while ((result = av_read_frame(input.get(), packet.get())) >= 0) {
        const PacketUnref unref{packet.get()};
        if (cancelled())
            return RecordingRepair::Cancelled;
        if (packet->flags & AV_PKT_FLAG_CORRUPT)
            return RecordingRepair::Failed;
        found.add(*packet);
    }
    const bool whole = result == AVERROR_EOF && found == expected
        && avformat_index_get_entries_count(input->streams[0]) == expected.count;
    return whole ? RecordingRepair::Repaired : RecordingRepair::Failed;
}

} // namespace

RecordingRepair::RecordingRepair(const QString &path)
    : path(path)
{
}

RecordingRepair::Outcome RecordingRepair::run(const std::function<bool()> &cancelled)
{
    const std::optional<CutRecording> cut = CutRecording::find(path);
    if (!cut)
        return Untouched;
    if (cut->frames == 0)
        return NothingToSave;
    Input input;
    const int opened = openInput(path, &input);
    if (opened < 0)
        return fail(avError(opened));
    if (!isRecording(input.get()))
        return Untouched;

    // Beside the original, so that it can take its place at once; named so
    // that nothing takes it for a recording.
    const QFileInfo original(path);
    QTemporaryFile copy(original.absolutePath() + "/." + original.fileName() + ".XXXXXX");
    if (!copy.open())
        return fail(copy.errorString());
    FrameCopy frames(input.get(), cut->framesEnd);
    const Outcome copied = frames.run(copy.fileName(), cancelled);
    if (copied == Failed)
        return fail(frames.error());
    if (copied != Repaired)
        return copied;
    const Outcome read = readBack(copy.fileName(), frames.frames(), cancelled);
    if (read == Failed)
        return fail(QStringLiteral("the finished copy does not read back as written"));
    if (read != Repaired)
        return read;
    // On the disk before it replaces the only other copy; with the
    // original's permissions, and the time its last frame was written.
    copy.setPermissions(original.permissions());
    copy.setFileTime(original.lastModified(), QFileDevice::FileModificationTime);
    if (::fsync(copy.handle()) != 0
        || std::rename(QFile::encodeName(copy.fileName()).constData(), QFile::encodeName(path).constData())
            != 0)
        return fail(qt_error_string(errno));
    copy.setAutoRemove(false);
    kept = frames.frames().count;
    return Repaired;
}

RecordingRepair::Outcome RecordingRepair::fail(const QString &why)
{
    reason = why;
    return Failed;
}
