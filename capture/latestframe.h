#ifndef LATESTFRAME_H
#define LATESTFRAME_H

#include <QImage>
#include <QMutex>
#include <QObject>

// Hands frames from the processing thread to the object's own thread, at
// most one at a time: a newer frame replaces one not yet delivered, so a
// receiver that falls behind holds one frame, not a queue of them.
class LatestFrame : public QObject
{
    Q_OBJECT

public:
    explicit LatestFrame(QObject *parent = nullptr);

    // From any thread.
    void post(const QImage &frame);
    // Drops a frame not yet delivered.
    void clear();
    // From any thread: a frame posted is still to be delivered, so that a
    // newer one need not be made yet.
    bool isWaiting() const;

signals:
    // In the object's own thread, from its event loop.
    void frameArrived(const QImage &frame);

private:
    void deliver();

    mutable QMutex mutex;
    QImage pending;
    bool deliveryPosted = false;
};

#endif
