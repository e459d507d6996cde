#include "engine/colour.h"

#include <gtest/gtest.h>

#include <vector>

#include "model/app_pictures.h"
#include "engine/internal_errors.h"
#include "test_pictures.h"

namespace zel {
namespace {

constexpr uint32_t kRed = kTestRed;
constexpr uint32_t kBlue = kTestBlue;
constexpr uint32_t kUpper = kTestUpper;

// Every colouring input set: limit 100 at scale 1, a two-entry middle palette red (2) and
// blue (2), top black (2) then white (2), no bottom or offset.
Picture TwoColourPicture()
{
    Picture p = RedBluePicture(100);
    p.options[OO_LOWER] = 0;
    p.top[0] = {0x000000, 2};
    p.top[1] = {0xFFFFFF, 2};
    p.bottom[0] = {0x000000, 1};
    p.bottom[1] = {0x000000, 1};
    p.borderColor = {0x123456, 1};
    return p;
}

uint32_t ColourOfValue(ColourTable& table, int32_t value)
{
    const ColourChoice c = ColourOf(table, value);
    return SegmentColour(*c.segment, c.position, c.flat);
}

TEST(ColourLookupTest, MiddlePaletteCyclesAndLimitTakesUpperColor)
{
    struct Case {
        const char* what;
        uint32_t flags;
        int32_t value;
        uint32_t expected;
    };
    const Case cases[] = {
        {"start of the red ramp", 0, 0, 0x0000FF},
        // red 255 - 255 / 2 (truncated toward zero) = 128, blue 255 / 2 = 127
        {"half-way red to blue", 0, 1, 0x7F0080},
        {"blue", 0, 2, 0xFF0000},
        {"half-way blue back to red", 0, 3, 0x80007F},
        {"cycle restarts", 0, 4, 0x0000FF},
        {"cycle repeats", 0, 9, 0x7F0080},
        {"flat: red", FL_NOI_PAL, 0, kRed},
        {"flat: red for its weight", FL_NOI_PAL, 1, kRed},
        {"flat: blue", FL_NOI_PAL, 2, kBlue},
        {"flat: blue for its weight", FL_NOI_PAL, 3, kBlue},
        {"max takes upperColor", 0, 100, kUpper},
        {"negative takes upperColor", 0, -1, kUpper},
        // (100 - 0) mod 4 = 0: start of the red ramp
        {"max coloured through the zones", FL_NOBLACK, 100, kRed},
        {"max - 1 through the zones", FL_NOBLACK, 99, 0x80007F},
    };
    internalErrors = 0;
    for (const Case& c : cases) {
        Picture p = TwoColourPicture();
        p.flags = c.flags;
        ColourTable table;
        BuildColourTable(table, p);
        EXPECT_EQ(ColourOfValue(table, c.value), c.expected) << c.what;
    }
    EXPECT_EQ(internalErrors.load(), 0u);
}

TEST(ColourLookupTest, ValueOverMaxIsCountedAndTakesUpperColor)
{
    internalErrors = 0;
    ColourTable table;
    BuildColourTable(table, TwoColourPicture());
    EXPECT_EQ(ColourOfValue(table, 100), kUpper);
    EXPECT_EQ(internalErrors.load(), 0u);
    EXPECT_EQ(ColourOfValue(table, 101), kUpper);
    EXPECT_EQ(internalErrors.load(), IE_OVER_MAX);
}

// Top palette black (10) then red (10) above OO_UPPER 80 of a limit of 100.
Picture TopPicture(uint32_t extraFlags)
{
    Picture p = TwoColourPicture();
    p.flags = FL_DO_TOP | extraFlags;
    p.options[OO_UPPER] = 80;
    p.top[0] = {0x000000, 10};
    p.top[1] = {kRed, 10};
    return p;
}

// An open top palette over 90..100 whose last entry, red, weighs nothing.
Picture ZeroWeightTopPicture()
{
    Picture p = TopPicture(FL_NOI_TOP | FL_NOBLACK);
    p.options[OO_UPPER] = 90;
    p.top[0] = {0x000000, 10};
    p.top[1] = {kRed, 0};
    return p;
}

TEST(ColourLookupTest, TopRampReachesLastStopOnlyAtMax)
{
    struct Case {
        uint32_t flags;
        int32_t value;
        uint32_t expected;
    };
    const Case cases[] = {
        {0, 79, 0x80007F},       // still the middle zone: 79 mod 4 = 3
        {0, 80, 0x000000},       // first top position
        {0, 90, 0x00007F},       // 255 * 10 / 20
        {0, 99, 0x0000F2},       // 255 * 19 / 20 = 242: close to red, never red
        {0, 100, kUpper},
        {FL_NOBLACK, 100, kRed},  // the held last colour
        {FL_NOI_TOP, 80, 0x000000},
        {FL_NOI_TOP, 89, 0x000000},
        {FL_NOI_TOP, 90, kRed},
        {FL_NOI_TOP, 99, kRed},
    };
    for (const Case& c : cases) {
        ColourTable table;
        BuildColourTable(table, TopPicture(c.flags));
        EXPECT_EQ(ColourOfValue(table, c.value), c.expected)
            << "flags " << c.flags << " value " << c.value;
    }
}

TEST(ColourLookupTest, BottomZoneBelowLower)
{
    Picture p = TwoColourPicture();
    p.flags = FL_DO_BOTT;
    p.options[OO_LOWER] = 4;
    p.bottom[0] = {0x000000, 2};
    p.bottom[1] = {0x0000FF, 2};
    ColourTable table;
    BuildColourTable(table, p);
    // The closed ramp runs from black to red over both weights: 255 * v / 4.
    EXPECT_EQ(ColourOfValue(table, 0), 0x000000u);
    EXPECT_EQ(ColourOfValue(table, 1), 0x00003Fu);
    EXPECT_EQ(ColourOfValue(table, 3), 0x0000BFu);
    // The middle zone starts at lower: (4 - 4) mod 4 = 0 is red.
    EXPECT_EQ(ColourOfValue(table, 4), kRed);
    EXPECT_EQ(ColourOfValue(table, 6), kBlue);
}

TEST(ColourLookupTest, OffsetLowersValuesAndTheTopThreshold)
{
    Picture p = TopPicture(FL_DO_OFFS);
    p.options[OO_OFFSET] = 10;
    std::vector<int32_t> values = {5, 25, 100, 150, 10};
    OffsetRow(values.data(), int32_t(values.size()), 100, 10);
    EXPECT_EQ(values, (std::vector<int32_t>{0, 15, 100, 150, 0}));

    ColourTable table;
    BuildColourTable(table, p);
    EXPECT_EQ(table.upper, 70);
    // 70 is the first top position now; 69 is still in the middle zone (69 mod 4 = 1).
    EXPECT_EQ(ColourOfValue(table, 70), 0x000000u);
    EXPECT_EQ(ColourOfValue(table, 69), 0x7F0080u);
}

TEST(ColourLookupTest, ZeroLengthRampIsCountedOnceAndTreatedAsOne)
{
    internalErrors = 0;
    ColourSegment s;
    s.red = 10;
    s.deltaRed = 100;
    s.length = 0;
    s.start = 5;
    EXPECT_EQ(SegmentColour(s, 6, false), 110u);  // 10 + 100 * 1 / 1
    EXPECT_EQ(internalErrors.load(), IE_ZERO_WEIGHT);
    EXPECT_EQ(s.length, 1);
    internalErrors = 0;
    EXPECT_EQ(SegmentColour(s, 6, false), 110u);
    EXPECT_EQ(internalErrors.load(), 0u);
}

TEST(ColourLookupTest, ZeroWeightMetAtTheEndOfAnOpenTopPalette)
{
    internalErrors = 0;
    ColourTable table;
    BuildColourTable(table, ZeroWeightTopPicture());
    EXPECT_EQ(ColourOfValue(table, 100), kRed);
    EXPECT_EQ(internalErrors.load(), IE_ZERO_WEIGHT);
}

TEST(ColourLookupTest, ExpandZeroCopiesValuesAsColours)
{
    const int32_t values[] = {300, 0, 0x123456};
    uint32_t colours[3] = {};
    CopyValuesAsColours(values, colours, 3);
    EXPECT_EQ(colours[0], 0x0000012Cu);
    EXPECT_EQ(colours[1], 0u);
    EXPECT_EQ(colours[2], 0x123456u);
}

TEST(ColourLookupTest, ColourRowColoursEveryColumn)
{
    ColourTable table;
    BuildColourTable(table, TwoColourPicture());
    const int32_t values[] = {0, 1, 2, 3, 100};
    uint32_t colours[5] = {};
    ColourRow(table, values, colours, 5);
    const uint32_t expected[] = {0x0000FF, 0x7F0080, 0xFF0000, 0x80007F, kUpper};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(colours[i], expected[i]) << i;
}

TEST(ColourTableTest, ClosedBlockStretchesTheLastRampAndHoldsTheLastColour)
{
    ColourSegment block[kBlockSize];
    const PaletteEntry entries[] = {{0x000000, 3}, {0x0000FF, 4}, {0x00FF00, 5}};
    FillPaletteBlock(block, 3, entries, true);

    EXPECT_EQ(block[0].start, -10);
    EXPECT_EQ(block[0].end, 0);
    EXPECT_EQ(block[0].length, 1);
    EXPECT_EQ(block[1].start, 0);
    EXPECT_EQ(block[1].end, 3);
    EXPECT_EQ(block[1].deltaRed, 255);
    // The ramp from the second to the third colour covers both of their weights.
    EXPECT_EQ(block[2].start, 3);
    EXPECT_EQ(block[2].length, 9);
    EXPECT_EQ(block[2].end, 12);
    EXPECT_EQ(block[2].deltaRed, -255);
    EXPECT_EQ(block[2].deltaGreen, 255);
    EXPECT_EQ(block[3].start, 12);
    EXPECT_EQ(block[3].end, kHeldColourEnd);
    EXPECT_EQ(block[3].length, 1);
    EXPECT_EQ(block[3].green, 255);
    EXPECT_EQ(block[3].deltaGreen, 0);
}

TEST(ColourTableTest, OpenBlockLeadsBackToTheFirstColour)
{
    ColourSegment block[kBlockSize];
    const PaletteEntry entries[] = {{0x000010, 3}, {0x0000FF, 4}, {0x00FF00, 5}};
    FillPaletteBlock(block, 3, entries, false);
    EXPECT_EQ(block[3].start, 7);
    EXPECT_EQ(block[3].end, 12);
    EXPECT_EQ(block[3].length, 5);
    EXPECT_EQ(block[3].deltaRed, 0x10);
    EXPECT_EQ(block[3].deltaGreen, -255);
}

TEST(ColourTableTest, SpecialRecords)
{
    ColourTable table;
    BuildColourTable(table, TwoColourPicture());
    const ColourSegment& limit = table.segments[CT_LIMIT];
    EXPECT_EQ(limit.green, 255);
    EXPECT_EQ(limit.red, 0);
    EXPECT_EQ(limit.length, 1);
    EXPECT_EQ(limit.start, 0);
    EXPECT_EQ(limit.end, 0x7FFFFFF0);
    EXPECT_EQ(table.segments[CT_BLEND].length, 21);
    EXPECT_EQ(table.segments[CT_BORDER].red, 0x56);
    EXPECT_EQ(table.segments[CT_BORDER].green, 0x34);
    EXPECT_EQ(table.segments[CT_BORDER].blue, 0x12);
    EXPECT_EQ(table.upper, kNoUpperZone);
    EXPECT_EQ(table.lower, 0);
}

TEST(ColourTableTest, OneEntryPaletteColoursItsWholeZone)
{
    Picture p = TwoColourPicture();
    p.options[OO_PALETT] = 1;
    p.options[OO_COLORS] = 2;
    ColourTable table;
    BuildColourTable(table, p);
    for (int32_t v : {0, 1, 5, 99})
        EXPECT_EQ(ColourOfValue(table, v), kRed) << v;
}

TEST(ColourTableTest, DamagedTotalsStayInsideTheirBlock)
{
    // OO_COLORS 0 and a cycle longer than the weights: no division by zero, no walk into
    // another block's records.
    Picture p = TwoColourPicture();
    p.options[OO_COLORS] = 0;
    ColourTable table;
    BuildColourTable(table, p);
    EXPECT_EQ(ColourOfValue(table, 7), kRed);

    p.options[OO_COLORS] = 40;
    BuildColourTable(table, p);
    const ColourChoice c = ColourOf(table, 30);
    EXPECT_EQ(c.segment, &table.segments[CT_MIDDLE + 2]);
}

// The remembered colour of every value, first use and later ones, against the zone walk and
// ramp arithmetic worked out afresh, for every template and every colouring switch.
TEST(ValueColourTest, EveryValueOfEveryTemplateMatchesTheSegmentArithmetic)
{
    const uint32_t switches[] = {0, FL_NOBLACK, FL_NOI_PAL | FL_NOI_TOP | FL_NOI_BOT,
                                 FL_DO_OFFS | FL_NOBLACK, FL_DO_TOP | FL_DO_BOTT};
    for (int id = 0; id < kTemplateCount; ++id) {
        for (uint32_t flip : switches) {
            SCOPED_TRACE(testing::Message() << "template " << id << " flags ^ " << flip);
            Picture p;
            p.Reset(&BuiltInTemplate(TemplateId(id)));
            p.flags ^= flip;
            p.options[OO_OFFSET] = 7;
            ColourTable remembered, fresh;
            BuildColourTable(remembered, p);
            ASSERT_GE(remembered.valueLimit, 0) << "the table keeps every template's values";
            for (int pass = 0; pass < 2; ++pass) {
                for (int32_t v = -3; v <= remembered.max + 3; ++v) {
                    BuildColourTable(fresh, p);
                    ASSERT_EQ(ValueColour(remembered, v), ColourOfValue(fresh, v)) << "value " << v;
                }
            }
        }
    }
}

TEST(ValueColourTest, WarningsComeWithTheFirstUseOfAValue)
{
    Picture p = ZeroWeightTopPicture();
    ColourTable table;
    BuildColourTable(table, p);
    internalErrors = 0;
    EXPECT_EQ(ValueColour(table, 100), kRed);
    EXPECT_EQ(internalErrors.load(), IE_ZERO_WEIGHT);
    internalErrors = 0;
    EXPECT_EQ(ValueColour(table, 100), kRed);
    EXPECT_EQ(ValueColour(table, 101), ColourOfValue(table, 101));
    EXPECT_EQ(internalErrors.load(), IE_OVER_MAX) << "a value over max is counted every time";

    // A rebuilt table forgets what it remembered: another palette gives other colours.
    p.top[1] = {kBlue, 0};
    BuildColourTable(table, p);
    EXPECT_EQ(ValueColour(table, 100), kBlue);
}

TEST(ValueColourTest, RangesTooLargeToHoldAreColouredDirectly)
{
    Picture p = TwoColourPicture();
    p.options[OO_ITERAT] = 1 << 24;
    p.options[OO_EXPAND] = 64;
    ColourTable table;
    BuildColourTable(table, p);
    EXPECT_EQ(table.valueLimit, -1);
    EXPECT_LT(table.valueColours.size(), size_t(1) << 23);
    for (int32_t v : {0, 1, 2, 3, 5000, (1 << 30) - 1, 1 << 30})
        EXPECT_EQ(ValueColour(table, v), ColourOfValue(table, v)) << v;
}

}  // namespace
}  // namespace zel
