/*
 * Shows live camera frames in a label, scaled to fill it, and turns mouse input into selection
 * boxes and signals. setLiveFrame keeps the frame and scales it into a pixmap whose cache key is
 * remembered. showsLiveFrame compares that key with the shown pixmap, and the size hints and
 * rescaling on resize depend on that test. Press, move and release build a box that paintEvent
 * draws and newMouseData carries on left release. Full screen makes the label its own window,
 * which Esc or a close request leaves through onExitFullScreen.
 */
#include "framelabel.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <utility>

FrameLabel::FrameLabel(QWidget *parent)
    : QLabel(parent)
{
    // Dark grey fills the label whenever no frame covers it; without autofill the palette's
    // background is not painted.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setBrush(QPalette::All, backgroundRole(), Qt::darkGray);
    setPalette(pal);
}

void FrameLabel::setLiveFrame(const QImage &frame)
{
    this->frame = frame;
    showLiveFrame();
}

QImage FrameLabel::liveFrame() const
{
    return showsLiveFrame() ? frame : QImage();
}

// Not once the label was given another picture, or cleared.
bool FrameLabel::showsLiveFrame() const
{
    // Setting another pixmap, or clearing, changes the shown key, so a replaced live frame stops
    // counting.
    return !frame.isNull() && pixmap(Qt::ReturnByValue).cacheKey() == shownKey;
}

// What the label's own scaled contents would show: the frame scaled
// smoothly to the contents' device pixels, ignoring its aspect ratio.
void FrameLabel::showLiveFrame()
{
    if (frame.isNull()) {
        clear();
        return;
    }
    const qreal ratio = devicePixelRatioF();
    // Example: contents of 400x300 at ratio 1.5 scale the frame to 600x450 device pixels; an empty
    // label still gets 1x1.
    const QSize target = (contentsRect().size() * ratio).expandedTo(QSize(1, 1));
    QImage scaled;
    // RGB888 frames are first copied into an RGB32 buffer, reused while the frame size stays the
    // same. Source mode overwrites its pixels instead of blending with the old ones.
    if (frame.format() == QImage::Format_RGB888) {
        if (converted.size() != frame.size())
            converted = QImage(frame.size(), QImage::Format_RGB32);
        QPainter painter(&converted);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, frame);
        painter.end();
        scaled = converted.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } else {
        scaled = frame.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QPixmap pixmap = QPixmap::fromImage(std::move(scaled));
    // With the ratio set, the pixmap's logical size matches the contents rectangle.
    pixmap.setDevicePixelRatio(ratio);
    shownKey = pixmap.cacheKey();
    // Asks the layout again, which sees the frame's size, as before.
    setPixmap(pixmap);
}

QSize FrameLabel::liveFrameHint() const
{
    const QMargins margins = contentsMargins();
    // Example: a 1280x1024 frame with 2-pixel margins on every side hints 1284x1028.
    return frame.size() + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FrameLabel::sizeHint() const
{
    return showsLiveFrame() ? liveFrameHint() : QLabel::sizeHint();
}

QSize FrameLabel::minimumSizeHint() const
{
    return showsLiveFrame() ? liveFrameHint() : QLabel::minimumSizeHint();
}

void FrameLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    // Rescaled only while the live frame is the one shown, so another picture set on the label
    // stays untouched.
    if (showsLiveFrame())
        showLiveFrame();
}

void FrameLabel::enterFullScreen()
{
    // setWindowFlags hides the widget, so each flag change is followed by a show call.
    setWindowFlags(Qt::Dialog);
    showFullScreen();
}

void FrameLabel::exitFullScreen()
{
    setWindowFlags(Qt::SubWindow);
    showNormal();
}

QPoint FrameLabel::getMouseCursorPos() const
{
    return mouseCursorPos;
}

void FrameLabel::setMouseCursorPos(const QPoint &pos)
{
    mouseCursorPos = pos;
}

void FrameLabel::setCrossVisible(bool visible)
{
    if (visible == showCross)
        return;
    showCross = visible;
    update();
}

bool FrameLabel::isCrossVisible() const
{
    return showCross;
}

void FrameLabel::mousePressEvent(QMouseEvent *event)
{
    setMouseCursorPos(event->localPos().toPoint());
    if (event->button() == Qt::LeftButton) {
        startPoint = mouseCursorPos;
        box = QRect(startPoint, QSize(0, 0));
        drawBox = true;
    }
}

void FrameLabel::mouseMoveEvent(QMouseEvent *event)
{
    setMouseCursorPos(event->localPos().toPoint());
    if (drawBox) {
        // Dragging up or left gives a negative width or height, kept as it is.
        box.setWidth(mouseCursorPos.x() - startPoint.x());
        box.setHeight(mouseCursorPos.y() - startPoint.y());
    }
    emit onMouseMoveEvent();
}

void FrameLabel::mouseReleaseEvent(QMouseEvent *event)
{
    setMouseCursorPos(event->localPos().toPoint());
    if (event->button() == Qt::LeftButton) {
        mouseData.leftButtonRelease = true;
        if (drawBox) {
            drawBox = false;
            mouseData.selectionBox = box;
            emit newMouseData(mouseData);
        }
        // Cleared again, so the next emission does not carry a stale release.
        mouseData.leftButtonRelease = false;
    } else if (event->button() == Qt::RightButton) {
        if (drawBox) {
            // A right click abandons the box being drawn.
            drawBox = false;
        } else {
            mouseData.rightButtonRelease = true;
            emit newMouseData(mouseData);
            mouseData.rightButtonRelease = false;
        }
    }
}

void FrameLabel::mouseDoubleClickEvent(QMouseEvent *)
{
    emit onMouseDoubleClickE();
}

void FrameLabel::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        emit onExitFullScreen();
    // Every key is accepted, Esc or not, so none reaches the parent.
    event->accept();
}

// Full screen, the live view is a window of its own; closing it would leave
// the main window without a picture, so a close takes it back, as Esc does.
void FrameLabel::closeEvent(QCloseEvent *event)
{
    if (!isWindow()) {
        QLabel::closeEvent(event);
        return;
    }
    event->ignore();
    emit onExitFullScreen();
}

void FrameLabel::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);

    QPainter painter(this);
    if (drawBox) {
        painter.setPen(QPen(Qt::blue, 1));
        painter.drawRect(box);
    }
    if (showCross) {
        painter.setPen(Qt::blue);
        // The cross runs through the middle of the whole widget, margins included.
        const qreal w = width();
        const qreal h = height();
        painter.drawLine(QLineF(0, h / 2, w, h / 2));
        painter.drawLine(QLineF(w / 2, 0, w / 2, h));
    }
    if (isFullScreen()) {
        QFont hintFont = font();
        hintFont.setPointSize(14);
        painter.setFont(hintFont);
        painter.setPen(Qt::black);
        painter.drawText(QPoint(10, 20), tr("Press Esc to exit full-screen mode"));
    }
}
