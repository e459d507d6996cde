#pragma once
// The fractal method table and the Mandelbrot method: parameter bounds, the mapping of a
// picture's plane window onto pixels, and the escape values of one row of pixels.

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "model/picture.h"
#include "model/pixel_rect.h"

namespace zel {

struct DeepJob;

// What the caller fills and passes to Rescale and ComputeRow.
struct ComputeContext {
    int32_t compute = 1;            // 1: compute the row; 0: only step rowY
    double* leftX = nullptr;        // real coordinate of the area's left edge
    double* rightX = nullptr;       // frame's right edge; after Rescale the area's width
    double* scratch = nullptr;      // scratch; after Rescale the frame's signed height
    double* topY = nullptr;         // imaginary coordinate of the first row
    double* bottomY = nullptr;      // frame's bottom edge; after Rescale the area's signed height
    double* rowY = nullptr;         // imaginary coordinate of the next row
    double* pictureReals = nullptr;
    int32_t* pictureInts = nullptr;
    int32_t areaLeft = 0, areaRight = 0, areaTop = 0, areaBottom = 0; // areaBottom: rows, for ComputeRow
    int32_t frameLeft = 0, frameRight = 0, frameTop = 0, frameBottom = 0;
    int32_t minCount = 2147483647;  // lowest iteration count met
    int32_t maxCount = 0;           // highest count of a point that escaped
    int32_t* maxIterations = nullptr;
    int32_t offset = 0;
    int32_t scale = 1;              // value steps per iteration (OO_EXPAND)
    int32_t* out = nullptr;         // next value of the output row; advanced per pixel
    int32_t* row = nullptr;         // index of the row being computed, from 0
    // Optional: while it reads non-zero, ComputeRow gives the row up within a few thousand
    // iterations, sets `stopped` and leaves out, rowY and the counts as they were.
    const std::atomic<int32_t>* stopRequest = nullptr;
    int32_t stopped = 0;
    // Set for a window too deep for the plain loop: rows are computed by perturbation from
    // its reference orbit (the row's pixels and coordinates are the same as without it).
    const DeepJob* deep = nullptr;
};

// The numbers a ComputeContext works on: the window's edges (Rescale turns right and bottom
// into the area's width and signed height), its scratch value and the next row's coordinate.
struct ComputePlane {
    double left = 0.0, right = 0.0, top = 0.0, bottom = 0.0, scratch = 0.0, rowY = 0.0;
};
// Points the context's window, scratch and next-row values at the plane's numbers.
void WireContext(ComputeContext& context, ComputePlane& plane);

// One parameter slot as the parameter dialog holds it.
struct MethodParam {
    int32_t index = -1;
    std::string name;
    double value = 0.0, min = 0.0, max = 0.0;
    int32_t intValue = 0, intMin = 0, intMax = 0;
    int32_t extra = 0;
};

using InitParamsFn = void (*)(MethodParam* params);
using RescaleFn = int32_t (*)(ComputeContext& context);
using ComputeRowFn = void (*)(ComputeContext& context);

struct FractalMethod {
    uint32_t ident = 0;
    const char* name = nullptr;
    InitParamsFn initParams = nullptr;
    RescaleFn rescale = nullptr;
    ComputeRowFn computeRow = nullptr;
    int32_t reserved = 0;
};

constexpr int kMethodSlots = 24;

class MethodTable final : public MethodLookup {
public:
    void Register(int slot, const FractalMethod& method);
    const FractalMethod& Slot(int slot) const { return slots_.at(slot); }
    int Find(uint32_t ident) const override;

private:
    std::array<FractalMethod, kMethodSlots> slots_{};
};

// The Mandelbrot method ("$Zel", "Mandelbrot fractal").
FractalMethod MandelbrotMethod();
// The application's method table; RegisterMethods stores the Mandelbrot method in slot 0.
MethodTable& Methods();
void RegisterMethods(MethodTable& table);

void InitParams(MethodParam* params);
int32_t Rescale(ComputeContext& context);
// Values of one row. An escaped point whose correction term cannot be computed (a square that
// overflowed) takes the term's limit, scale - 1.
void ComputeRow(ComputeContext& context);

// The value at pixel (x, y) of a shown picture (entry with its screen rectangle), and the plane
// window of the area (x, y)-(x2, y2), left in AppPictures slot 2. Returns 999999 for a point
// that does not escape, 0 when wantValue is 0.
struct ShownPicture {
    const Picture* picture = nullptr;
    PixelRect frame;
};
int32_t ProbeArea(const ShownPicture& entry, int32_t x, int32_t y, int32_t x2, int32_t y2,
                  int32_t wantValue);

}  // namespace zel
