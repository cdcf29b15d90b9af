#ifndef VIEWMOUSE_H
#define VIEWMOUSE_H

#include <QGraphicsView>
#include <QPoint>
#include <QPointF>
#include <QTest>
#include <QWindow>

// Drives a shown graphics view with the mouse at scene positions, through
// its window as the platform would: presses, moves that carry the buttons
// held, releases. (QTest's widget overloads only move the cursor in Qt 5,
// which the offscreen platform turns into no mouse move at all.)
class ViewMouse
{
public:
    explicit ViewMouse(QGraphicsView *view)
        : view(view)
    {
    }

    void press(const QPointF &at, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(window(), button, Qt::NoModifier, windowPoint(at));
    }

    void move(const QPointF &to) { QTest::mouseMove(window(), windowPoint(to)); }

    void release(const QPointF &at, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseRelease(window(), button, Qt::NoModifier, windowPoint(at));
    }

    // Pressed at one point, moved to the other and released there.
    void drag(const QPointF &from, const QPointF &to, Qt::MouseButton button = Qt::LeftButton)
    {
        press(from, button);
        move(to);
        release(to, button);
    }

    void click(const QPointF &at, Qt::MouseButton button = Qt::LeftButton) { drag(at, at, button); }

    void doubleClick(const QPointF &at)
    {
        QTest::mouseDClick(window(), Qt::LeftButton, Qt::NoModifier, windowPoint(at));
    }

    // A press delivered straight to the viewport, as when the release of an
    // earlier press never came.
    void pressAgain(const QPointF &at)
    {
        const QPoint local = view->mapFromScene(at);
        QMouseEvent press(QEvent::MouseButtonPress, local, view->viewport()->mapToGlobal(local),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &press);
    }

private:
    QWindow *window() const { return view->window()->windowHandle(); }

    QPoint windowPoint(const QPointF &scenePos) const
    {
        return view->viewport()->mapTo(view->window(), view->mapFromScene(scenePos));
    }

    QGraphicsView *view;
};

#endif
