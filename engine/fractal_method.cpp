#include "engine/fractal_method.h"

#include "engine/compute_level.h"
#include "engine/deep_render.h"
#include "engine/row_kernels.h"
#include "model/app_pictures.h"
#include "model/picture.h"

namespace zel {

namespace {

struct ParamSpec {
    const char* name;
    double min, max, defaultValue;
};
constexpr ParamSpec kMandelbrotParams[4] = {
    {"Center value of Real", -5.0, 5.0, -1.76},
    {"Range of Real", 0.0, 5.0, 0.08},
    {"Center value of Image", -5.0, 5.0, 0.0},
    {"Range of Image", 0.0, 5.0, 0.08},
};

constexpr int32_t kNoEscape = 999999;

}  // namespace

void MethodTable::Register(int slot, const FractalMethod& method)
{
    slots_.at(slot) = method;
}

int MethodTable::Find(uint32_t ident) const
{
    for (int slot = 0; slot < kMethodSlots; ++slot) {
        const FractalMethod& m = slots_[slot];
        if (m.computeRow != nullptr && m.ident == ident)
            return slot;
    }
    return -1;
}

FractalMethod MandelbrotMethod()
{
    return FractalMethod{kZelIdent, "Mandelbrot fractal", &InitParams, &Rescale, &ComputeRow, 0};
}

MethodTable& Methods()
{
    static MethodTable table;
    return table;
}

void RegisterMethods(MethodTable& table)
{
    table.Register(0, MandelbrotMethod());
}

void InitParams(MethodParam* params)
{
    if (params[1].value == 0.0 || params[3].value == 0.0) {
        for (int i = 0; i < 4; ++i)
            params[i].value = kMandelbrotParams[i].defaultValue;
    }
    for (int i = 0; i < 4; ++i) {
        params[i].index = i;
        params[i].name = kMandelbrotParams[i].name;
        params[i].min = kMandelbrotParams[i].min;
        params[i].max = kMandelbrotParams[i].max;
    }
}

void WireContext(ComputeContext& context, ComputePlane& plane)
{
    context.leftX = &plane.left;
    context.rightX = &plane.right;
    context.topY = &plane.top;
    context.bottomY = &plane.bottom;
    context.scratch = &plane.scratch;
    context.rowY = &plane.rowY;
}

int32_t Rescale(ComputeContext& c)
{
    const double w = c.frameRight - c.frameLeft;
    const double h = c.frameBottom - c.frameTop;
    double& left = *c.leftX;
    double& right = *c.rightX;
    double& top = *c.topY;
    double& bottom = *c.bottomY;

    *c.scratch = right - left;
    left = left - (c.frameLeft - c.areaLeft) * *c.scratch / w;
    right = right - (c.frameRight - c.areaRight) * *c.scratch / w;
    *c.scratch = bottom - top;
    top = top - (c.frameTop - c.areaTop) * *c.scratch / h;
    bottom = bottom - (c.frameBottom - c.areaBottom) * *c.scratch / h;
    right = right - left;
    bottom = bottom - top;
    *c.rowY = top;
    return 0;
}

void ComputeRow(ComputeContext& c)
{
    if (c.scale == 0)
        c.scale = 1;
    c.stopped = 0;

    if (c.compute == 1 && c.deep != nullptr) {
        const int32_t count = c.areaRight - c.areaLeft;
        int32_t minCount = c.minCount, maxCount = c.maxCount;
        if (count > 0 && !DeepRow(*c.deep, *c.row, count, c.out, *c.maxIterations, c.scale,
                                  minCount, maxCount, c.stopRequest)) {
            c.stopped = 1;
            return;
        }
        if (count > 0)
            c.out += count;
        c.minCount = minCount;
        c.maxCount = maxCount;
    } else if (c.compute == 1) {
        RowKernelArgs args;
        args.left = *c.leftX;
        args.width = *c.rightX;
        args.cy = *c.rowY;
        args.count = c.areaRight - c.areaLeft;
        args.limit = *c.maxIterations;
        args.scale = c.scale;
        args.out = c.out;
        args.minCount = c.minCount;
        args.maxCount = c.maxCount;
        args.stop = c.stopRequest;
        if (args.count > 0 && !RunRowKernel(args)) {
            // The unfinished row is dropped: the caller computes it again or ends the picture.
            c.stopped = 1;
            return;
        }
        if (args.count > 0)
            c.out += args.count;
        c.minCount = args.minCount;
        c.maxCount = args.maxCount;
    }
    *c.rowY = *c.topY + (*c.row + 1) * *c.bottomY / c.areaBottom;
}

int32_t ProbeArea(const ShownPicture& entry, int32_t x, int32_t y, int32_t x2, int32_t y2,
                  int32_t wantValue)
{
    AppPictureTable& app = AppPictures();
    Picture& scratch = app[2];
    const Picture& src = *entry.picture;
    scratch.TakeWindow(src);

    int32_t result = 0;
    int32_t row = 0;
    int32_t limit = src.options[OO_ITERAT];
    // The scratch picture's window is worked on in place; the last-used picture lends two
    // numbers for the scratch and next-row values.
    ComputePlane plane{scratch.xmin, scratch.xmax, scratch.ymax, scratch.ymin, app[1].xmax,
                       app[1].ymax};
    ComputeContext c;
    c.compute = 1;
    WireContext(c, plane);
    c.pictureReals = scratch.realParams.data();
    c.pictureInts = scratch.intParams.data();
    c.areaLeft = x;
    c.areaRight = x2;
    c.areaTop = y;
    c.areaBottom = y2;
    c.frameLeft = entry.frame.left;
    c.frameRight = entry.frame.right;
    c.frameTop = entry.frame.top;
    c.frameBottom = entry.frame.bottom;
    c.row = &row;
    result = Rescale(c);

    if (wantValue != 0) {
        c.offset = 0;
        c.maxIterations = &limit;
        c.scale = src.options[OO_EXPAND];
        c.areaRight = x + 1;
        c.out = &result;
        ComputeRow(c);
        const int32_t expand = src.options[OO_EXPAND];
        const int32_t iterat = src.options[OO_ITERAT];
        if ((expand == 0 && result >= iterat) || (expand != 0 && result / expand >= iterat))
            result = kNoEscape;
    }
    scratch.xmin = plane.left;
    scratch.xmax = plane.left + plane.right;
    scratch.ymax = plane.top;
    scratch.ymin = plane.top + plane.bottom;
    app[1].xmax = plane.scratch;
    app[1].ymax = plane.rowY;
    return result;
}

}  // namespace zel
