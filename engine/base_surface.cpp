#include "engine/base_surface.h"

#include <algorithm>
#include <cmath>

#include "engine/colour.h"
#include "model/picture.h"

namespace zel {

namespace {

// A centre placed absurdly far off (a damaged percentage) stays far off without overflowing.
constexpr int64_t kFarAway = 1000000000;
// Surface heights beyond this cannot change a value that is clamped to 0 .. M anyway.
constexpr double kHeightLimit = 1e15;

int32_t Far(int64_t v)
{
    return int32_t(std::clamp(v, -kFarAway, kFarAway));
}

}  // namespace

BaseSetup SetUpBase(const ComputeContext& c, const Picture& picture, const Picture& framePicture,
                    bool rowsUpwards)
{
    BaseSetup b;
    b.on = (picture.flags & FL_FILTBS) != 0;
    const int32_t baseZ = picture.intParams[IP_BASE_Z];
    b.shape = baseZ & BASE_SHAPE_MASK;

    const int64_t fw = int64_t(c.frameRight) - c.frameLeft;
    const int64_t fh = int64_t(c.frameBottom) - c.frameTop;
    const double kx = (framePicture.xmax - framePicture.xmin) / double(fw);
    const double ky = (framePicture.ymax - framePicture.ymin) / double(fh);
    // An empty window (never drawn) would give infinite or undefined proportions: take it square.
    if (std::isfinite(kx) && std::isfinite(ky) && kx != 0.0 && ky != 0.0) {
        if (kx > ky) {
            b.sx = kx / ky;
            b.sy = 1.0;
        } else {
            b.sx = 1.0;
            b.sy = ky / kx;
        }
    }

    const int64_t ccx = int64_t(picture.intParams[IP_BASE_X]) * fw / 100;
    const int64_t ccy = int64_t(picture.intParams[IP_BASE_Y]) * fh / 100;
    const int64_t corners[4][2] = {{0, 0}, {fw, 0}, {fw, fh}, {0, fh}};
    double r2 = 0.0;
    for (const auto& corner : corners) {
        const double dx = double(corner[0] - ccx) * b.sx;
        const double dy = double(corner[1] - ccy) * b.sy;
        r2 = std::max(r2, dx * dx + dy * dy);
    }

    const int32_t scale = c.scale == 0 ? 1 : c.scale;
    b.limit = LimitValue(c.maxIterations ? *c.maxIterations : 0, scale);
    b.offset = c.offset;
    // In 64 bits: the value range times a percentage up to 65535 overflows 32 bits.
    const int64_t z = (int64_t(b.limit) - b.offset) * (baseZ & BASE_HEIGHT_MASK);
    b.k = r2 > 0.0 ? double(z) / (r2 * 100.0) : 0.0;
    b.top = b.k * r2;

    b.cy = Far((rowsUpwards ? fh - ccy : ccy) + c.frameTop - c.areaTop);
    b.cx = Far(ccx + c.frameLeft);
    return b;
}

void BaseRow(const BaseSetup& b, const ComputeContext& c)
{
    int32_t* values = c.out;
    const int32_t count = c.areaRight - c.areaLeft;
    if (!b.on) {
        OffsetRow(values, count, b.limit, b.offset);
        return;
    }
    const double dy = (double(*c.row) - b.cy) * b.sy;
    const double dy2 = dy * dy;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t v = values[i];
        if (v >= b.limit)
            continue;
        const double dx = (double(c.areaLeft + i) - b.cx) * b.sx;
        double q = b.k * (dx * dx + dy2);
        if (b.shape & BASE_HYPERBOLIC)
            q = (b.top - q) / (q + 1.0);
        if (b.shape & BASE_RISED)
            q = b.top - q;
        if (!(q > -kHeightLimit))
            q = -kHeightLimit;
        if (!(q < kHeightLimit))
            q = kHeightLimit;
        const int64_t result = int64_t(v) + int64_t(q) - b.offset;
        values[i] = int32_t(std::max<int64_t>(std::min<int64_t>(result, b.limit), 0));
    }
}

}  // namespace zel
