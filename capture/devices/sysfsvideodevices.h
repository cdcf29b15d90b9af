#ifndef SYSFSVIDEODEVICES_H
#define SYSFSVIDEODEVICES_H

#include "videodevices.h"

// The video4linux class folder of sysfs: one videoN entry per node, whose
// "device" link leads up to the USB device with its IDs.
class SysfsVideoDevices : public VideoDevices
{
public:
    SysfsVideoDevices(const QString &root, const QString &nodeFolder);
    QVector<VideoDevice> captureDevices() const override;

private:
    bool readDevice(const QString &name, VideoDevice *device) const;

    const QString root;
    const QString nodeFolder;
};

#endif
