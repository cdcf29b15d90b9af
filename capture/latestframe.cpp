/*
 * Keeps only the newest image. Post overwrites pending and queues deliver on the event loop only
 * when no delivery is queued; deliver takes pending and resets the flag under the mutex.
 */
#include "latestframe.h"

#include <QMutexLocker>
#include <utility>

LatestFrame::LatestFrame(QObject *parent)
    : QObject(parent)
{
}

void LatestFrame::post(const QImage &frame)
{
    {
        QMutexLocker locker(&mutex);
        pending = frame;
        // A queued delivery will take this newer frame, so no second one is posted.
        if (std::exchange(deliveryPosted, true))
            return;
    }
    QMetaObject::invokeMethod(this, &LatestFrame::deliver, Qt::QueuedConnection);
}

void LatestFrame::clear()
{
    QMutexLocker locker(&mutex);
    pending = QImage();
}

bool LatestFrame::isWaiting() const
{
    QMutexLocker locker(&mutex);
    return !pending.isNull();
}

void LatestFrame::deliver()
{
    QImage frame;
    {
        QMutexLocker locker(&mutex);
        frame = std::exchange(pending, QImage());
        deliveryPosted = false;
    }
    // Null when clear ran between post and deliver.
    if (!frame.isNull())
        emit frameArrived(frame);
}
