#ifndef CAMERAFACTORY_H
#define CAMERAFACTORY_H

#include <functional>
#include <memory>
#include <opencv2/videoio.hpp>

// Every camera the engine opens on a device index comes from this factory,
// so that another camera (a scripted one in the tests) can take its place.
using CameraFactory = std::function<std::unique_ptr<cv::VideoCapture>()>;

std::unique_ptr<cv::VideoCapture> createCamera();
// A null factory restores the real cv::VideoCapture.
void setCameraFactory(CameraFactory factory);

// Device indices are opened through V4L2 directly: the automatic choice
// tries a GStreamer pipeline first, which ignores size and format requests.
constexpr int cameraApi = cv::CAP_V4L2;

#endif
