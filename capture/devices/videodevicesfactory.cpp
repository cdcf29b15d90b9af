/*
 * A process-wide device-list maker built on first use: createVideoDevices returns a new list
 * reader, and setVideoDevicesFactory swaps the maker.
 */
#include "videodevicesfactory.h"

#include "replaceablefactory.h"
#include "sysfsvideodevices.h"

namespace {

ReplaceableFactory<VideoDevices> &deviceLists()
{
    // Each call builds a new reader, and its captureDevices reads the folders again each time, so
    // no list is cached.
    static ReplaceableFactory<VideoDevices> factory([] {
        return std::make_unique<SysfsVideoDevices>(QStringLiteral("/sys/class/video4linux"),
                                                   QStringLiteral("/dev"));
    });
    return factory;
}

} // namespace

std::unique_ptr<VideoDevices> createVideoDevices()
{
    return deviceLists().create();
}

void setVideoDevicesFactory(VideoDevicesFactory factory)
{
    deviceLists().replace(std::move(factory));
}
