/*
 * Makes the circle tool's press create a half-circle item.
 */
#include "measuretool_halfcircle.h"

#include "measurehalfcircle.h"

std::unique_ptr<MeasureCircle> MeasureTool_HalfCircle::createItem() const
{
    return std::make_unique<MeasureHalfCircle>(measureStyle());
}
