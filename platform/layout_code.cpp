#include "platform/layout_code.h"

namespace zel {

namespace {

int32_t Units(uint32_t code) { return int32_t(code & LAYOUT_UNITS_MASK); }
int32_t Pixels(uint32_t code) { return int32_t((code & LAYOUT_PIXELS_MASK) >> 16); }

}  // namespace

int32_t CodeLength(int32_t units, int32_t pixels, int32_t metric)
{
    // Wide product: 16-bit units times a large metric must not overflow; a negative unit
    // count (parked end) rounds down like the arithmetic shift it is.
    return int32_t(((int64_t(units) * metric + 8) >> 4) + pixels);
}

PixelSpan PlaceSpan(uint32_t positionCode, uint32_t sizeCode, int32_t metric)
{
    const int32_t units = Units(positionCode);
    const int32_t pixels = Pixels(positionCode);
    const int32_t sizeUnits = Units(sizeCode);
    const int32_t sizePixels = Pixels(sizeCode);
    PixelSpan span;
    span.parked = (positionCode & LAYOUT_PARKED) != 0;
    if (span.parked) {
        span.start = -CodeLength(units, pixels, metric);
        span.end = CodeLength(sizeUnits - units, sizePixels - pixels, metric);
    } else {
        span.start = CodeLength(units, pixels, metric);
        span.end = CodeLength(units + sizeUnits, pixels + sizePixels, metric);
    }
    return span;
}

}  // namespace zel
