/*
 * Starts from DrawingStyle's defaults and changes only the colours that differ.
 */
#include "drawingstyles.h"

DrawingStyles DrawingStyles::withoutFile()
{
    DrawingStyles styles;
    styles.drawStyle.pen.setColor(Qt::green);
    styles.measureStyle.pen.setColor(Qt::red);
    styles.measureStyle.color = Qt::blue;
    styles.textStyle.color = Qt::black;
    return styles;
}
