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
    std::string TextOf(int32_t code, int32_t fromId, int32_t fromCell, int32_t toId, int32_t toCell)
    {
        return NoticeText({code, fromId, fromCell, toId, toCell}, refs);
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
        int32_t code, fromId, fromCell, toId, toCell;
        const char* text;
    };
    const Case cases[] = {
        {NOTICE_PLAIN, BAR_MIDDLE, red, BAR_SPARES, CellCode(STRIP_ROW_EXTRA, 1),
         "r:255 g:000 b:000 s:085\r\nr:000 g:000 b:000 s:000"},
        {NOTICE_PLAIN, -1, kNoCell, BAR_MIDDLE, blue, "\r\nr:000 g:000 b:255 s:085"},
        {NOTICE_HIT, -1, kNoCell, BAR_MIDDLE, blue, "Hit\r\n9 / 16"},
        {NOTICE_GRAB, -1, kNoCell, BAR_MIDDLE, red, "Drag \r\n5 / 16"},
        {NOTICE_DRAG, 0, kNoCell, BAR_MIDDLE, red, "Drag \r\n5 / 16"},
        {NOTICE_DRAG, 1, kNoCell, BAR_MIDDLE, red, "Drag *\r\n5 / 16"},
        {NOTICE_DRAG, 2, kNoCell, BAR_MIDDLE, red, "Drag **\r\n5 / 16"},
        {NOTICE_ADJUST + 4, BAR_CHANNELS, 0, BAR_MIDDLE, blue, "increase Red\r\nr:000 g:000 b:255 s:085"},
        {NOTICE_ADJUST + 13, BAR_CHANNELS, 0, BAR_MIDDLE, red, "decrease Magneta\r\nr:255 g:000 b:000 s:085"},
        {NOTICE_ADJUST + 8, BAR_CHANNELS, 7, BAR_MIDDLE, red, "decrease all\r\nr:255 g:000 b:000 s:085"},
        {NOTICE_ADJUST + 7, BAR_CHANNELS, 6, BAR_MIDDLE, red, "increase all\r\nr:255 g:000 b:000 s:085"},
        {NOTICE_SET_MARK, -1, kNoCell, BAR_MIDDLE, red, "Set mark\r\nr:255 g:000 b:000 s:085"},
        {NOTICE_REMOVE_MARK, BAR_MIDDLE, red, BAR_RESET, 0, "Remove mark"},
        {NOTICE_COLOR_RESET, BAR_MIDDLE, blue, BAR_RESET, 0, "Color reset\r\nr:000 g:000 b:255 s:085"},
        {0x800, BAR_MIDDLE, red, BAR_MIDDLE, red, ""},
        // The reset button (id 7) and cells beyond the count in use show nothing.
        {NOTICE_PLAIN, BAR_RESET, 0, BAR_MIDDLE, CellCode(STRIP_ROW_PALETTE, 3), "\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextOf(c.code, c.fromId, c.fromCell, c.toId, c.toCell), c.text) << std::hex << c.code;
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

}  // namespace
}  // namespace zel
