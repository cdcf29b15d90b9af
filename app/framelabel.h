#ifndef FRAMELABEL_H
#define FRAMELABEL_H

#include "mousedata.h"

#include <QImage>
#include <QLabel>
#include <QPoint>
#include <QRect>

// The live-view picture: draws a selection box and an optional cross-hair
// over the frame and can leave its window to fill the screen.
class FrameLabel : public QLabel
{
    Q_OBJECT

public:
    explicit FrameLabel(QWidget *parent = nullptr);

    // Shows the frame stretched over the label, as its scaled contents
    // would, from a pixmap at the label's size: one of the frame's size
    // would cost a new buffer and a conversion of that size every frame.
    // The frame itself is kept whole for the photos, and the layout sees
    // its size as before.
    void setLiveFrame(const QImage &frame);
    // The frame shown, at its own size; null while none is.
    QImage liveFrame() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    void enterFullScreen();
    void exitFullScreen();
    QPoint getMouseCursorPos() const;
    void setMouseCursorPos(const QPoint &pos);
    // The blue cross-hair through the centre; shown at once.
    void setCrossVisible(bool visible);
    bool isCrossVisible() const;

signals:
    void newMouseData(MouseData mouseData);
    void onMouseMoveEvent();
    void onMouseDoubleClickE();
    // Esc, or a close of the full-screen window (Alt+F4, the title bar's button).
    void onExitFullScreen();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showLiveFrame();
    bool showsLiveFrame() const;
    QSize liveFrameHint() const;

    QImage frame;
    qint64 shownKey = 0;
    // Qt scales smoothly from 32-bit pixels only; one buffer kept for the
    // conversion spares a new one of a frame's size every frame.
    QImage converted;
    MouseData mouseData;
    QPoint startPoint;
    QPoint mouseCursorPos;
    bool drawBox = false;
    QRect box;
    bool showCross = false;
};

#endif
