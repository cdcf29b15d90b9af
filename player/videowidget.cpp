#include "videowidget.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>

VideoWidget::VideoWidget(QWidget *parent)
    : QVideoWidget(parent)
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);

    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);

    setAttribute(Qt::WA_OpaquePaintEvent);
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
