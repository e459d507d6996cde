#include "view/view_text.h"

#include <gtest/gtest.h>

#include "model/picture.h"

namespace zel {
namespace {

TEST(WindowTextTest, NoPictureGivesNoText)
{
    EXPECT_EQ(WindowText(nullptr, 0), "");
}

TEST(WindowTextTest, ModesOfTheDefaultWindow)
{
    Picture p;
    p.xmax = 1.1;
    p.xmin = -2.2;
    p.ymax = 1.2;
    p.ymin = -1.2;
    // Corner: 15 digits, signed, zeros kept.
    EXPECT_EQ(WindowText(&p, 0), "-2.200000000000\r\n+1.200000000000");
    // Centre: 9 digits; the imaginary part signed.
    EXPECT_EQ(WindowText(&p, 1), "-.5500000\r\n+.0000000");
    // Centre and half-ranges (11 digits, unsigned).
    EXPECT_EQ(WindowText(&p, 2), "-.5500000@1.650000000\r\n+.0000000@1.200000000");
}

struct ProbeCase {
    ProbeReading reading;
    const char* text;
};

TEST(ProbeTextTest, ValueCountAndColour)
{
    const ProbeCase cases[] = {
        // A point inside the set shows no iteration count.
        {{3, kProbeInside, 250, 8, 0x00102030}, "3>999999<250\r\nr:048 g:032 b:016 s:032"},
        {{3, 1234, 250, 8, 0x00102030}, "3>1234:154<250\r\nr:048 g:032 b:016 s:032"},
        // Whole counts need no second figure.
        {{0, 77, 90, 1, 0x00FFFFFF}, "0>77<90\r\nr:255 g:255 b:255 s:255"},
        {{0, 77, 90, 0, 0x000000FF}, "0>77<90\r\nr:255 g:000 b:000 s:085"},
    };
    for (const ProbeCase& c : cases)
        EXPECT_EQ(ProbeText(c.reading), c.text);
}

TEST(ProbeHistoryTest, NewestLastOldestDropped)
{
    probeHistory = {};
    for (int32_t v : {10, 20, 30})
        ShiftProbeHistory(v);
    EXPECT_EQ(probeHistory, (std::array<int32_t, 3>{10, 20, 30}));
    ShiftProbeHistory(40);
    EXPECT_EQ(probeHistory, (std::array<int32_t, 3>{20, 30, 40}));
}

}  // namespace
}  // namespace zel
