#include "framequeue.h"

#include <QMutexLocker>

#include <algorithm>

FrameQueue::FrameQueue(int capacity)
    : limit(std::max(1, capacity))
{
}

void FrameQueue::push(const cv::Mat &frame)
{
    if (frame.empty())
        return;
    QMutexLocker locker(&mutex);
    while (static_cast<int>(frames.size()) >= limit)
        notFull.wait(&mutex);
    frames.push_back(frame);
}

cv::Mat FrameQueue::pop()
{
    QMutexLocker locker(&mutex);
    if (frames.empty())
        return cv::Mat();
    cv::Mat frame = frames.front();
    frames.pop_front();
    notFull.wakeOne();
    return frame;
}

int FrameQueue::size() const
{
    QMutexLocker locker(&mutex);
    return static_cast<int>(frames.size());
}

void FrameQueue::clear()
{
    QMutexLocker locker(&mutex);
    frames.clear();
    notFull.wakeAll();
}
