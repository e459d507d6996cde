#pragma once
// Windows on the plane that the iteration tests render at every instruction set (a deep zoom,
// points exactly on |z|^2 = 4, the far plane where squares overflow and the smallest limit), and
// a whole frame of one computed through Rescale and ComputeRow the way the render worker does.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "engine/fractal_method.h"
#include "model/app_pictures.h"
#include "model/picture.h"

namespace zel {

struct PlaneWindow {
    const char* what;
    double xmin, xmax, ymax, ymin;
    int width, height;
    int32_t limit, scale;

    // The Default template's picture with this window, limit and scale.
    Picture AsPicture() const
    {
        Picture picture;
        picture.Reset(&BuiltInTemplate(TemplateId::Default));
        picture.xmin = xmin;
        picture.xmax = xmax;
        picture.ymax = ymax;
        picture.ymin = ymin;
        picture.options[OO_ITERAT] = limit;
        picture.options[OO_EXPAND] = scale;
        return picture;
    }
};

inline constexpr PlaneWindow kPlaneWindows[] = {
    {"whole set", -2.2, 1.1, 1.2, -1.2, 97, 61, 128, 1},
    {"seahorse valley", -0.75, -0.73, 0.2, 0.18, 50, 40, 500, 100},
    {"deep zoom", -0.7436438870371587, -0.7436438870370587, 0.1318259042052, 0.1318259042051,
     37, 23, 1000, 5},
    {"|z|^2 = 4 exactly at pixel corners", -2.0, 2.0, 2.0, -2.0, 8, 8, 50, 3},
    {"limit 1", -2.0, 2.0, 2.0, -2.0, 20, 20, 1, 5},
    {"far plane: squares overflow", 1e150, 1e160, 1e155, -1e155, 13, 7, 100, 100},
};

// The doubles and integers a context refers to, kept together for one test.
struct Plane : ComputePlane {
    Plane(double l, double r, double t, double b) : ComputePlane{l, r, t, b} {}
    int32_t row = 0, limit = 0;

    ComputeContext Context()
    {
        ComputeContext c;
        WireContext(c, *this);
        c.maxIterations = &limit;
        c.row = &row;
        return c;
    }
};

struct FrameValues {
    std::vector<int32_t> values;
    int32_t minCount = 0, maxCount = 0;
    std::vector<uint64_t> rowYs;  // bit patterns: a NaN row must match too
};

// Every row of the window's frame; each row must end where the next begins.
inline FrameValues RenderFrame(const PlaneWindow& w)
{
    Plane plane{w.xmin, w.xmax, w.ymax, w.ymin};
    plane.limit = w.limit;
    ComputeContext c = plane.Context();
    c.scale = w.scale;
    c.areaRight = c.frameRight = w.width;
    c.areaBottom = c.frameBottom = w.height;
    EXPECT_EQ(Rescale(c), 0);
    c.areaBottom = w.height;
    FrameValues f;
    f.values.assign(size_t(w.width) * w.height, -1);
    for (plane.row = 0; plane.row < w.height; ++plane.row) {
        c.out = f.values.data() + size_t(plane.row) * w.width;
        ComputeRow(c);
        EXPECT_EQ(c.stopped, 0);
        EXPECT_EQ(c.out, f.values.data() + size_t(plane.row + 1) * w.width);
        f.rowYs.push_back(std::bit_cast<uint64_t>(plane.rowY));
    }
    f.minCount = c.minCount;
    f.maxCount = c.maxCount;
    return f;
}

}  // namespace zel
