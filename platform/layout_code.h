#pragma once
// Coordinate codes of the dialog layout tables: a length in sixteenths of a character plus
// extra pixels, and a mark that parks a control outside the visible area.

#include <cstdint>

namespace zel {

constexpr uint32_t LAYOUT_UNITS_MASK = 0xFFFF;       // sixteenths of the character size
constexpr uint32_t LAYOUT_PIXELS_MASK = 0x7FFF0000;  // extra pixels, bits 16-30
constexpr uint32_t LAYOUT_PARKED = 0x80000000;

constexpr uint32_t MakeLayoutCode(uint32_t units, uint32_t pixels = 0, bool parked = false)
{
    return (units & LAYOUT_UNITS_MASK) | ((pixels << 16) & LAYOUT_PIXELS_MASK) |
           (parked ? LAYOUT_PARKED : 0);
}

// ((units x metric + 8) >> 4) + pixels: a code's length in pixels for a character metric.
int32_t CodeLength(int32_t units, int32_t pixels, int32_t metric);

// One axis of a control: its first and last pixel edge, and whether it is parked (a parked
// control takes no part in the size of its dialog).
struct PixelSpan {
    int32_t start = 0;
    int32_t end = 0;
    bool parked = false;
};

// Places one axis from a position code and a size code with the character metric of that
// axis (width horizontally, height vertically). A parked position puts the start at the
// negative of its length and the end at the size less that length.
PixelSpan PlaceSpan(uint32_t positionCode, uint32_t sizeCode, int32_t metric);

}  // namespace zel
