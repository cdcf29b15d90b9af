#ifndef ENGINERIG_H
#define ENGINERIG_H

#include "scriptedcamera.h"
#include "sysfsfixture.h"

#include <QImage>
#include <QObject>
#include <QPair>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>

class Controller;
class ProcessingThread;

// The whole engine on one scripted camera (device index 0, listed in a
// fixture tree with the rig's VID/PID), wired as the main window wires it:
// frames and recording reports arrive queued in the test's thread.
class EngineRig : public QObject
{
public:
    static constexpr int vid = 0x0C45;
    static constexpr int pid = 0x6366;

    explicit EngineRig(const CameraScript &script, QSize asked = QSize(), int capacity = 5);
    ~EngineRig() override;

    Controller &engine() { return *controller; }
    ProcessingThread *processing();
    ScriptedDevice &camera() { return *device; }
    SysfsFixture &devices() { return sysfs; }

    // Frames numbered first .. end - 1; both -1 when the span did not come.
    struct Span
    {
        int first = -1;
        int end = -1;
    };

    void start();
    // The engine's whole teardown; the engine is gone afterwards.
    void stop();
    // Holds the camera and waits until every frame it delivered was shown.
    bool drain();
    void resume();
    // Records at least `count` frames to `name` between two drains: the file
    // gets exactly the span, and the camera is held afterwards.
    Span record(const QString &name, int count);

    QVector<QImage> frames;
    QVector<QPair<QString, int>> statuses;
    // What recordingFailed said, as {name, reason, kept as}, and
    // recordingFileMoved, as {name, new name}, in order.
    QVector<QStringList> failures;

private:
    bool waitUntil(const std::function<bool()> &condition);

    SysfsFixture sysfs;
    std::shared_ptr<ScriptedDevice> device;
    std::unique_ptr<Controller> controller;
};

// What an AVI file holds, read back with OpenCV.
struct AviContents
{
    bool opened = false;
    int frameCount = 0;
    QSize size;
    int fourcc = 0;
    double fps = 0;
    QVector<int> numbers;
    QVector<cv::Mat> firstFrames;   // the first few, for pixel checks
    cv::Mat lastFrame;

    // Frames numbered one after the other, without a gap; at least one.
    bool unbroken() const;
    // The file as its pictures: a picture that lasts several frames once.
    AviContents pictures() const;
};
AviContents readAvi(const QString &path);
// The bytes of each frame's chunk, as FFmpeg's demuxer reads them.
QVector<QByteArray> aviChunks(const QString &path);
// The frames of a camera's JPEG bytes, as its queue would hold one.
cv::Mat jpegRow(const QByteArray &bytes);

#endif
