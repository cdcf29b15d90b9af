#ifndef MEASURETOOL_HALFCIRCLE_H
#define MEASURETOOL_HALFCIRCLE_H

#include "measuretool_circle.h"

// Measures a circle from its centre, the press, out to the release.
class MeasureTool_HalfCircle : public MeasureTool_Circle
{
public:
    using MeasureTool_Circle::MeasureTool_Circle;

protected:
    std::unique_ptr<MeasureCircle> createItem() const override;
};

#endif
