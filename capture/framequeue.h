#ifndef FRAMEQUEUE_H
#define FRAMEQUEUE_H

#include <QMutex>
#include <QWaitCondition>
#include <deque>
#include <opencv2/core.hpp>

// Bounded buffer between the capture thread (producer) and the processing
// thread (consumer). It holds shallow copies: no pixel is copied.
class FrameQueue
{
public:
    // A capacity below 1 is taken as 1: a queue that holds nothing would keep
    // every push waiting for ever.
    explicit FrameQueue(int capacity);
    FrameQueue(const FrameQueue &) = delete;
    FrameQueue &operator=(const FrameQueue &) = delete;

    // Waits while the queue is full; an empty frame is ignored at once.
    void push(const cv::Mat &frame);
    // Never waits: an empty cv::Mat when nothing is queued.
    cv::Mat pop();
    int size() const;
    int capacity() const { return limit; }
    void clear();

private:
    std::deque<cv::Mat> frames;
    mutable QMutex mutex;
    QWaitCondition notFull;
    const int limit;
};

#endif
