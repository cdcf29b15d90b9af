#ifndef KEPTFRAMESURFACE_H
#define KEPTFRAMESURFACE_H

#include <QAbstractVideoSurface>
#include <QVideoFrame>

class QPainter;
class QRectF;

// The media player's video output that keeps the last frame presented,
// also once the player has stopped: at the end of a video the back end
// flushes and stops its output, and a surface that let its frame go then
// would leave the picture black.
class KeptFrameSurface : public QAbstractVideoSurface
{
    Q_OBJECT

public:
    explicit KeptFrameSurface(QObject *parent = nullptr);

    QList<QVideoFrame::PixelFormat> supportedPixelFormats(
        QAbstractVideoBuffer::HandleType handleType) const override;
    bool present(const QVideoFrame &frame) override;

    bool hasFrame() const { return frame.isValid(); }
    QSize frameSize() const { return frame.size(); }
    // Where the kept frame starts in the video, in microseconds; -1 when the
    // back end did not say.
    qint64 frameStartTime() const { return frame.startTime(); }
    // Draws the kept frame into the area; false when there is none to draw.
    bool paint(QPainter *painter, const QRectF &area);

signals:
    void framePresented();

private:
    QVideoFrame frame;
};

#endif
