#ifndef SCRIPTEDCAMERA_H
#define SCRIPTEDCAMERA_H

#include <QByteArray>
#include <QElapsedTimer>
#include <QImage>
#include <QMap>
#include <QMutex>
#include <QSize>
#include <QVector>
#include <memory>
#include <opencv2/videoio.hpp>

// How a simulated camera behaves.
struct CameraScript
{
    // Calls that throw a cv::Exception, as OpenCV does for a failing driver.
    enum Call { Open = 1, Read = 2, Set = 4, Get = 8 };

    // What the frames show: the smooth picture compresses to a tenth of what
    // a real specimen's fine detail and sensor noise make.
    enum Picture { Smooth, Specimen };

    QSize defaultSize{640, 480};   // delivered after open and after a refused size
    QVector<QSize> sizes;          // further sizes it grants when asked
    bool opens = true;             // false: open() fails
    // Another program streams from it: open() fails, as OpenCV's does, and
    // the device node says the camera is in use.
    bool inUseElsewhere = false;
    int frameIntervalMs = 5;       // each read waits this long, as a sensor would
    // The waits of the first reads after each opening or size change, before
    // frameIntervalMs: 0 for frames the driver already holds, as in the burst
    // that follows a camera's start.
    QVector<int> firstReadWaitsMs;
    // The camera's own times of its frames (CAP_PROP_POS_MSEC), this far
    // apart by their numbers: by default frameIntervalMs, as a driver's
    // clock; 0: it gives none, as some back ends do.
    double stampIntervalMs = -1;
    // A sensor that takes frames on its own clock, frameIntervalMs apart,
    // whether they are read or not: a read waits for the next one due, and
    // those a slow reader missed are gone, as a driver drops them.
    bool freeRunning = false;
    // Frames the camera drops itself: their numbers and times pass without
    // them.
    QVector<int> lostFrames;
    Picture picture = Smooth;
    int throwsFrom = 0;            // Call flags
    // The OpenCV type of the frames: the BGR picture as grey, BGRA or its
    // first two channels, with 16-bit samples 257 times the 8-bit ones. Of
    // any but 8-bit BGR it gives pixels, as a back end that makes them.
    int frameType = CV_8UC3;
    // Told not to convert (CAP_PROP_CONVERT_RGB 0), it gives what its format
    // holds, as OpenCV's V4L2 back end does: asked for Motion-JPEG, its JPEG
    // bytes in one row; else, and at these sizes, where it has no
    // Motion-JPEG, the buffer of its other format: YUYV or UYVY packed
    // (CV_8UC2), RGB24 (RGB3, CV_8UC3 in that order) or YUV420 (YU12, one
    // channel half as tall again).
    QVector<QSize> withoutMotionJpeg;
    QByteArray otherFormat = "YUYV";
    // False: its Motion-JPEG leaves the Huffman tables out (the AVI1 form).
    bool huffmanTables = true;
    // Frames whose JPEG bytes a USB error cut short: half of them come.
    QVector<int> cutFrames;
};

// One simulated camera: what it is, and what was done to it. Shared by the
// bench and the cameras opened on it; safe to use from any thread.
class ScriptedDevice
{
public:
    explicit ScriptedDevice(const CameraScript &script);

    CameraScript script() const;
    void setScript(const CameraScript &script);

    // Holds back frames: reads wait until released, as from a stalled camera.
    void setHeld(bool held);

    bool isPlugged() const;
    int index() const;             // -1 while unplugged
    int openCount() const;         // successful opens
    int sizeRequests() const;      // set() calls for width or height
    int fourccRequests() const;
    double lastFourcc() const;
    // CAP_PROP_CONVERT_RGB as last set; true, OpenCV's default, before.
    bool lastConvertRgb() const;
    int lastApiPreference() const;
    int framesDelivered() const;   // the next frame gets this number
    int framesRead() const;        // less the frames the camera dropped
    int readsUnderWay() const;     // reads begun and not yet returned

private:
    friend class CameraBench;
    friend class ScriptedCamera;

    mutable QMutex mutex;
    CameraScript currentScript;
    int pluggedIndex = -1;
    int generation = 0;
    int opens = 0;
    int sizeCalls = 0;
    int fourccCalls = 0;
    double fourcc = 0;
    bool convertRgb = true;
    int apiPreference = -1;
    int frames = 0;
    int reads = 0;
    int readsInProgress = 0;
    bool held = false;
    // The free-running sensor's clock, started by its first read.
    QElapsedTimer sensorClock;
};

// The process-wide set of plugged simulated cameras, by device index.
class CameraBench
{
public:
    static CameraBench &instance();

    std::shared_ptr<ScriptedDevice> plug(int index, const CameraScript &script = CameraScript());
    // Plugs a device back (possibly under another index); cameras opened
    // before it was unplugged stay dead, as a real handle does.
    void plug(int index, const std::shared_ptr<ScriptedDevice> &device);
    void unplug(int index);
    std::shared_ptr<ScriptedDevice> device(int index) const;
    // Unplugs everything.
    void clear();

private:
    CameraBench() = default;
    mutable QMutex mutex;
    QMap<int, std::shared_ptr<ScriptedDevice>> devices;
};

// Makes the engine's camera factory produce scripted cameras, and the
// question whether one is in use ask the bench / restores the real ones and
// empties the bench.
void installScriptedCameras();
void removeScriptedCameras();

// A cv::VideoCapture that opens the bench's device at an index and delivers
// numbered frames.
class ScriptedCamera : public cv::VideoCapture
{
public:
    ScriptedCamera() = default;
    ~ScriptedCamera() override;

    using cv::VideoCapture::open;
    bool open(int index, int apiPreference) override;
    bool isOpened() const override;
    bool read(cv::OutputArray image) override;
    bool set(int propId, double value) override;
    double get(int propId) const override;
    void release() override;

private:
    bool applySize();
    void throwIfScripted(CameraScript::Call call) const;
    // The format it delivers at its size.
    int palette() const;
    cv::Mat frameAsDelivered(int number, const CameraScript &script) const;

    std::shared_ptr<ScriptedDevice> device;
    int generation = 0;
    QSize size;
    QSize requested;
    double fourcc = 0;
    bool convertRgb = true;
    int readsSinceStart = 0;
    double lastStamp = 0;
};

// The time the camera gives frame `number`: an hour of a steady clock on,
// as a driver's would be.
double scriptedStamp(int number, double intervalMs);
// The script with the camera's own times as far apart as the frames of a
// file the engine records `width` wide (19200 / width a second, measured or
// not; by default of the script's size): each frame delivered then has a
// place of its own in the file, however fast the frames come.
CameraScript atRecordingRate(CameraScript script, int width = 0);
// Of frame `number`, for a file recorded `width` wide, likewise.
double recordingRateStamp(int number, int width);

// The content of frame `number` at `size`: a microscope-like BGR picture
// with the number written as black and white 8x8 cells along the bottom (16
// bits, least significant first; at least 128 pixels wide). A specimen's
// picture drifts a little from frame to frame, as a stage does.
cv::Mat scriptedFrame(const QSize &size, int number,
                      CameraScript::Picture picture = CameraScript::Smooth);
// The same frame as a camera delivering frames of `type` would.
cv::Mat scriptedFrame(const QSize &size, int number, int type, CameraScript::Picture picture);
// The camera's Motion-JPEG picture of the frame, made once and kept while
// there is room: its bytes in one row of CV_8UC1, not to be changed.
cv::Mat scriptedJpeg(const QSize &size, int number, CameraScript::Picture picture,
                     bool huffmanTables = true);
// The frame packed as YUYV (CV_8UC2), as a camera sends it.
cv::Mat yuyvFrame(const cv::Mat &bgr);
// Reads the number back (also from a Motion-JPEG round trip, or a camera's
// JPEG bytes); -1 when the picture is too small to carry it.
int frameNumber(const cv::Mat &bgr);
int frameNumber(const QImage &image);

#endif
