#ifndef WINDOWPLACEMENT_H
#define WINDOWPLACEMENT_H

#include <QRect>
#include <QScreen>
#include <QWidget>
#include <algorithm>

// Places a new top-level window centred over the window it is opened from,
// within that window's screen. Left without a position of its own, a window
// manager may pin it to the screen's corner, over the other window's menus.
// Nothing without a window to open from.
inline void centreOverWindow(QWidget *window, const QWidget *opener)
{
    if (!opener)
        return;
    const QWidget *over = opener->window();
    QRect place(QPoint(), window->size());
    place.moveCenter(over->frameGeometry().center());
    if (const QScreen *screen = over->screen()) {
        const QRect available = screen->availableGeometry();
        place.moveLeft(std::max(available.left(), std::min(place.left(),
                                                          available.right() - place.width() + 1)));
        place.moveTop(std::max(available.top(), std::min(place.top(),
                                                        available.bottom() - place.height() + 1)));
    }
    window->move(place.topLeft());
}

#endif
