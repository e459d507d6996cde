#pragma once
// The picture view's read-out texts (plane coordinates, selected window, probed value and
// colour) and the short history of probed values.

#include <array>
#include <cstdint>
#include <string>

namespace zel {

struct Picture;

// The probe's answer for a point that does not escape.
constexpr int32_t kProbeInside = 999999;

// The last three probed values, oldest first; the palette dialog and the calculator show them.
inline std::array<int32_t, 3> probeHistory{};

// Drops the oldest probed value and appends value as the newest.
void ShiftProbeHistory(int32_t value);

// Two lines about a picture's window: mode 0 its top-left corner (xmin, ymax); mode 1 its
// centre; mode 2 its centre and half-ranges after "@". No picture: an empty text.
std::string WindowText(const Picture* picture, int mode);

struct ProbeReading {
    int32_t shownMin = 0;   // lowest iteration count of the last recorded render
    int32_t value = 0;      // probed escape value, or kProbeInside
    int32_t shownMax = 0;   // highest escaping count of the last recorded render
    int32_t expand = 0;     // OO_EXPAND of the shown picture
    uint32_t colour = 0;    // colour under the cursor, 0x00BBGGRR
};

// "min>value:count<max" and a second line with the colour's red, green, blue and their mean.
std::string ProbeText(const ProbeReading& reading);

}  // namespace zel
