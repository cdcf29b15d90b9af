#ifndef CAMERAINUSE_H
#define CAMERAINUSE_H

#include <functional>

// Whether another program holds the camera on the device index. While one
// streams from it, a V4L2 driver refuses anyone else's format and buffer
// requests with EBUSY, and OpenCV's open of the camera fails on its format
// request; the device node is asked for no buffers at all, which changes
// nothing whatever the answer.
bool isCameraInUse(int deviceIndex);

// Another source of the answer (the tests' scripted cameras); a null one
// restores the device node's.
using CameraInUseQuery = std::function<bool(int deviceIndex)>;
void setCameraInUseQuery(CameraInUseQuery query);

#endif
