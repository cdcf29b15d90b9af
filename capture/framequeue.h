#ifndef FRAMEQUEUE_H
#define FRAMEQUEUE_H

#include "frameform.h"
#include "frametiming.h"

#include <QMutex>
#include <QWaitCondition>
#include <deque>
#include <opencv2/core.hpp>

// Bounded buffer between the capture thread (producer) and the processing
// thread (consumer). It holds shallow copies, each with its timing and the
// form it came in: no pixel is copied.
class FrameQueue
{
public:
    // A capacity below 1 is taken as 1: a queue that holds nothing would keep
    // every push waiting for ever.
    explicit FrameQueue(int capacity);
    FrameQueue(const FrameQueue &) = delete;
    FrameQueue &operator=(const FrameQueue &) = delete;

    // Waits while the queue is full; an empty frame is ignored at once.
    void push(const cv::Mat &frame, const FrameTiming &timing = FrameTiming(),
              const FrameForm &form = FrameForm());
    // Never waits: an empty cv::Mat when nothing is queued. The frame's
    // timing and form go where they are asked for.
    cv::Mat pop(FrameTiming *timing = nullptr, FrameForm *form = nullptr);
    // Waits until a frame is queued, or for at most msecs.
    void waitForFrame(unsigned long msecs);
    int size() const;
    int capacity() const { return limit; }
    void clear();

private:
    struct Entry
    {
        cv::Mat frame;
        FrameTiming timing;
        FrameForm form;
    };

    std::deque<Entry> frames;
    mutable QMutex mutex;
    QWaitCondition notFull;
    QWaitCondition notEmpty;
    const int limit;
};

#endif
