#include "positionslider.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>

PositionSlider::PositionSlider(QWidget *parent)
    : QSlider(Qt::Horizontal, parent)
{
}

void PositionSlider::mousePressEvent(QMouseEvent *event)
{
    const bool onGroove = event->button() == Qt::LeftButton
                          && event->buttons() == Qt::LeftButton && minimum() != maximum()
                          && !handleRect().contains(event->pos());
    if (!onGroove) {
        QSlider::mousePressEvent(event);
        return;
    }
    setSliderPosition(valueAt(event->pos()));
    // Pressed again where the handle now is, the slider takes the press
    // as a grip on the handle, so that moving on drags it.
    QMouseEvent onHandle(event->type(), handleRect().center(), event->button(), event->buttons(),
                         event->modifiers());
    QSlider::mousePressEvent(&onHandle);
    event->setAccepted(onHandle.isAccepted());
}

QRect PositionSlider::handleRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

// The value that puts the middle of the handle under the point, as the
// slider itself reckons a drag.
int PositionSlider::valueAt(const QPoint &point) const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    return QStyle::sliderValueFromPosition(minimum(), maximum(),
                                           point.x() - handle.width() / 2 - groove.x(),
                                           groove.width() - handle.width(), option.upsideDown);
}
