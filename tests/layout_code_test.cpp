#include "platform/layout_code.h"

#include <gtest/gtest.h>

namespace zel {
namespace {

TEST(LayoutCodeTest, MakeLayoutCodePacksTheFields)
{
    EXPECT_EQ(MakeLayoutCode(320), 0x140u);
    EXPECT_EQ(MakeLayoutCode(320, 3), 0x30140u);
    EXPECT_EQ(MakeLayoutCode(320, 3, true), 0x80030140u);
}

TEST(LayoutCodeTest, LengthRoundsSixteenthsToPixels)
{
    struct Case {
        int32_t units, pixels, metric, expected;
    };
    const Case cases[] = {
        {320, 0, 7, 140},
        {16, 5, 7, 12},
        {8, 0, 1, 1},   // half a pixel rounds up
        {7, 0, 1, 0},
        {24, 0, 1, 2},
        {0, 9, 7, 9},
        {65535, 0, 100000, 409593750},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CodeLength(c.units, c.pixels, c.metric), c.expected)
            << c.units << " " << c.pixels << " " << c.metric;
}

TEST(LayoutCodeTest, SpanEndRoundsFromTheSumOfPositionAndSize)
{
    struct Case {
        uint32_t position, size;
        int32_t metric, start, end;
    };
    const Case cases[] = {
        {0, 320, 7, 0, 140},
        {MakeLayoutCode(32, 2), MakeLayoutCode(320, 3), 7, 16, 159},
        // 8/16 + 8/16 of 5 pixels: 3 and 5, not 3 and 3 + 3.
        {8, 8, 5, 3, 5},
        // The parked mark of a size code plays no part.
        {16, LAYOUT_PARKED | 16, 16, 16, 32},
    };
    for (const Case& c : cases) {
        const PixelSpan span = PlaceSpan(c.position, c.size, c.metric);
        EXPECT_EQ(span.start, c.start) << std::hex << c.position << " " << c.size;
        EXPECT_EQ(span.end, c.end) << std::hex << c.position << " " << c.size;
        EXPECT_FALSE(span.parked);
    }
}

TEST(LayoutCodeTest, ParkedPositionEndsLeftOfTheClientArea)
{
    PixelSpan span = PlaceSpan(MakeLayoutCode(1000, 0, true), 320, 7);
    EXPECT_TRUE(span.parked);
    EXPECT_EQ(span.start, -438);
    EXPECT_EQ(span.end, -297);

    span = PlaceSpan(MakeLayoutCode(100, 4, true), MakeLayoutCode(50, 10), 8);
    EXPECT_TRUE(span.parked);
    EXPECT_EQ(span.start, -54);
    EXPECT_EQ(span.end, -19);
}

}  // namespace
}  // namespace zel
