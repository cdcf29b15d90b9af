#ifndef VIDEODEVICESFACTORY_H
#define VIDEODEVICESFACTORY_H

#include <functional>
#include <memory>

class VideoDevices;

// Every lookup of a camera reads the device list this factory makes, so that
// another list (a fixture tree in the tests) can take the kernel's place.
using VideoDevicesFactory = std::function<std::unique_ptr<VideoDevices>()>;

std::unique_ptr<VideoDevices> createVideoDevices();
// A null factory restores the kernel's list: /sys/class/video4linux, with
// the device nodes in /dev.
void setVideoDevicesFactory(VideoDevicesFactory factory);

#endif
