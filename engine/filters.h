#pragma once
// The filters applied while a picture is coloured: the anti-aliasing limiter, shading towards
// the neighbouring value's colour, 3x3 smoothing and the border band, and the 24-bit output row.

#include <array>
#include <cstdint>

#include "engine/colour.h"
#include "model/picture.h"

namespace zel {

constexpr int32_t AA_WEAK = 0x1000000;     // "3Dw"
constexpr int32_t AA_STRONG = 0x2000000;   // "3Ds"
constexpr int32_t AA_PATTERN = 0x8000000;  // "2D"

// Neighbour classes: masks that a rotation or mirroring of the 3x3 neighbourhood maps onto one
// another share a class, numbered in order of first occurrence.
constexpr int kMaskClassCount = 51;
extern const std::array<uint8_t, 256> ClassOfMask;
extern const std::array<int32_t, kMaskClassCount> ClassWeight;

// What the filters take from a picture of a given pixel size.
struct FilterSetup {
    int32_t aaLimit = 0;      // AA_WEAK, AA_STRONG or 0
    int32_t shade = 0;        // low byte: strength; AA_PATTERN: the pattern term
    bool smooth = false;      // 3x3 smoothing
    int32_t smoothShift = 0;  // each neighbour weighs 1 << smoothShift
    bool border = false;
    int32_t width = 0, height = 0;
    // Border band: its width and the weights of its fade.
    int32_t bandWidth = 0, fadeStep = 0, fadeBase = 0, bandScale = 0;
};

FilterSetup SetUpFilters(const Picture& picture, int32_t width, int32_t height);

// Colour row of value row y from value rows y - 2 .. y + 2. Each pointer is at column 0 of a
// row with 3 margin columns on either side; colours[-1 .. width] are written (the outer two
// margin columns feed no shown pixel).
void ColourRowFiltered(ColourTable& table, const FilterSetup& setup, const int32_t* const rows[5],
                       uint32_t* colours, int32_t width);
// The same, pixel by pixel from the zones and ramps (the reference the fast form must match).
void ColourRowFilteredPlain(ColourTable& table, const FilterSetup& setup,
                            const int32_t* const rows[5], uint32_t* colours, int32_t width);

// Output row y (0 .. height - 1) from colour rows y - 1 .. y + 1 (pointers at column 0, one
// margin column needed either side): width pixels of blue, green, red bytes.
void OutputRow(const ColourTable& table, const FilterSetup& setup, const uint32_t* const colours[3],
               uint8_t* out, int32_t y);
// The same, pixel by pixel in 64 bits (the reference the fast form must match).
void OutputRowPlain(const ColourTable& table, const FilterSetup& setup,
                    const uint32_t* const colours[3], uint8_t* out, int32_t y);

}  // namespace zel
