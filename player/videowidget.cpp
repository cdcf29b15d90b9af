#include "videowidget.h"

#include "keptframesurface.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

VideoWidget::VideoWidget(QWidget *parent)
    : QVideoWidget(parent)
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);

    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);

    setAttribute(Qt::WA_OpaquePaintEvent);

    surface = new KeptFrameSurface(this);
    connect(surface, &KeptFrameSurface::framePresented, this, QOverload<>::of(&QWidget::update));
}

QRect VideoWidget::pictureRect() const
{
    if (!surface->hasFrame())
        return QRect();
    QRect picture(QPoint(), surface->frameSize().scaled(size(), Qt::KeepAspectRatio));
    picture.moveCenter(rect().center());
    return picture;
}

void VideoWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().window());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    surface->paint(&painter, pictureRect());
}

// A child widget cannot show itself full screen on its own: the video
// widget's own switch makes it a window first and puts it back after.
void VideoWidget::setFullScreenMode(bool on)
{
    setFullScreen(on);
}

void VideoWidget::toggleFullScreen()
{
    setFullScreen(!isFullScreen());
}

void VideoWidget::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && isFullScreen()) {
        setFullScreen(false);
        event->accept();
        return;
    }
    // Qt::Key_Enter is the keypad's Enter; the main Return key is not meant.
    if (event->key() == Qt::Key_Enter && event->modifiers().testFlag(Qt::AltModifier)) {
        toggleFullScreen();
        event->accept();
        return;
    }
    QVideoWidget::keyPressEvent(event);
}

void VideoWidget::mousePressEvent(QMouseEvent *event)
{
    QVideoWidget::mousePressEvent(event);
}

void VideoWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    toggleFullScreen();
    event->accept();
}

// Full screen, the video is a window of its own that the window manager can
// close. The close is let through, so that closing every window at exit
// does not stop here; once hidden, the video goes back into its window.
void VideoWidget::closeEvent(QCloseEvent *event)
{
    if (isWindow() && parentWidget())
        QMetaObject::invokeMethod(this, [this] { setFullScreen(false); }, Qt::QueuedConnection);
    QVideoWidget::closeEvent(event);
}
