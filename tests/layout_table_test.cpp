#include "platform/layout_table.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace zel {
namespace {

struct Placed {
    int32_t left, top, right, bottom;
};

class LayoutTableTest : public ::testing::Test {
protected:
    DialogPlacement Plan(std::vector<LayoutEntry>& table, const LayoutArea* owner = nullptr,
                         int32_t caption = 0)
    {
        placed.clear();
        return PlanDialogLayout(table, metrics, owner, screen, caption,
                                [this](int32_t id, int32_t l, int32_t t, int32_t r, int32_t b) {
                                    placed[id] = {l, t, r, b};
                                });
    }

    CharMetrics metrics{7, 16};
    LayoutArea screen{0, 0, 1024, 768};
    std::map<int32_t, Placed> placed;
};

TEST_F(LayoutTableTest, TableStartingWithZeroDoesNothing)
{
    std::vector<LayoutEntry> table = {{0, 0, 0, 0, 0, 0}, {1000, 16, 16, 320, 16, 50}, {0}};
    const DialogPlacement p = Plan(table);
    EXPECT_FALSE(p.moves);
    EXPECT_TRUE(placed.empty());
    EXPECT_EQ(table[1].right, 0);
}

TEST_F(LayoutTableTest, ControlsArePlacedInSixteenthsOfTheCharacter)
{
    std::vector<LayoutEntry> table = {
        {LAYOUT_WINDOW, 0, 0, 0, 0, 0},
        {1000, 0, 0, 320, 16, 50},                                        // 140 x 16 pixels
        {1001, MakeLayoutCode(32, 2), MakeLayoutCode(24), MakeLayoutCode(320, 3), 8, 0},
        {0},
    };
    Plan(table);
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[1000].right, 140);
    EXPECT_EQ(placed[1000].bottom, 16);
    EXPECT_EQ(placed[1001].left, 16);
    EXPECT_EQ(placed[1001].top, 24);
    EXPECT_EQ(placed[1001].right, 159);
    EXPECT_EQ(placed[1001].bottom, 32);
    // Only an entry with help keeps its rectangle.
    EXPECT_EQ(table[1].right, 140);
    EXPECT_EQ(table[2].right, 0);
}

TEST_F(LayoutTableTest, SizeZeroFitsTheUnparkedControls)
{
    std::vector<LayoutEntry> table = {
        {LAYOUT_WINDOW, MakeLayoutCode(16), MakeLayoutCode(32), 0, 0, 0},
        {1000, MakeLayoutCode(16), MakeLayoutCode(16), 320, 32, 0},  // 7..147, 16..48
        {1001, MakeLayoutCode(2000, 0, true), MakeLayoutCode(160), 320, 320, 0},
        {0},
    };
    const DialogPlacement p = Plan(table);
    EXPECT_TRUE(p.moves);
    EXPECT_EQ(p.x, 7);
    EXPECT_EQ(p.y, 32);
    // The parked control counts vertically (its y is not parked) but not horizontally.
    EXPECT_EQ(p.width, 147 + 7 + 6);
    EXPECT_EQ(p.height, 16 * 10 + 320 + 16 + 6);
    EXPECT_LT(placed[1001].right, 0);
}

TEST_F(LayoutTableTest, GivenSizeAndCaption)
{
    std::vector<LayoutEntry> table = {
        {LAYOUT_WINDOW | LAYOUT_CAPTION, 0, 0, 320, MakeLayoutCode(160, 4), 0},
        {1000, 0, 0, 16, 16, 0},
        {0},
    };
    DialogPlacement p = Plan(table, nullptr, 19);
    EXPECT_EQ(p.width, 140);
    EXPECT_EQ(p.height, 164 + 19);
    table[0].id = LAYOUT_WINDOW;
    p = Plan(table, nullptr, 19);
    EXPECT_EQ(p.height, 164);
}

TEST_F(LayoutTableTest, FlagsBelowOneKeepTheWindow)
{
    std::vector<LayoutEntry> table = {{LAYOUT_KEEP_WINDOW, 0, 0, 320, 320, 0}, {1000, 0, 0, 16, 16, 0}, {0}};
    const DialogPlacement p = Plan(table);
    EXPECT_FALSE(p.moves);
    EXPECT_EQ(placed.size(), 1u);
}

TEST_F(LayoutTableTest, OwnerCentringIsClampedToTheScreen)
{
    struct Case {
        LayoutArea owner;
        int32_t x, y;
    };
    // A dialog of 140 x 160 pixels; ch = 16 keeps it 32 pixels above the screen's bottom.
    const Case cases[] = {
        {{100, 50, 500, 400}, 100 + 200 - 70, 50},
        {{900, 50, 1300, 400}, 1024 - 140, 50},      // right edge
        {{100, 700, 500, 900}, 230, 768 - 32 - 160}, // bottom
        {{-600, -90, -100, 100}, 0, 0},              // never above or left of the screen
    };
    for (const Case& c : cases) {
        std::vector<LayoutEntry> table = {{LAYOUT_WINDOW, 0, 0, 320, 160, 0}, {1000, 0, 0, 16, 16, 0}, {0}};
        const DialogPlacement p = Plan(table, &c.owner);
        EXPECT_EQ(p.x, c.x) << c.owner.left;
        EXPECT_EQ(p.y, c.y) << c.owner.top;
        EXPECT_EQ(p.width, 140);
    }
}

TEST_F(LayoutTableTest, HelpUnderTheMouse)
{
    std::vector<LayoutEntry> table = {
        {LAYOUT_WINDOW, 0, 0, 0, 0, 0},
        {1000, 0, 0, 320, 16, 50},                                         // 0..140, 0..16
        {1001, MakeLayoutCode(160), 0, 320, 16, 51},                       // 70..210, overlaps
        {1002, 0, 32, 320, 16, 0},                                         // no help
        {1003, MakeLayoutCode(16, 0, true), 64, 320, 16, 53},              // parked
        {0},
        {1004, 0, 96, 320, 16, 54},                                        // after the end
    };
    Plan(table);
    const int32_t excluded[] = {1000, 0};
    struct Case {
        int32_t x, y;
        const int32_t* excluded;
        int32_t help;
    };
    const Case cases[] = {
        {0, 0, nullptr, 50},
        {139, 15, nullptr, 50},
        {140, 0, nullptr, 51},    // right edge belongs to the next control
        {100, 8, nullptr, 50},    // the first entry wins where two overlap
        {100, 8, excluded, 51},
        {10, 8, excluded, 0},
        {10, 16, nullptr, 0},     // bottom edge is outside
        {10, 34, nullptr, 0},     // control without help
        {10, 66, nullptr, 0},     // a parked control never matches
        {-5, 66, nullptr, 0},
        {10, 100, nullptr, 0},    // entries after the end do not count
    };
    for (const Case& c : cases)
        EXPECT_EQ(HitTestHelp(c.x, c.y, table, c.excluded), c.help) << c.x << "," << c.y;
    // A parked control whose stored rectangle reaches into the client area still never matches.
    EXPECT_GT(table[4].right, 10);
}

}  // namespace
}  // namespace zel
