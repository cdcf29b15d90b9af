#ifndef DEVICEFINDER_H
#define DEVICEFINDER_H

#include <memory>
#include <utility>
#include <vector>

class VideoDevices;
struct VideoDevice;

// Finds a camera among the video-input devices by the USB IDs in its device
// path or by its name. Short-lived: one per lookup.
class DeviceFinder
{
public:
    // Reads the device list that createVideoDevices() makes.
    DeviceFinder();
    ~DeviceFinder();
    DeviceFinder(const DeviceFinder &) = delete;
    DeviceFinder &operator=(const DeviceFinder &) = delete;

    // Index of the first device whose path contains vidPidPattern or, failing
    // that, whose name contains namePattern; -1 when none does. Empty
    // patterns match nothing; the device texts are upper-cased first.
    int findDevice(const char *namePattern, const char *vidPidPattern);
    // As findDevice; a match by path also fills formats with its frame sizes.
    int findDeviceWithFormats(const char *namePattern, const char *vidPidPattern,
                              std::vector<std::pair<int, int>> *formats);

    // The process-wide user count of the platform's device interface; Linux
    // needs no set-up, so these only count.
    bool initCom();
    bool uninitCom();

private:
    enum class Match { None, Path, Name };
    int find(const char *namePattern, const char *vidPidPattern, Match *how,
             VideoDevice *found);

    std::unique_ptr<VideoDevices> devices;
};

// Writes index, vid and pid and returns 1 when a device carries the IDs;
// returns 0 and leaves the outputs alone otherwise.
int findCameraByVidPid(int vid, int pid, int *index, int *vidOut, int *pidOut);
// True only when the camera on index delivers a first frame of exactly that
// size after being asked for it.
bool probeCameraSize(int index, int width, int height);
bool isCameraPresent(int vid, int pid);
bool findCameraWithFormats(int vid, int pid, std::vector<std::pair<int, int>> *formats);
// The index of the first known microscope model found, else -1.
int findFirstKnownCamera(const char *namePattern);
// Appends the discrete frame sizes of the node's capture formats; false when
// the node cannot be opened or queried.
bool listCaptureFormats(const VideoDevice &device, std::vector<std::pair<int, int>> *formats);

#endif
