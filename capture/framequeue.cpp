/*
 * A mutex-guarded deque. Push blocks on notFull at the limit, pop takes the front without blocking
 * and wakes one pusher, and waitForFrame lets the consumer sleep on notEmpty.
 */
#include "framequeue.h"

#include <QMutexLocker>

#include <algorithm>
#include <utility>

FrameQueue::FrameQueue(int capacity)
    : limit(std::max(1, capacity))
{
}

void FrameQueue::push(const cv::Mat &frame, const FrameTiming &timing, const FrameForm &form)
{
    if (frame.empty())
        return;
    QMutexLocker locker(&mutex);
    // A loop, not an if: a woken pusher checks again, since another push may have taken the slot
    // or the wake may be spurious.
    while (static_cast<int>(frames.size()) >= limit)
        notFull.wait(&mutex);
    frames.push_back({frame, timing, form});
    notEmpty.wakeOne();
}

void FrameQueue::waitForFrame(unsigned long msecs)
{
    QMutexLocker locker(&mutex);
    // No loop: the caller pops again and treats an empty result as an idle turn.
    if (frames.empty())
        notEmpty.wait(&mutex, msecs);
}

cv::Mat FrameQueue::pop(FrameTiming *timing, FrameForm *form)
{
    QMutexLocker locker(&mutex);
    if (frames.empty())
        return cv::Mat();
    Entry entry = std::move(frames.front());
    frames.pop_front();
    notFull.wakeOne();
    if (timing)
        *timing = entry.timing;
    if (form)
        *form = entry.form;
    return entry.frame;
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
    // Every slot is free now, so every blocked pusher may go on.
    notFull.wakeAll();
}
