#ifndef FRAMELABEL_H
#define FRAMELABEL_H

#include "mousedata.h"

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

private:
    MouseData mouseData;
    QPoint startPoint;
    QPoint mouseCursorPos;
    bool drawBox = false;
    QRect box;
    bool showCross = false;
};

#endif
