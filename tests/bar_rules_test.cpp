#include "palette/bar_rules.h"

#include <gtest/gtest.h>

#include "model/app_pictures.h"
#include "palette/palette_model.h"

namespace zel {
namespace {

TEST(BarRulesTest, CountersOfEachLevel)
{
    struct Case {
        int32_t level;
        int32_t valueOption;
        const char* valueLabel;
        int32_t levelOption;
        const char* levelLabel;
        int32_t next;
    };
    const Case cases[] = {
        {LEVEL_TOP, OO_UPPER, "top", OO_ITERAT, "iterat", LEVEL_MIDDLE},
        {LEVEL_MIDDLE, OO_COLORS, "middle", OO_ITERAT, "iterat", LEVEL_BOTTOM},
        {LEVEL_BOTTOM, OO_LOWER, "bottom", OO_OFFSET, "offset", LEVEL_TOP},
    };
    for (const Case& c : cases) {
        const LevelCounters& counters = CountersOf(c.level);
        EXPECT_EQ(counters.valueOption, c.valueOption);
        EXPECT_STREQ(counters.valueLabel, c.valueLabel);
        EXPECT_EQ(counters.levelOption, c.levelOption);
        EXPECT_STREQ(counters.levelLabel, c.levelLabel);
        EXPECT_EQ(NextLevel(c.level), c.next);
    }
}

TEST(BarRulesTest, TerminalEntryWhileTheLevelInterpolates)
{
    Picture p;
    p.flags = 0;
    EXPECT_TRUE(PaletteRowStyle(p, LEVEL_TOP) & ROW_FIXED_LAST);
    EXPECT_TRUE(PaletteRowStyle(p, LEVEL_BOTTOM) & ROW_FIXED_LAST);
    EXPECT_FALSE(PaletteRowStyle(p, LEVEL_MIDDLE) & ROW_FIXED_LAST);
    p.flags = FL_NOI_TOP | FL_NOI_BOT;
    EXPECT_FALSE(PaletteRowStyle(p, LEVEL_TOP) & ROW_FIXED_LAST);
    EXPECT_FALSE(PaletteRowStyle(p, LEVEL_BOTTOM) & ROW_FIXED_LAST);
}

TEST(BarRulesTest, ChannelStyles)
{
    const auto flat = ChannelColours(false);
    const auto buttons = ChannelColours(true);
    EXPECT_EQ(flat[0], (PaletteEntry{0x0000FF, 4}));
    EXPECT_EQ(flat[7], (PaletteEntry{0x000000, 0}));
    EXPECT_EQ(buttons[1], (PaletteEntry{0xFFFF00, 0x3003}));
    EXPECT_EQ(PaletteStripRows(false)[0].flags, kFlatChannelFlags);
    EXPECT_EQ(PaletteStripRows(true)[0].flags, kButtonChannelFlags);
    EXPECT_EQ(PaletteStripRows(true)[kBarStripRows].flags, 0u);
}

class NoticeTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        palette.Reset(&BuiltInTemplate(TemplateId::Design));
        palette.options[OO_PALETT] = 3;
        palette.middle[0] = {0x0000FF, 5};
        palette.middle[1] = {0x00FF00, 2};
        palette.middle[2] = {0xFF0000, 9};
        refs[BAR_CHANNELS] = {channels, nullptr};
        refs[BAR_SPARES] = {spares, nullptr};
        refs[BAR_MIDDLE] = LevelEntries(palette, LEVEL_MIDDLE);
    }

    Picture palette;
    std::array<PaletteEntry, 8> channels = ChannelColours(false);
    std::array<PaletteEntry, 3> spares{};
    EntryRefs refs{};
};

TEST_F(NoticeTextTest, EachNoticeCode)
{
    const int32_t red = CellCode(STRIP_ROW_PALETTE, 0);
    const int32_t blue = CellCode(STRIP_ROW_PALETTE, 2);
    struct Case {
        StripNotice notice;
        const char* text;
    };
    const Case cases[] = {
        {{NOTICE_PLAIN, BAR_MIDDLE, red, BAR_SPARES, CellCode(STRIP_ROW_EXTRA, 1)},
         "r:255 g:000 b:000 s:085\r\nr:000 g:000 b:000 s:000"},
        {{NOTICE_PLAIN, -1, kNoCell, BAR_MIDDLE, blue}, "\r\nr:000 g:000 b:255 s:085"},
        {{NOTICE_HIT, -1, kNoCell, BAR_MIDDLE, blue}, "Hit\r\n9 / 16"},
        {{NOTICE_GRAB, -1, kNoCell, BAR_MIDDLE, red}, "Drag \r\n5 / 16"},
        {{NOTICE_DRAG, -1, kNoCell, BAR_MIDDLE, red, 0}, "Drag \r\n5 / 16"},
        {{NOTICE_DRAG, -1, kNoCell, BAR_MIDDLE, red, 1}, "Drag *\r\n5 / 16"},
        {{NOTICE_DRAG, -1, kNoCell, BAR_MIDDLE, red, 2}, "Drag **\r\n5 / 16"},
        {{NOTICE_ADJUST + 4, BAR_CHANNELS, 0, BAR_MIDDLE, blue}, "increase Red\r\nr:000 g:000 b:255 s:085"},
        {{NOTICE_ADJUST + 13, BAR_CHANNELS, 0, BAR_MIDDLE, red}, "decrease Magneta\r\nr:255 g:000 b:000 s:085"},
        {{NOTICE_ADJUST + 8, BAR_CHANNELS, 7, BAR_MIDDLE, red}, "decrease all\r\nr:255 g:000 b:000 s:085"},
        {{NOTICE_ADJUST + 7, BAR_CHANNELS, 6, BAR_MIDDLE, red}, "increase all\r\nr:255 g:000 b:000 s:085"},
        {{NOTICE_SET_MARK, -1, kNoCell, BAR_MIDDLE, red}, "Set mark\r\nr:255 g:000 b:000 s:085"},
        {{NOTICE_REMOVE_MARK, BAR_MIDDLE, red, BAR_RESET, 0}, "Remove mark"},
        {{NOTICE_COLOR_RESET, BAR_MIDDLE, blue, BAR_RESET, 0}, "Color reset\r\nr:000 g:000 b:255 s:085"},
        {{0x800, BAR_MIDDLE, red, BAR_MIDDLE, red}, ""},
        // The reset button (id 7) and cells beyond the count in use show nothing.
        {{NOTICE_PLAIN, BAR_RESET, 0, BAR_MIDDLE, CellCode(STRIP_ROW_PALETTE, 3)}, "\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NoticeText(c.notice, refs), c.text) << std::hex << c.notice.code;
}

TEST(LevelImageTest, BarMarksTheLevel)
{
    // A 40 x 20 button: inner area 4..36 x 3..17.
    struct Case {
        int32_t level;
        PixelRect bar;
    };
    const Case cases[] = {
        {LEVEL_TOP, {4, 3, 36, 6}},
        {LEVEL_MIDDLE, {4, 8, 36, 12}},
        {LEVEL_BOTTOM, {4, 14, 36, 17}},
    };
    for (const Case& c : cases) {
        const LevelImage image = LevelImageOf(c.level, 40, 20);
        EXPECT_EQ(image.column, (PixelRect{12, 3, 28, 17}));
        EXPECT_EQ(image.bar, c.bar) << c.level;
    }
}

TEST(BarRulesTest, BarHeightFromTheFont)
{
    EXPECT_EQ(BarHeight(13, false), 31);
    EXPECT_EQ(BarHeight(13, true), 43);
    EXPECT_EQ(BarHeight(22, true), 49);
}

// A font with digits 7 pixels wide and text 13 high: the bar is 31 high, the palette group
// 501 wide, the tool group 210; both fit side by side from 715 pixels on.
constexpr int32_t kDigit = 7;
constexpr int32_t kHeight = 31;

BarLayout Plan(int32_t width, bool flat, bool large, bool tools, bool palette)
{
    BarLayoutRequest request;
    request.clientWidth = width;
    request.barHeight = kHeight;
    request.digitWidth = kDigit;
    request.flat = flat;
    request.largeBar = large;
    request.toolsShown = tools;
    request.paletteShown = palette;
    return PlanBarLayout(request);
}

TEST(BarLayoutTest, GroupsSideBySideStackedOrAlone)
{
    struct Case {
        const char* name;
        int32_t width;
        bool flat, large, tools, palette;
        // Expected: the bar, its lines, where "Try" and the first tool button go.
        int32_t barWidth, barHeight;
        bool topLine;
        int32_t middleLine;
        int32_t tryX, tryY, toolY;
        bool toolsShown;
    };
    const Case cases[] = {
        {"flat", 800, true, false, false, true, 501, 31, false, -1, 0, 1, 0, false},
        {"flat bars have no tool group", 800, true, false, true, true, 501, 31, false, -1, 0, 1, 0, false},
        {"both fit exactly", 715, false, false, true, true, 715, 34, true, -1, 214, 4, 7, true},
        {"one pixel short: stacked", 714, false, false, true, true, 501, 59, true, 25, 0, 29, 3, true},
        {"very narrow: stacked", 50, false, false, true, true, 501, 59, true, 25, 0, 29, 3, true},
        {"palette group alone", 300, false, false, false, true, 501, 34, true, -1, 0, 4, 0, false},
        {"tool group alone", 1000, false, false, true, false, 210, 25, true, -1, 0, 0, 3, true},
        {"nothing shown", 1000, false, false, false, false, 0, 0, false, -1, 0, 0, 0, false},
        // A large bar widens the strip by the free width, at most a quarter (156 / 4).
        {"large, flat, some room", 520, true, true, false, true, 519, 31, false, -1, 0, 1, 0, false},
        {"large, flat, much room", 2000, true, true, false, true, 540, 31, false, -1, 0, 1, 0, false},
        {"large, side by side", 2000, false, true, true, true, 754, 34, true, -1, 214, 4, 7, true},
        {"large, no room", 400, true, true, false, true, 501, 31, false, -1, 0, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BarLayout layout = Plan(c.width, c.flat, c.large, c.tools, c.palette);
        EXPECT_EQ(layout.width, c.barWidth);
        EXPECT_EQ(layout.height, c.barHeight);
        EXPECT_EQ(layout.topLine, c.topLine);
        EXPECT_EQ(layout.middleLine, c.middleLine);
        EXPECT_EQ(layout.toolsShown, c.toolsShown);
        EXPECT_EQ(layout.sideBySide, c.tryX > 0);
        if (c.palette) {
            EXPECT_EQ(layout.palette[0].x, c.tryX);
            EXPECT_EQ(layout.palette[0].y, c.tryY);
            EXPECT_EQ(layout.palette[0].height, kHeight - 2);
            // The info text ends the group: its right edge is the bar's width.
            const BarPlace& info = layout.palette[kPaletteControls - 1];
            EXPECT_EQ(info.x + info.width, c.barWidth);
        }
        if (c.toolsShown) {
            EXPECT_EQ(layout.tools[0].y, c.toolY);
            EXPECT_EQ(layout.tools[7].x, 187);
            EXPECT_EQ(layout.tools[7].width, kToolButtonWidth);
            EXPECT_EQ(layout.tools[7].height, kToolButtonHeight);
            // Stacked, the palette group starts below the line under the tool buttons.
            if (c.middleLine >= 0) {
                EXPECT_GT(layout.palette[0].y, c.middleLine + 1);
            }
        }
    }
}

TEST(BarLayoutTest, TwoLinesOfCountersAndTheStripsShare)
{
    // t = (31 - 2) / 2 - 1 = 13: the upper line from 1, the lower from 31 - 1 - 13 = 17.
    const BarLayout layout = Plan(2000, true, true, false, true);
    struct Expect {
        int index;
        int32_t x, y, width, height;
    };
    const Expect expects[] = {
        {0, 0, 1, 39, 29},                // "Try"
        {kStripPlace, 44, 1, 156 + 39, 29},  // the strip takes all the extra width
        {2, 203 + 39, 1, 46, 13},         // value counter, upper line
        {3, 203 + 39, 17, 46, 13},        // its name, lower line
        {5, 252 + 39, 17, 39, 13},        // level button, lower line
        {9, 336 + 39, 1, 165, 29},        // info text
    };
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.index);
        const BarPlace& place = layout.palette[size_t(e.index)];
        EXPECT_EQ(place.x, e.x);
        EXPECT_EQ(place.y, e.y);
        EXPECT_EQ(place.width, e.width);
        EXPECT_EQ(place.height, e.height);
    }
}

TEST(BarLayoutTest, TableFindsTheHelpOfTheShownControlsOnly)
{
    struct Case {
        bool tools, palette;
        int32_t width;
        int32_t x, y;
        int32_t help;
    };
    const Case cases[] = {
        {true, true, 800, 5, 10, 63},     // "New", side by side
        {true, true, 800, 190, 10, 70},   // "Refresh"
        {true, true, 800, 24, 10, 0},     // the gap between two tool buttons
        {true, true, 800, 214 + 5, 10, 71},  // "Try" right of the tools
        {true, true, 800, 214 + 50, 10, 72}, // the strip
        {true, true, 800, 214 + 210, 25, 0}, // the value counter's name has no help
        {true, true, 600, 5, 40, 71},     // stacked: "Try" below the tools
        {true, true, 600, 5, 10, 63},
        {false, true, 800, 5, 10, 71},    // no tools: "Try" where "New" was
        {true, false, 800, 250, 10, 0},   // no palette controls: nothing there
        {true, false, 800, 30, 10, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        const BarLayout layout = Plan(c.width, false, false, c.tools, c.palette);
        BarLayoutTable table = MakeBarLayoutTable(layout);
        EXPECT_EQ(table[0].id, LAYOUT_KEEP_WINDOW);
        int placed = 0;
        const DialogPlacement self = PlanDialogLayout(table, {kDigit, 13, kDigit}, nullptr, {0, 0, 4000, 4000}, 0,
                                                      [&](int32_t, int32_t, int32_t, int32_t, int32_t) { ++placed; });
        EXPECT_FALSE(self.moves);
        EXPECT_EQ(placed, (c.tools ? kToolButtons : 0) + (c.palette ? kPaletteControls : 0));
        EXPECT_EQ(table[size_t(placed) + 1].id, 0);
        EXPECT_EQ(HitTestHelp(c.x, c.y, table), c.help);
    }
}

}  // namespace
}  // namespace zel
