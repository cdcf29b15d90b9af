#ifndef POSITIONSLIDER_H
#define POSITIONSLIDER_H

#include <QSlider>

// The player's time slider. A click on the groove takes the handle to the
// second under the pointer and holds it there for a drag, where a plain
// slider would step a page on, away from the second the video is at.
class PositionSlider : public QSlider
{
    Q_OBJECT

public:
    explicit PositionSlider(QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QRect handleRect() const;
    int valueAt(const QPoint &point) const;
};

#endif
