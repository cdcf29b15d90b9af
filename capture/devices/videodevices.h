#ifndef VIDEODEVICES_H
#define VIDEODEVICES_H

#include <QString>
#include <QVector>

// One capture node of the kernel's video device list, with the texts the
// camera lookup matches against.
struct VideoDevice
{
    int index = -1;          // N of /dev/videoN, what cv::VideoCapture::open takes
    QString devicePath;      // carries "vid_xxxx&pid_yyyy" for a USB camera
    QString friendlyName;    // the node's name
    QString description;     // the USB device's product text
    QString nodePath;        // the device node to query for formats
};

// The platform's list of video-input devices.
class VideoDevices
{
public:
    virtual ~VideoDevices() = default;
    // Capture nodes only, in increasing index.
    virtual QVector<VideoDevice> captureDevices() const = 0;
};

#endif
