#include "keptframesurface.h"

#include <QImage>
#include <QPainter>
#include <QVideoSurfaceFormat>

KeptFrameSurface::KeptFrameSurface(QObject *parent)
    : QAbstractVideoSurface(parent)
{
}

// Formats a QImage draws without a conversion of its own; the back end
// converts the decoder's frames into one of them.
QList<QVideoFrame::PixelFormat> KeptFrameSurface::supportedPixelFormats(
    QAbstractVideoBuffer::HandleType handleType) const
{
    if (handleType != QAbstractVideoBuffer::NoHandle)
        return {};
    return {QVideoFrame::Format_RGB32, QVideoFrame::Format_ARGB32,
            QVideoFrame::Format_ARGB32_Premultiplied};
}

bool KeptFrameSurface::present(const QVideoFrame &presented)
{
    // The back end presents an empty frame as it flushes, at the end of the
    // video too.
    if (!presented.isValid())
        return true;
    if (presented.pixelFormat() != surfaceFormat().pixelFormat()) {
        setError(IncorrectFormatError);
        return false;
    }
    frame = presented;
    emit framePresented();
    return true;
}

bool KeptFrameSurface::paint(QPainter *painter, const QRectF &area)
{
    if (!frame.isValid() || !frame.map(QAbstractVideoBuffer::ReadOnly))
        return false;
    const QImage image(frame.bits(), frame.width(), frame.height(), frame.bytesPerLine(),
                       QVideoFrame::imageFormatFromPixelFormat(frame.pixelFormat()));
    painter->drawImage(area, image);
    frame.unmap();
    return true;
}
