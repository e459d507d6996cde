#pragma once
// A colour as the program stores it: one word 0x00BBGGRR.

#include <cstdint>

namespace zel {

struct ColourBytes {
    int32_t red = 0, green = 0, blue = 0;
};

constexpr ColourBytes SplitColour(uint32_t colour)
{
    return {int32_t(colour & 0xFF), int32_t((colour >> 8) & 0xFF), int32_t((colour >> 16) & 0xFF)};
}

// The word of three bytes 0..255.
constexpr uint32_t JoinColour(uint32_t red, uint32_t green, uint32_t blue)
{
    return red | green << 8 | blue << 16;
}

}  // namespace zel
