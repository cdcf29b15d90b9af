#ifndef MOUSEDATA_H
#define MOUSEDATA_H

#include <QRect>

// What the live-view label reports about a finished selection box or a
// right click.
struct MouseData
{
    QRect selectionBox;
    bool leftButtonRelease = false;
    bool rightButtonRelease = false;
};

#endif
