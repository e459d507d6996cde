#include "view/view_text.h"

#include <algorithm>

#include "model/colour_ref.h"
#include "model/picture.h"
#include "numbers/format.h"

namespace zel {

namespace {

constexpr uint32_t kCentreX = 0x40000009;
constexpr uint32_t kCentreY = 0x40000209;
constexpr uint32_t kCorner = 0x4000020F;
constexpr uint32_t kHalfRange = 0x4000010B;
constexpr uint32_t kCount = 7;
constexpr uint32_t kValue = 9;
constexpr uint32_t kChannel = 0x40000003;

std::string WindowLine(double low, double high, double corner, int mode, uint32_t centreFlags)
{
    std::string line = mode > 0 ? FormatReal((high + low) / 2, centreFlags) : FormatReal(corner, kCorner);
    if (mode > 1)
        line += '@' + FormatReal((high - low) / 2, kHalfRange);
    return line;
}

}  // namespace

void ShiftProbeHistory(int32_t value)
{
    std::shift_left(probeHistory.begin(), probeHistory.end(), 1);
    probeHistory.back() = value;
}

std::string WindowText(const Picture* picture, int mode)
{
    if (picture == nullptr)
        return {};
    const Picture& p = *picture;
    return WindowLine(p.xmin, p.xmax, p.xmin, mode, kCentreX) + "\r\n" +
           WindowLine(p.ymin, p.ymax, p.ymax, mode, kCentreY);
}

std::string ProbeText(const ProbeReading& r)
{
    std::string text = FormatInt(r.shownMin, kCount) + '>' + FormatInt(r.value, kValue);
    if (r.expand > 1 && r.value != kProbeInside)
        text += ':' + FormatInt(r.value / r.expand, kValue);
    text += '<' + FormatInt(r.shownMax, kCount) + "\r\n";
    const auto [red, green, blue] = SplitColour(r.colour);
    text += "r:" + FormatInt(red, kChannel) + " g:" + FormatInt(green, kChannel) +
            " b:" + FormatInt(blue, kChannel) + " s:" + FormatInt((red + green + blue) / 3, kChannel);
    return text;
}

}  // namespace zel
