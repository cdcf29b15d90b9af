#include "aviwriter.h"

#include "avioutput.h"
#include "jpegframe.h"
#include "libavsupport.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <turbojpeg.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mathematics.h>
}

namespace {

constexpr double repeatMsecs = 10000;

struct CompressorDeleter
{
    void operator()(void *handle) const { tjDestroy(handle); }
};
using Compressor = std::unique_ptr<void, CompressorDeleter>;

} // namespace

class AviWriter::File
{
public:
    File(std::unique_ptr<AviOutput> output, AVRational frameInterval, const cv::Size &size,
         qint64 capacity)
        : output(std::move(output)), frameInterval(frameInterval),
          interval(1000.0 * av_q2d(frameInterval)), longestGap(std::llround(repeatMsecs / interval)),
          size(size), capacity(capacity),
          worker([this] { encodeAll(); })
    {
        // Its own name in top and a debugger, not that of the thread that
        // opened the file.
        pthread_setname_np(worker.native_handle(), "AviWriter");
    }

    ~File() { finish(); }

    // Every frame still waiting, then the index.
    void finish()
    {
        if (!worker.joinable())
            return;
        {
            std::lock_guard<std::mutex> lock(mutex);
            closing = true;
        }
        wake.notify_all();
        worker.join();
        output->finish();
    }

    bool hasFailed() const { return output->hasFailed(); }
    QString errorString() const { return output->errorString(); }
    QString filePath() const { return output->filePath(); }

    // A frame's pixels, or with a layout its picture's JPEG bytes.
    bool add(const cv::Mat &frame, double msecs, const JpegFrameLayout &jpeg = JpegFrameLayout())
    {
        if (!fits(frame, jpeg) || output->hasFailed())
            return false;
        std::lock_guard<std::mutex> lock(mutex);
        if (!started) {
            origin = msecs;
            started = true;
        }
        // A frame whose place is taken goes to the next one, but no
        // further: frames that come faster than the file's rate would
        // otherwise push everything after them later and later.
        const qint64 place = std::llround((msecs - origin) / interval);
        if (place < lastPlace) {
            ++late;
            return false;
        }
        lastPlace = std::max(place, lastPlace + 1);
        const qint64 bytes = static_cast<qint64>(frame.total() * frame.elemSize());
        if (!jobs.empty() && queuedBytes + bytes > capacity) {
            ++lost;
            return false;
        }
        queuedBytes += bytes;
        jobs.push_back(Job{frame, lastPlace, jpeg});
        wake.notify_one();
        return true;
    }

    int pending() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return static_cast<int>(jobs.size());
    }

    int framesLost() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return lost;
    }

    int framesLate() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return late;
    }

private:
    struct Job
    {
        cv::Mat frame;
        qint64 place;
        // Whole for a picture the camera made, which goes in as it is.
        JpegFrameLayout jpeg;
    };

    bool fits(const cv::Mat &frame, const JpegFrameLayout &jpeg) const
    {
        if (!jpeg.isWhole())
            return frame.size() == size && frame.type() == CV_8UC3;
        return jpeg.size == size && frame.isContinuous()
               && frame.total() * frame.elemSize() >= jpeg.length;
    }


    // In order, one frame at a time; a frame leaves the queue once written,
    // so that the queue's bound counts the one in hand too.
    void encodeAll()
    {
        Compressor compressor(tjInitCompress());
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [this] { return closing || !jobs.empty(); });
                if (jobs.empty()) {
                    // The places of the last frames lost are the file's too.
                    const qint64 end = lastPlace - shift;
                    lock.unlock();
                    if (!output->hasFailed())
                        repeatUpTo(std::min(end, written + longestGap) + 1);
                    return;
                }
                job = jobs.front();
            }
            // What fails here but the file's own writes is an allocation.
            if (!output->hasFailed() && !writeFrame(compressor.get(), job))
                output->fail(AVERROR(ENOMEM));
            std::lock_guard<std::mutex> lock(mutex);
            queuedBytes -= static_cast<qint64>(job.frame.total() * job.frame.elemSize());
            jobs.pop_front();
        }
    }

    bool writeFrame(void *compressor, const Job &job)
    {
        if (!current)
            current.reset(av_packet_alloc());
        if (!current || !fillPacket(compressor, job, current.get()))
            return false;
        // The places of lost frames show the picture before them: its bytes
        // again, which every reader takes as a frame (an empty chunk, some
        // skip). Over a long gap, as when the camera was gone for a while,
        // the file holds the picture no longer than repeatMsecs and goes on
        // from there.
        qint64 place = job.place - shift;
        if (place - written - 1 > longestGap) {
            shift += place - written - 1 - longestGap;
            place = written + 1 + longestGap;
        }
        if (!repeatUpTo(place) || !writePacket(current.get(), place))
            return false;
        // The picture just written stays for the places after it; the
        // other buffer takes the next one.
        std::swap(previous, current);
        return true;
    }

    // The job's picture into the packet: the camera's own JPEG (copied
    // with the standard Huffman tables if it has none), or the pixels
    // encoded.
    bool fillPacket(void *compressor, const Job &job, AVPacket *packet)
    {
        if (job.jpeg.isWhole() && job.jpeg.huffmanTables) {
            if (!holdFrame(packet, job))
                return false;
        } else if (job.jpeg.isWhole()) {
            if (!reserve(packet, job.jpeg.completeLength()))
                return false;
            copyCompleteJpeg(job.frame.ptr(), job.jpeg, packet->data);
        } else {
            const int width = job.frame.cols;
            const int height = job.frame.rows;
            const unsigned long bound = tjBufSize(width, height, TJSAMP_420);
            if (!compressor || !reserve(packet, bound))
                return false;
            unsigned char *data = packet->data;
            unsigned long bytes = bound;
            if (tjCompress2(compressor, job.frame.data, width, static_cast<int>(job.frame.step),
                            height, TJPF_BGR, &data, &bytes, TJSAMP_420, jpegQuality,
                            TJFLAG_NOREALLOC)
                != 0)
                return false;
            packet->size = static_cast<int>(bytes);
        }
        packet->stream_index = 0;
        packet->flags |= AV_PKT_FLAG_KEY;
        return true;
    }

    // The camera's bytes themselves, which the packet holds until it is
    // done with them: no copy of them is made.
    static bool holdFrame(AVPacket *packet, const Job &job)
    {
        if (job.jpeg.length > size_t(INT_MAX))
            return false;
        auto held = std::make_unique<cv::Mat>(job.frame);
        AVBufferRef *buffer = av_buffer_create(held->data, static_cast<int>(job.jpeg.length),
                                               releaseFrame, held.get(), AV_BUFFER_FLAG_READONLY);
        if (!buffer)
            return false;
        held.release();
        av_packet_unref(packet);
        packet->buf = buffer;
        packet->data = buffer->data;
        packet->size = buffer->size;
        return true;
    }

    static void releaseFrame(void *frame, uint8_t *)
    {
        delete static_cast<cv::Mat *>(frame);
    }

    // Room for `bytes` in the packet's own buffer, which is made anew only
    // when a larger picture comes than it has room for: with room to spare
    // then, as a camera's pictures vary in size a little.
    static bool reserve(AVPacket *packet, size_t bytes)
    {
        const size_t largest = size_t(INT_MAX - AV_INPUT_BUFFER_PADDING_SIZE);
        if (bytes > largest)
            return false;
        if (!packet->buf || !av_buffer_is_writable(packet->buf)
            || size_t(packet->buf->size) < bytes + AV_INPUT_BUFFER_PADDING_SIZE) {
            av_packet_unref(packet);
            const size_t room = std::min(largest, bytes + bytes / 4);
            if (av_new_packet(packet, static_cast<int>(room)) < 0)
                return false;
        }
        packet->data = packet->buf->data;
        packet->size = static_cast<int>(bytes);
        return true;
    }

    // The last picture written, at every place before `place`.
    bool repeatUpTo(qint64 place)
    {
        while (previous && written + 1 < place) {
            if (!writePacket(previous.get(), written + 1))
                return false;
        }
        return true;
    }

    // The packet at a place, for one frame's time. The muxer takes the
    // packet as it is, so that the same buffer serves every place.
    bool writePacket(AVPacket *packet, qint64 place)
    {
        const AVRational timeBase = output->timeBase();
        packet->pts = packet->dts = av_rescale_q(place, frameInterval, timeBase);
        packet->duration = av_rescale_q(1, frameInterval, timeBase);
        if (!output->write(packet))
            return false;
        written = place;
        return true;
    }

    std::unique_ptr<AviOutput> output;
    const AVRational frameInterval;
    const double interval;
    const qint64 longestGap;
    const cv::Size size;
    const qint64 capacity;

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    qint64 queuedBytes = 0;
    bool closing = false;
    bool started = false;
    double origin = 0;
    qint64 lastPlace = -1;
    int lost = 0;
    int late = 0;
    // Touched by the worker alone until it has ended. Two packets for the
    // whole file: the last picture written, and the next one being made,
    // each in a buffer of its own that serves frame after frame, or holding
    // the camera's bytes.
    Packet previous;
    Packet current;
    qint64 written = -1;
    // Places left out after long gaps.
    qint64 shift = 0;

    std::thread worker;
};

AviWriter::AviWriter(qint64 queueBytes)
    : capacity(queueBytes)
{
}

AviWriter::~AviWriter()
{
    release();
}

bool AviWriter::open(const QString &path, double fps, const cv::Size &size)
{
    release();
    lost = 0;
    late = 0;
    error.clear();
    kept.clear();
    const AVRational rate = av_d2q(fps, 100000);
    std::unique_ptr<AviOutput> output = AviOutput::create(path, rate, size, &error);
    if (!output)
        return false;
    file = std::make_unique<File>(std::move(output), av_inv_q(rate), size, capacity);
    return true;
}

bool AviWriter::isOpened() const
{
    return file != nullptr;
}

bool AviWriter::hasFailed() const
{
    return file && file->hasFailed();
}

QString AviWriter::errorString() const
{
    return error;
}

QString AviWriter::filePath() const
{
    return kept;
}

bool AviWriter::write(const cv::Mat &frame, double msecs)
{
    return file && file->add(frame, msecs);
}

bool AviWriter::writeJpeg(const cv::Mat &jpeg, const JpegFrameLayout &layout, double msecs)
{
    return file && layout.isWhole() && file->add(jpeg, msecs, layout);
}

void AviWriter::release()
{
    if (!file)
        return;
    file->finish();
    lost = file->framesLost();
    late = file->framesLate();
    error = file->errorString();
    kept = file->filePath();
    file.reset();
}

int AviWriter::framesLost() const
{
    return file ? file->framesLost() : lost;
}

int AviWriter::framesLate() const
{
    return file ? file->framesLate() : late;
}

int AviWriter::pendingFrames() const
{
    return file ? file->pending() : 0;
}
