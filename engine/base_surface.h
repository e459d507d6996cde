#pragma once
// The "Base" surface: a bowl, dome, funnel or peak added to a picture's values around a centre
// before they are coloured, measured in the plane's own proportions.

#include <cstdint>

#include "engine/fractal_method.h"

namespace zel {

struct Picture;

constexpr int32_t BASE_SHAPE_MASK = 0x70000000;
constexpr int32_t BASE_RISED = 0x10000000;       // the surface upside down
constexpr int32_t BASE_HYPERBOLIC = 0x20000000;  // steep near the centre, flat towards the edges
constexpr int32_t BASE_HEIGHT_MASK = 0xFFFF;     // percent of the value range at the far corner

struct BaseSetup {
    bool on = false;
    int32_t shape = 0;
    double sx = 1.0, sy = 1.0;  // aspect factors: plane units per pixel, relative
    int32_t cx = 0, cy = 0;     // centre in the context's columns and rows
    int32_t limit = 0;          // M: the value of a point inside the set
    int32_t offset = 0;
    double k = 0.0;
    double top = 0.0;           // the surface's height at the farthest frame corner
};

// Once per picture, after Rescale: `picture` supplies the switch and the Base parameters,
// `framePicture` the plane window whose proportions count. rowsUpwards: the context's rows run
// upwards in the plane (export), so the centre is counted from the frame's bottom.
BaseSetup SetUpBase(const ComputeContext& context, const Picture& picture,
                    const Picture& framePicture, bool rowsUpwards = false);

// Once per value row, in place on the row that starts at context.out (columns areaLeft ..
// areaRight - 1, row *context.row): the surface and the offset, or the plain offset step.
void BaseRow(const BaseSetup& base, const ComputeContext& context);

}  // namespace zel
