#ifndef DRAWINGSTYLES_H
#define DRAWINGSTYLES_H

#include "drawingstyle.h"

// The three styles of an annotation window, in the order of the style file.
struct DrawingStyles
{
    // What a window draws with when it has no style file: green drawings,
    // red measurements with blue labels, black notes.
    static DrawingStyles withoutFile();

    DrawingStyle drawStyle;
    DrawingStyle measureStyle;
    DrawingStyle textStyle;
};

#endif
