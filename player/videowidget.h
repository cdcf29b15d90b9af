#ifndef VIDEOWIDGET_H
#define VIDEOWIDGET_H

#include <QVideoWidget>

class KeptFrameSurface;

// The player's video surface on black. It shows the frame that its output
// surface keeps, in proportion, so that the picture stays when the video has
// ended. A double click, Alt with the keypad Enter key, and Escape from full
// screen switch between full screen and the player window; closing the
// full-screen video returns it as well.
class VideoWidget : public QVideoWidget
{
    Q_OBJECT

public:
    explicit VideoWidget(QWidget *parent = nullptr);

    void setFullScreenMode(bool on);
    // What the media player is to present its frames to.
    KeptFrameSurface *videoSurface() const { return surface; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void toggleFullScreen();
    // Where the frame is drawn, in proportion; empty without one.
    QRect pictureRect() const;

    KeptFrameSurface *surface = nullptr;
};

#endif
