/*
 * Simulates cameras for tests. ScriptedDevice holds one simulated camera's CameraScript and the
 * counters tests read; CameraBench maps camera indices to plugged devices; ScriptedCamera is the
 * capture object the factory hands out once installScriptedCameras() has run. An open
 * ScriptedCamera waits on each read as its script says, then delivers a frame whose number is
 * drawn as a stripe of 16 binary cells, as BGR pixels, a raw YUYV, UYVY, RGB or I420 buffer, or
 * Motion-JPEG bytes. Each device's mutex guards its state and the bench has a mutex of its own;
 * unplugging or replugging a device makes reads by cameras opened earlier fail. frameNumber()
 * reads the stripe back.
 */
#include "scriptedcamera.h"

#include "camerafactory.h"
#include "camerainuse.h"

#include <QMutexLocker>
#include <QScopeGuard>
#include <QThread>
#include <deque>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <tuple>
#include <turbojpeg.h>

namespace {

constexpr int cellSize = 8;
constexpr int numberBits = 16;

// Each picture is made once for a size; the frames copy it.
cv::Mat cachedPicture(const QSize &size, CameraScript::Picture picture,
                      cv::Mat (*make)(const QSize &))
{
    // Static and locked so that cameras reading on several threads share one cache; it keeps every
    // size and kind ever asked for.
    static QMutex cacheMutex;
    static QMap<std::tuple<int, int, int>, cv::Mat> cache;
    QMutexLocker locker(&cacheMutex);
    const auto key = std::make_tuple(size.width(), size.height(), int(picture));
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, make(size));
    // Returns the cached Mat itself, sharing its pixels, so callers clone it before drawing on it.
    return *it;
}

cv::Mat smoothPicture(const QSize &size)
{
    const int w = size.width();
    const int h = size.height();
    cv::Mat frame(h, w, CV_8UC3);
    for (int y = 0; y < h; ++y) {
        auto *row = frame.ptr<cv::Vec3b>(y);
        for (int x = 0; x < w; ++x) {
            // A lit field with a little fixed sensor grain.
            const int grain = static_cast<int>((x * 7919u + y * 104729u) % 9u) - 4;
            // In BGR order, blue runs from 60 to about 180 across the frame, green from 140 to
            // about 200 down it, and red from 200 to about 160 across, each plus a grain of -4 to
            // 4.
            row[x] = cv::Vec3b(cv::saturate_cast<uchar>(60 + 120 * x / w + grain),
                               cv::saturate_cast<uchar>(140 + 60 * y / h + grain),
                               cv::saturate_cast<uchar>(200 - 40 * x / w + grain));
        }
    }
    // Cells of a specimen.
    const int unit = std::max(4, std::min(w, h) / 12);
    // Nine cells on a 3 by 3 grid centred on odd sixths of the frame: for 160x120 the centres lie
    // at x 26, 80 and 133 and y 20, 60 and 100, and with a unit of 10 the radii are 10, 13, 16 or
    // 20.
    for (int i = 0; i < 9; ++i) {
        const cv::Point centre(w * (2 * (i % 3) + 1) / 6, h * (2 * (i / 3) + 1) / 6);
        cv::circle(frame, centre, unit + (i % 4) * unit / 3, cv::Scalar(90, 60 + 15 * i, 150),
                   cv::FILLED, cv::LINE_AA);
        // A darker core a third of the unit across in each cell.
        cv::circle(frame, centre, unit / 3, cv::Scalar(40, 30, 110), cv::FILLED, cv::LINE_AA);
    }
    return frame;
}

// Room for the stage's drift around a specimen's frame.
constexpr int driftX = 48;
constexpr int driftY = 32;

// A stained tissue slide: cells and fibres in two stains over a bright
// field, fine texture and the sensor's noise. One tile, made once with a
// fixed seed so that every run sees the same pictures; larger frames repeat
// it, which costs a JPEG encoder as much as new detail would.
cv::Mat specimenTile()
{
    // Built on the first call only; C++ runs a function-local static's initialiser once, even with
    // several threads.
    static const cv::Mat tile = [] {
        // 688x512: a 640x480 frame plus the drift margins.
        const cv::Size full(640 + driftX, 480 + driftY);
        cv::RNG rng(0x5eed);
        // Noise of a given grain, smoothed up to the tile's size.
        const auto field = [&rng, full](int grain, double spread) {
            // Grain 48 gives a coarse grid of 688/48 = 14 by 512/48 = 10 samples, which the cubic
            // resize then spreads over the whole tile.
            cv::Mat coarse(full.height / grain, full.width / grain, CV_32F);
            rng.fill(coarse, cv::RNG::NORMAL, 0, spread);
            cv::Mat smooth;
            cv::resize(coarse, smooth, full, 0, 0, cv::INTER_CUBIC);
            return smooth;
        };
        const cv::Mat tissue = field(48, 1.0) + field(12, 0.6);
        const cv::Mat nuclei = field(6, 1.0);
        const cv::Mat detail = field(2, 10.0);
        cv::Mat eosin, haematoxylin;
        // THRESH_TOZERO keeps values above -0.2 and sets the rest to 0; the min then caps eosin at
        // 1.
        cv::threshold(tissue, eosin, -0.2, 1.0, cv::THRESH_TOZERO);
        cv::min(eosin, 1.0, eosin);
        // Nuclei appear only where the finer field passes 1.2; they are tripled and capped at 1,
        // then kept only inside tissue by multiplying with eosin.
        cv::threshold(nuclei - 1.2, haematoxylin, 0, 1.0, cv::THRESH_TOZERO);
        cv::min(haematoxylin * 3, 1.0, haematoxylin);
        haematoxylin = haematoxylin.mul(eosin);

        std::vector<cv::Mat> channels;
        // Per channel in BGR order: the bright field darkened by each stain in proportion to its
        // amount.
        const double bright[] = {236, 232, 240};
        const double pink[] = {-60, -120, -25};
        const double purple[] = {-70, -150, -130};
        for (int c = 0; c < 3; ++c) {
            cv::Mat sensor(full, CV_32F);
            rng.fill(sensor, cv::RNG::NORMAL, 0, 5.0);
            // Shared fine detail plus sensor noise drawn anew for each channel.
            channels.push_back(bright[c] + pink[c] * eosin + purple[c] * haematoxylin + detail
                               + sensor);
        }
        cv::Mat merged, bgr;
        cv::merge(channels, merged);
        // convertTo rounds the float sums and saturates them into 0 to 255.
        merged.convertTo(bgr, CV_8UC3);
        return bgr;
    }();
    return tile;
}

// The slide at a size, with room for the drift.
cv::Mat specimenPicture(const QSize &size)
{
    const cv::Mat tile = specimenTile();
    // Tiles needed across, rounded up: for 2592 wide, (2592 + 48 + 687) / 688 = 4, and 4 × 688 =
    // 2752 covers 2640.
    const int across = (size.width() + driftX + tile.cols - 1) / tile.cols;
    const int down = (size.height() + driftY + tile.rows - 1) / tile.rows;
    cv::Mat repeated;
    cv::repeat(tile, down, across, repeated);
    // The clone gives the cached picture its own pixels instead of a view into the larger repeat.
    return repeated(cv::Rect(0, 0, size.width() + driftX, size.height() + driftY)).clone();
}

// Top of the last whole 8-row band: for 120 rows, 120/8×8 − 8 = 112, and for 125 rows also 112.
int stripeTop(int rows)
{
    return rows / cellSize * cellSize - cellSize;
}

// A name that is not exactly four bytes long gives 0.
int fourccCode(const QByteArray &name)
{
    return name.size() == 4 ? cv::VideoWriter::fourcc(name[0], name[1], name[2], name[3]) : 0;
}

const int mjpgCode = fourccCode("MJPG");

// The buffer of an uncompressed format, as V4L2 hands it out unconverted.
cv::Mat rawFrame(const cv::Mat &bgr, int format)
{
    cv::Mat raw;
    if (format == fourccCode("YUYV")) {
        raw = yuyvFrame(bgr);
    } else if (format == fourccCode("UYVY")) {
        const cv::Mat yuyv = yuyvFrame(bgr);
        raw.create(yuyv.size(), CV_8UC2);
        // Each pixel's two bytes trade places, turning Y U Y V into U Y V Y.
        const int swapped[] = {0, 1, 1, 0};
        cv::mixChannels(&yuyv, 1, &raw, 1, swapped, 2);
    } else if (format == fourccCode("RGB3")) {
        cv::cvtColor(bgr, raw, cv::COLOR_BGR2RGB);
    } else if (format == fourccCode("YU12")) {
        cv::cvtColor(bgr, raw, cv::COLOR_BGR2YUV_I420);
    }
    // A format other than these four gives an empty Mat.
    return raw;
}

// A camera's Motion-JPEG: chroma halved across, as a sensor's YUYV is, at a
// quality that makes a specimen's 2592x1944 frame about 1.7 MB.
constexpr int cameraJpegQuality = 87;
// The pictures kept; a long run at the largest size makes the rest anew.
constexpr qint64 jpegCacheBytes = qint64(640) << 20;

// TurboJPEG at 4:2:2 and the camera's quality; an empty vector means the compressor did not start
// or the compression failed.
std::vector<uchar> encodeJpeg(const cv::Mat &bgr)
{
    std::vector<uchar> bytes;
    tjhandle compressor = tjInitCompress();
    if (!compressor)
        return bytes;
    unsigned char *data = nullptr;
    unsigned long size = 0;
    // The stride is passed as bgr.step, so a Mat with padded rows still encodes.
    if (tjCompress2(compressor, bgr.data, bgr.cols, static_cast<int>(bgr.step), bgr.rows, TJPF_BGR,
                    &data, &size, TJSAMP_422, cameraJpegQuality, 0)
        == 0)
        bytes.assign(data, data + size);
    // The buffer is freed whether or not compression succeeded; on success its bytes were copied
    // out first.
    tjFree(data);
    tjDestroy(compressor);
    return bytes;
}

// The same picture without its Huffman table segments.
std::vector<uchar> withoutHuffmanTables(const std::vector<uchar> &jpeg)
{
    // Keeps the start of image, then copies every segment except the 0xC4 ones up to the first
    // scan; from the scan on, everything is copied as it is.
    std::vector<uchar> out(jpeg.begin(), jpeg.begin() + 2);
    size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF && jpeg[at + 1] != 0xDA) {
        // Big-endian, counting its own two bytes but not the marker's.
        const size_t length = size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
        if (jpeg[at + 1] != 0xC4)
            out.insert(out.end(), jpeg.begin() + at, jpeg.begin() + at + 2 + length);
        at += 2 + length;
    }
    // The rest: the scan and end marker, or everything from the byte where the walk stopped.
    out.insert(out.end(), jpeg.begin() + at, jpeg.end());
    return out;
}

} // namespace

ScriptedDevice::ScriptedDevice(const CameraScript &script)
    : currentScript(script)
{
}

CameraScript ScriptedDevice::script() const
{
    // Every accessor locks the device's mutex, since reads on capture threads change these fields
    // while tests read them.
    QMutexLocker locker(&mutex);
    return currentScript;
}

void ScriptedDevice::setScript(const CameraScript &script)
{
    QMutexLocker locker(&mutex);
    currentScript = script;
}

void ScriptedDevice::setHeld(bool held)
{
    QMutexLocker locker(&mutex);
    // While held, read() polls every 2 ms without taking a frame.
    this->held = held;
}

bool ScriptedDevice::isPlugged() const
{
    QMutexLocker locker(&mutex);
    return pluggedIndex >= 0;
}

int ScriptedDevice::index() const
{
    QMutexLocker locker(&mutex);
    return pluggedIndex;
}

int ScriptedDevice::openCount() const
{
    QMutexLocker locker(&mutex);
    return opens;
}

int ScriptedDevice::sizeRequests() const
{
    QMutexLocker locker(&mutex);
    return sizeCalls;
}

int ScriptedDevice::fourccRequests() const
{
    QMutexLocker locker(&mutex);
    return fourccCalls;
}

double ScriptedDevice::lastFourcc() const
{
    QMutexLocker locker(&mutex);
    return fourcc;
}

bool ScriptedDevice::lastConvertRgb() const
{
    QMutexLocker locker(&mutex);
    return convertRgb;
}

int ScriptedDevice::lastApiPreference() const
{
    QMutexLocker locker(&mutex);
    return apiPreference;
}

int ScriptedDevice::framesDelivered() const
{
    QMutexLocker locker(&mutex);
    return frames;
}

int ScriptedDevice::framesRead() const
{
    QMutexLocker locker(&mutex);
    return reads;
}

int ScriptedDevice::readsUnderWay() const
{
    QMutexLocker locker(&mutex);
    return readsInProgress;
}

// One bench per process, created on first use.
CameraBench &CameraBench::instance()
{
    static CameraBench bench;
    return bench;
}

// A new device for the script, plugged in at index and returned so the test can steer it.
std::shared_ptr<ScriptedDevice> CameraBench::plug(int index, const CameraScript &script)
{
    auto device = std::make_shared<ScriptedDevice>(script);
    plug(index, device);
    return device;
}

void CameraBench::plug(int index, const std::shared_ptr<ScriptedDevice> &device)
{
    // Whatever was at index is unplugged first, so its cameras stop reading.
    unplug(index);
    {
        QMutexLocker deviceLocker(&device->mutex);
        device->pluggedIndex = index;
        // A new generation ends reads by cameras opened before this plug, even when the same
        // device returns to the same index.
        ++device->generation;
    }
    // The device's lock is released before the bench's is taken, so this code never holds both at
    // once.
    QMutexLocker locker(&mutex);
    devices.insert(index, device);
}

void CameraBench::unplug(int index)
{
    std::shared_ptr<ScriptedDevice> device;
    {
        // The device is taken out under the bench's lock and marked under its own, one after the
        // other.
        QMutexLocker locker(&mutex);
        device = devices.take(index);
    }
    if (device) {
        QMutexLocker deviceLocker(&device->mutex);
        // -1 makes isPlugged() false and makes any read waiting on the device give up.
        device->pluggedIndex = -1;
    }
}

std::shared_ptr<ScriptedDevice> CameraBench::device(int index) const
{
    QMutexLocker locker(&mutex);
    return devices.value(index);
}

void CameraBench::clear()
{
    QList<int> indices;
    {
        QMutexLocker locker(&mutex);
        // Indices are copied first because unplug() takes this mutex itself.
        indices = devices.keys();
    }
    for (int index : indices)
        unplug(index);
}

// Cameras are created as ScriptedCamera, and an index counts as in use elsewhere only if a device
// is plugged there and its script says so.
void installScriptedCameras()
{
    setCameraFactory([] { return std::make_unique<ScriptedCamera>(); });
    setCameraInUseQuery([](int index) {
        const std::shared_ptr<ScriptedDevice> device = CameraBench::instance().device(index);
        return device && device->script().inUseElsewhere;
    });
}

// Clears both hooks, then unplugs every device.
void removeScriptedCameras()
{
    setCameraFactory(nullptr);
    setCameraInUseQuery(nullptr);
    CameraBench::instance().clear();
}

ScriptedCamera::~ScriptedCamera()
{
    release();
}

bool ScriptedCamera::open(int index, int apiPreference)
{
    // Drops any device from an earlier open first, so a failed open leaves the camera closed.
    release();
    std::shared_ptr<ScriptedDevice> found = CameraBench::instance().device(index);
    if (!found)
        return false;
    QMutexLocker locker(&found->mutex);
    // The API preference is recorded before the script can refuse, so tests see it even for failed
    // opens.
    found->apiPreference = apiPreference;
    // The throw leaves with the device's mutex held, and QMutexLocker releases it as the exception
    // passes.
    if (found->currentScript.throwsFrom & CameraScript::Open)
        throw cv::Exception(cv::Error::StsError, "scripted failure", "open", __FILE__, __LINE__);
    if (!found->currentScript.opens || found->currentScript.inUseElsewhere)
        return false;
    ++found->opens;
    // A later plug changes the device's generation and so ends this camera's reads.
    generation = found->generation;
    // Each open starts at the default size with no fourcc, RGB conversion on, and a fresh count of
    // reads for firstReadWaitsMs.
    size = found->currentScript.defaultSize;
    requested = size;
    fourcc = 0;
    convertRgb = true;
    readsSinceStart = 0;
    lastStamp = 0;
    device = found;
    return true;
}

bool ScriptedCamera::isOpened() const
{
    return device != nullptr;
}

void ScriptedCamera::throwIfScripted(CameraScript::Call call) const
{
    if (!device)
        return;
    QMutexLocker locker(&device->mutex);
    if (device->currentScript.throwsFrom & call)
        throw cv::Exception(cv::Error::StsError, "scripted failure", "camera", __FILE__, __LINE__);
}

bool ScriptedCamera::read(cv::OutputArray image)
{
    // A scripted throw comes before the read is counted as under way.
    throwIfScripted(CameraScript::Read);
    // The local copy keeps the device alive, and its count balanced, even if release() resets the
    // member meanwhile.
    const std::shared_ptr<ScriptedDevice> reading = device;
    if (reading) {
        QMutexLocker locker(&reading->mutex);
        ++reading->readsInProgress;
    }
    // Decrements on every way out, including an exception from copyTo.
    const auto readEnds = qScopeGuard([&reading] {
        if (reading) {
            QMutexLocker locker(&reading->mutex);
            --reading->readsInProgress;
        }
    });
    // Stays -1 if the device is unplugged or replugged, or the camera released, before a frame is
    // taken.
    int number = -1;
    qint64 waitMs = 0;
    CameraScript script;
    // Polls every 2 ms while the device is held, checking the device again each time.
    while (device) {
        QMutexLocker locker(&device->mutex);
        if (device->pluggedIndex < 0 || device->generation != generation)
            break;
        if (!device->held) {
            script = device->currentScript;
            number = device->frames;
            // A free-running sensor takes frames on a clock started by the device's first such
            // read, whether or not anyone reads them.
            if (script.freeRunning && script.frameIntervalMs > 0) {
                QElapsedTimer &clock = device->sensorClock;
                if (!clock.isValid())
                    clock.start();
                // The next frame the sensor takes from now on.
                const qint64 now = clock.elapsed();
                // The next frame due at or after now, and never an earlier number than the device
                // has reached: at now = 70 with 33 ms frames, (70 + 32) / 33 = 3, due at 99, so
                // the wait is 29 ms.
                number = std::max<qint64>(number, (now + script.frameIntervalMs - 1)
                                                      / script.frameIntervalMs);
                while (script.lostFrames.contains(number))
                    ++number;
                waitMs = number * qint64(script.frameIntervalMs) - now;
            } else {
                // Otherwise a read waits one interval, or the scripted wait for the first reads
                // after a start, plus one interval for each lost frame skipped.
                int skipped = 0;
                while (script.lostFrames.contains(number + skipped))
                    ++skipped;
                number += skipped;
                const int interval = readsSinceStart < script.firstReadWaitsMs.size()
                                         ? script.firstReadWaitsMs.at(readsSinceStart)
                                         : script.frameIntervalMs;
                waitMs = interval + qint64(skipped) * script.frameIntervalMs;
            }
            // The device's count moves past the delivered frame, so the lost frames before it are
            // used up as well.
            device->frames = number + 1;
            ++device->reads;
            ++readsSinceStart;
            break;
        }
        // The lock is released while sleeping so tests can release the hold, change the script or
        // unplug the device.
        locker.unlock();
        QThread::msleep(2);
    }
    if (number < 0) {
        image.release();
        return false;
    }
    // The wait happens outside the lock, so the device stays free to be changed meanwhile.
    if (waitMs > 0)
        QThread::msleep(static_cast<unsigned long>(waitMs));
    frameAsDelivered(number, script).copyTo(image);
    // A negative stampIntervalMs makes stamps follow the frame interval, and an interval of 0
    // gives a stamp of 0.
    const double stampInterval =
        script.stampIntervalMs < 0 ? script.frameIntervalMs : script.stampIntervalMs;
    lastStamp = stampInterval > 0 ? scriptedStamp(number, stampInterval) : 0;
    return true;
}

int ScriptedCamera::palette() const
{
    // MJPG is reported only when it was set and the script does not withhold it at this size;
    // otherwise the script's other format is reported.
    QMutexLocker locker(&device->mutex);
    const CameraScript &script = device->currentScript;
    const bool motionJpeg =
        static_cast<int>(fourcc) == mjpgCode && !script.withoutMotionJpeg.contains(size);
    return motionJpeg ? mjpgCode : fourccCode(script.otherFormat);
}

cv::Mat ScriptedCamera::frameAsDelivered(int number, const CameraScript &script) const
{
    // Converted reads, and every type other than 8-bit three-channel, get pixels of that type;
    // only unconverted 8UC3 reads get the palette's own bytes.
    if (script.frameType != CV_8UC3 || convertRgb)
        return scriptedFrame(size, number, script.frameType, script.picture);
    const int format = palette();
    if (format != mjpgCode)
        return rawFrame(scriptedFrame(size, number, script.picture), format);
    const cv::Mat jpeg = scriptedJpeg(size, number, script.picture, script.huffmanTables);
    // A cut frame keeps the first half of its bytes, like a buffer the camera did not finish.
    if (script.cutFrames.contains(number))
        return jpeg.colRange(0, jpeg.cols / 2);
    return jpeg;
}

bool ScriptedCamera::set(int propId, double value)
{
    if (!device)
        return false;
    throwIfScripted(CameraScript::Set);
    // Only size, fourcc and RGB conversion can be set; any other property returns false.
    switch (propId) {
    case cv::CAP_PROP_FRAME_WIDTH:
        // Width and height arrive one at a time, so the size is checked after each, and it is
        // granted only once the whole pair is allowed.
        requested.setWidth(static_cast<int>(value));
        return applySize();
    case cv::CAP_PROP_FRAME_HEIGHT:
        requested.setHeight(static_cast<int>(value));
        return applySize();
    case cv::CAP_PROP_FOURCC: {
        QMutexLocker locker(&device->mutex);
        ++device->fourccCalls;
        device->fourcc = value;
        // Any value is accepted here; palette() decides later whether MJPG holds.
        fourcc = value;
        return true;
    }
    case cv::CAP_PROP_CONVERT_RGB: {
        QMutexLocker locker(&device->mutex);
        convertRgb = value != 0;
        device->convertRgb = convertRgb;
        return true;
    }
    default:
        return false;
    }
}

bool ScriptedCamera::applySize()
{
    QMutexLocker locker(&device->mutex);
    ++device->sizeCalls;
    const CameraScript &script = device->currentScript;
    // A size the script does not offer falls back to the default and returns false: asking
    // 1920x1080 of a camera that offers only 640x480 leaves it at 640x480.
    const bool granted = requested == script.defaultSize || script.sizes.contains(requested);
    size = granted ? requested : script.defaultSize;
    // The stream starts again at the new size.
    readsSinceStart = 0;
    // The stream starts again at the new size, so firstReadWaitsMs applies from the start again.
    return granted;
}

double ScriptedCamera::get(int propId) const
{
    if (!device)
        return 0;
    throwIfScripted(CameraScript::Get);
    switch (propId) {
    case cv::CAP_PROP_FRAME_WIDTH:
        return size.width();
    case cv::CAP_PROP_FRAME_HEIGHT:
        return size.height();
    case cv::CAP_PROP_FOURCC:
        // Reports the format actually delivered, which may differ from the one that was set.
        return palette();
    case cv::CAP_PROP_CONVERT_RGB:
        return convertRgb ? 1 : 0;
    case cv::CAP_PROP_POS_MSEC:
        return lastStamp;
    case cv::CAP_PROP_FPS: {
        QMutexLocker locker(&device->mutex);
        const int interval = device->currentScript.frameIntervalMs;
        // 30 fps when the script gives no interval; a 33 ms interval gives about 30.3.
        return interval > 0 ? 1000.0 / interval : 30.0;
    }
    default:
        return 0;
    }
}

void ScriptedCamera::release()
{
    // With no device, isOpened() is false and read()'s polling loop ends.
    device.reset();
}

double scriptedStamp(int number, double intervalMs)
{
    // Stamps start an hour in and rise by the interval: frame 2 at 40 ms is 3600080.
    return 3600000.0 + number * intervalMs;
}

namespace {

double recordingInterval(int width)
{
    // A width of 640 gives 33.33 ms, and 1280 gives 66.67 ms.
    return width / 19.2;
}

} // namespace

CameraScript atRecordingRate(CameraScript script, int width)
{
    // Only the stamps change; a width of 0 or less means the script's default width.
    script.stampIntervalMs = recordingInterval(width > 0 ? width : script.defaultSize.width());
    return script;
}

double recordingRateStamp(int number, int width)
{
    return scriptedStamp(number, recordingInterval(width));
}

cv::Mat scriptedFrame(const QSize &size, int number, CameraScript::Picture picture)
{
    cv::Mat frame;
    if (picture == CameraScript::Specimen) {
        // Specimen frames pan across the drift margin: frame 10 starts at (50 % 48, 30 % 32) = (2,
        // 30).
        const cv::Rect view((number * 5) % driftX, (number * 3) % driftY, size.width(),
                            size.height());
        frame = cachedPicture(size, picture, specimenPicture)(view).clone();
    } else {
        frame = cachedPicture(size, picture, smoothPicture).clone();
    }
    // A frame narrower than 16 cells of 8, 128 pixels, or shorter than one cell carries no number.
    if (frame.cols < cellSize * numberBits || frame.rows < cellSize)
        return frame;
    const int top = stripeTop(frame.rows);
    for (int bit = 0; bit < numberBits; ++bit) {
        // Bit n makes the nth cell from the left white or black: frame 5, binary 101, whitens
        // cells 0 and 2.
        const uchar level = (number >> bit) & 1 ? 255 : 0;
        frame(cv::Rect(bit * cellSize, top, cellSize, cellSize)).setTo(cv::Scalar::all(level));
    }
    return frame;
}

cv::Mat scriptedFrame(const QSize &size, int number, int type, CameraScript::Picture picture)
{
    const cv::Mat bgr = scriptedFrame(size, number, picture);
    cv::Mat channels;
    switch (CV_MAT_CN(type)) {
    case 1:
        cv::cvtColor(bgr, channels, cv::COLOR_BGR2GRAY);
        break;
    // Two channels take the first two BGR planes.
    case 2: {
        channels.create(bgr.size(), CV_8UC2);
        const int pairs[] = {0, 0, 1, 1};
        cv::mixChannels(&bgr, 1, &channels, 1, pairs, 2);
        break;
    }
    case 4:
        cv::cvtColor(bgr, channels, cv::COLOR_BGR2BGRA);
        break;
    default:
        channels = bgr;
        break;
    }
    const int depth = CV_MAT_DEPTH(type);
    if (depth == CV_8U)
        return channels;
    cv::Mat samples;
    // 16-bit samples are scaled by 257, so 255 becomes 65535; other depths keep the values 0 to
    // 255.
    channels.convertTo(samples, depth, depth == CV_16U ? 257.0 : 1.0);
    return samples;
}

cv::Mat scriptedJpeg(const QSize &size, int number, CameraScript::Picture picture,
                     bool huffmanTables)
{
    using Key = std::tuple<int, int, int, int, bool>;
    static QMutex cacheMutex;
    static QMap<Key, cv::Mat> cache;
    // Keys in insertion order, so the oldest is evicted first.
    static std::deque<Key> order;
    static qint64 cachedBytes = 0;
    const Key key(size.width(), size.height(), int(picture), number, huffmanTables);
    {
        QMutexLocker locker(&cacheMutex);
        const auto found = cache.constFind(key);
        // A hit returns the cached Mat, which shares its bytes.
        if (found != cache.constEnd())
            return *found;
    }
    // Encoding happens outside the lock, so two threads may encode the same key at once.
    std::vector<uchar> bytes = encodeJpeg(scriptedFrame(size, number, picture));
    if (!huffmanTables)
        bytes = withoutHuffmanTables(bytes);
    // The clone copies the bytes out of the local vector, which ends on return.
    const cv::Mat jpeg = cv::Mat(1, static_cast<int>(bytes.size()), CV_8UC1, bytes.data()).clone();
    QMutexLocker locker(&cacheMutex);
    // Only the first to finish is cached; a later one still returns its own copy.
    if (!cache.contains(key)) {
        cache.insert(key, jpeg);
        order.push_back(key);
        cachedBytes += jpeg.cols;
        // Evicts the oldest until the total fits within 640 MiB, always keeping at least the
        // newest, even if it alone is larger.
        while (cachedBytes > jpegCacheBytes && order.size() > 1) {
            cachedBytes -= cache.take(order.front()).cols;
            order.pop_front();
        }
    }
    return jpeg;
}

// ITU-R BT.601 in the video range, the inverse of what OpenCV's YUYV
// conversion takes; each pair of pixels shares its chroma.
cv::Mat yuyvFrame(const cv::Mat &bgr)
{
    cv::Mat packed(bgr.rows, bgr.cols, CV_8UC2);
    for (int y = 0; y < bgr.rows; ++y) {
        const auto *in = bgr.ptr<cv::Vec3b>(y);
        auto *out = packed.ptr<cv::Vec2b>(y);
        // Pixels are taken in pairs, because each pair shares one U and one V.
        for (int x = 0; x + 1 < bgr.cols; x += 2) {
            double u = 0;
            double v = 0;
            for (int n = 0; n < 2; ++n) {
                const double b = in[x + n][0], g = in[x + n][1], r = in[x + n][2];
                // Y is per pixel; U and V are averaged over the pair, with U stored beside the
                // first pixel and V beside the second.
                out[x + n][0] = cv::saturate_cast<uchar>(16 + 0.257 * r + 0.504 * g + 0.098 * b);
                u += 128 - 0.148 * r - 0.291 * g + 0.439 * b;
                v += 128 + 0.439 * r - 0.368 * g - 0.071 * b;
            }
            out[x][1] = cv::saturate_cast<uchar>(u / 2);
            out[x + 1][1] = cv::saturate_cast<uchar>(v / 2);
        }
    }
    return packed;
}

int frameNumber(const cv::Mat &bgr)
{
    // A one-row 8-bit Mat is taken as encoded JPEG bytes and decoded first.
    if (bgr.rows == 1 && bgr.type() == CV_8UC1)
        return frameNumber(cv::imdecode(bgr, cv::IMREAD_COLOR));
    // -1 for a frame too small for the stripe, or one that is not 8-bit BGR.
    if (bgr.cols < cellSize * numberBits || bgr.rows < cellSize || bgr.type() != CV_8UC3)
        return -1;
    const int top = stripeTop(bgr.rows);
    int number = 0;
    for (int bit = 0; bit < numberBits; ++bit) {
        // Averages only each cell's inner 4x4, 2 pixels in from every edge, so blur and
        // compression at the cell borders do not flip a bit.
        const cv::Scalar mean =
            cv::mean(bgr(cv::Rect(bit * cellSize + 2, top + 2, cellSize - 4, cellSize - 4)));
        // A cell brighter than mid grey on average over its three channels is a 1.
        if ((mean[0] + mean[1] + mean[2]) / 3 > 128)
            number |= 1 << bit;
    }
    return number;
}

int frameNumber(const QImage &image)
{
    // RGB is read as if it were BGR, which is harmless because the test averages all three
    // channels.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    // Wraps rgb's pixels without copying them, and rgb outlives the call.
    const cv::Mat view(rgb.height(), rgb.width(), CV_8UC3, const_cast<uchar *>(rgb.constBits()),
                       static_cast<size_t>(rgb.bytesPerLine()));
    return frameNumber(view);
}
