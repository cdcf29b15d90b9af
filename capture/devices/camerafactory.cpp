/*
 * A process-wide camera maker built on first use: createCamera asks it for a new, unopened
 * cv::VideoCapture, and setCameraFactory swaps the maker.
 */
#include "camerafactory.h"

#include "replaceablefactory.h"

namespace {

ReplaceableFactory<cv::VideoCapture> &cameras()
{
    static ReplaceableFactory<cv::VideoCapture> factory(
        [] { return std::make_unique<cv::VideoCapture>(); });
    return factory;
}

} // namespace

std::unique_ptr<cv::VideoCapture> createCamera()
{
    return cameras().create();
}

void setCameraFactory(CameraFactory factory)
{
    cameras().replace(std::move(factory));
}
