#include "palette/strip_model.h"

#include <vector>

#include <gtest/gtest.h>

#include "palette/bar_rules.h"

namespace zel {
namespace {

// ---------------------------------------------------------------------------------------------
// Tables

TEST(AdjustCodeTest, ButtonAndSourceCodes)
{
    struct Case {
        int32_t mask;
        bool reverse;
        int32_t button;
        int32_t source;
    };
    const Case cases[] = {
        {0, false, 8, 8},  {0, true, 7, 0},   // black lowers all; reversed raises all
        {1, false, 1, 1},  {1, true, 9, 9},   // blue
        {2, false, 2, 2},  {2, true, 10, 10}, // green
        {3, false, 3, 12}, {3, true, 11, 4},  // cyan: as a source it lowers red
        {4, false, 4, 4},  {4, true, 12, 12}, // red
        {5, false, 5, 10}, {5, true, 13, 2},  // magenta lowers green
        {6, false, 6, 9},  {6, true, 14, 1},  // yellow lowers blue
        {7, false, 7, 7},  {7, true, 8, 15},  // white
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ButtonAdjustCode(c.mask, c.reverse), c.button) << c.mask << " " << c.reverse;
        EXPECT_EQ(SourceAdjustCode(c.mask, c.reverse), c.source) << c.mask << " " << c.reverse;
    }
    // Attribute bits above the mask do not matter.
    EXPECT_EQ(ButtonAdjustCode(0x3004, false), 4);
}

TEST(AdjustCodeTest, ColourStepsClampEachChannel)
{
    struct Case {
        uint32_t colour;
        int32_t code;
        int32_t factor;
        uint32_t expected;
    };
    const Case cases[] = {
        {0x102030, 0, 1, 0x112131},   // all up
        {0x102030, 4, 1, 0x102031},   // red only
        {0x102030, 2, 2, 0x102230},   // green, doubled
        {0x102030, 1, 1, 0x112030},   // blue
        {0x102030, 12, 1, 0x10202F},  // red down
        {0x102030, 15, 2, 0x0E1E2E},  // all down, doubled
        {0xFFFFFF, 7, 2, 0xFFFFFF},   // stops at 255
        {0x000001, 8, 2, 0x000000},   // stops at 0
        {0x0000FE, 4, 2, 0x0000FF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AdjustColour(c.colour, c.code, c.factor), c.expected) << std::hex << c.colour << " " << c.code;
}

TEST(MarkerColourTest, ContrastsEachChannel)
{
    EXPECT_EQ(MarkerColour(0xFFFFFF), 0x000000u);
    EXPECT_EQ(MarkerColour(0x000000), 0xFFFFFFu);
    EXPECT_EQ(MarkerColour(0x0000FF), 0xFFFF00u);
    EXPECT_EQ(MarkerColour(0x7F8080), 0xFF0000u);
}

// ---------------------------------------------------------------------------------------------
// Layout

TEST(StripLayoutTest, AnchorsResolveInAnyOrderAndFractionsScale)
{
    constexpr int32_t C = ANCHOR_CLIENT;
    const StripRow rows[] = {
        // Anchored to row 1, listed after it: placed in a later pass.
        {2, {1 | ANCHOR_FAR, C, C, C}, {1, 1, 1, 1}, 10, 1},
        {1, {C, C, C, C}, {8, 9, 1, 4}, 11, 1},
        {1 | ROW_EXACT_X | ROW_EXACT_Y, {C, C, C, C}, {8, 9, 1, 4}, 12, 1},
        // An anchor beyond the table never resolves.
        {1, {9, C, C, C}, {1, 1, 1, 1}, 13, 1},
        {},
    };
    StripModel strip;
    strip.Create(0, rows, {});
    strip.Relayout(185, 41);
    // Divide first: 185 / 9 * 8 = 160, 41 / 4 = 10; multiply first: 164 and 10.
    EXPECT_EQ(strip.RowRect(1), (PixelRect{0, 0, 160, 10}));
    EXPECT_EQ(strip.RowRect(2), (PixelRect{0, 0, 164, 10}));
    EXPECT_EQ(strip.RowRect(0), (PixelRect{160, 0, 185, 41}));
    EXPECT_FALSE(strip.RowPositioned(3));
}

TEST(StripLayoutTest, CellsSplitEvenlyWithInset)
{
    constexpr int32_t C = ANCHOR_CLIENT;
    const StripRow rows[] = {
        {3, {C, C, C, C}, {1, 1, 1, 1}, 0, 1},
        {3 | ROW_INSET, {C, C, C, C}, {1, 1, 1, 1}, 0, 1},
        {3 | ROW_INSET | ROW_VERTICAL, {C, C, C, C}, {1, 1, 1, 1}, 0, 1},
        {},
    };
    StripModel strip;
    strip.Create(0, rows, {});
    strip.Relayout(11, 11);
    // The first cells take the extra pixels.
    EXPECT_EQ(strip.CellRect(CellCode(0, 0)), (PixelRect{0, 0, 4, 11}));
    EXPECT_EQ(strip.CellRect(CellCode(0, 1)), (PixelRect{4, 0, 8, 11}));
    EXPECT_EQ(strip.CellRect(CellCode(0, 2)), (PixelRect{8, 0, 11, 11}));
    // Inset: the first left edge and every top move in by one.
    EXPECT_EQ(strip.CellRect(CellCode(1, 0)), (PixelRect{1, 1, 5, 11}));
    EXPECT_EQ(strip.CellRect(CellCode(1, 2)), (PixelRect{8, 1, 11, 11}));
    // Stacked: the first top edge and every left edge.
    EXPECT_EQ(strip.CellRect(CellCode(2, 0)), (PixelRect{1, 1, 11, 5}));
    EXPECT_EQ(strip.CellRect(CellCode(2, 2)), (PixelRect{1, 8, 11, 11}));
}

TEST(StripLayoutTest, BarRowsTileTheStrip)
{
    std::array<PaletteEntry, 16> palette{};
    StripModel strip;
    const auto rows = PaletteStripRows(false);
    strip.Create(kStripBackground, rows, {});
    strip.Relayout(185, 41);
    strip.BindRow(palette, STRIP_ROW_PALETTE, 5);
    EXPECT_EQ(strip.RowRect(STRIP_ROW_CHANNELS), (PixelRect{0, 0, 160, 10}));
    EXPECT_EQ(strip.RowRect(STRIP_ROW_RESET), (PixelRect{160, 0, 185, 10}));
    EXPECT_EQ(strip.RowRect(STRIP_ROW_PALETTE), (PixelRect{0, 10, 160, 41}));
    EXPECT_EQ(strip.RowRect(STRIP_ROW_EXTRA), (PixelRect{160, 10, 185, 41}));
    EXPECT_EQ(strip.CellCount(STRIP_ROW_PALETTE), 5);
    EXPECT_EQ(strip.CellRect(CellCode(STRIP_ROW_PALETTE, 0)), (PixelRect{1, 11, 33, 41}));
    EXPECT_EQ(strip.CellRect(CellCode(STRIP_ROW_PALETTE, 4)), (PixelRect{129, 11, 160, 41}));
    // Hits: the first row in table order, and a point on no cell of a row.
    EXPECT_EQ(strip.HitTest(0, 20), RowGapCode(STRIP_ROW_PALETTE));
    EXPECT_EQ(strip.HitTest(40, 20), CellCode(STRIP_ROW_PALETTE, 1));
    EXPECT_EQ(strip.HitTest(170, 5), CellCode(STRIP_ROW_RESET, 0));
    EXPECT_EQ(strip.HitTest(200, 5), kNoCell);
}

TEST(StripLayoutTest, BindingClampsToTheEntriesAndReplacesStyle)
{
    std::array<PaletteEntry, 3> spares{};
    StripModel strip;
    const auto rows = PaletteStripRows(false);
    strip.Create(kStripBackground, rows, {});
    strip.Relayout(185, 41);
    strip.BindRow(spares, STRIP_ROW_EXTRA, 16, nullptr, BAR_SPARES);
    EXPECT_EQ(strip.CellCount(STRIP_ROW_EXTRA), 3);
    strip.BindRow(spares, STRIP_ROW_EXTRA, 3, nullptr, -1, ROW_TARGET);
    // The replaceable bits went, the others stayed.
    EXPECT_EQ(strip.RowDescription(STRIP_ROW_EXTRA).flags, (0x0CF01104u & ~ROW_BIND_MASK) | ROW_TARGET);
    EXPECT_EQ(strip.RowDescription(STRIP_ROW_EXTRA).id, BAR_SPARES);
}

// ---------------------------------------------------------------------------------------------
// Gestures on the bar's rows

class StripGestureTest : public ::testing::Test {
protected:
    void Build(bool buttonStyle)
    {
        channels = ChannelColours(buttonStyle);
        rows = PaletteStripRows(buttonStyle);
        StripModel::Hooks hooks;
        hooks.notify = [this](const StripNotice& n) { notices.push_back(n); };
        hooks.changed = [this] { ++changes; };
        hooks.repeat = [this](bool on) { repeating = on; };
        hooks.chooseColour = [this](uint32_t& colour, std::array<uint32_t, kCustomColours>& custom) {
            offeredColour = colour;
            offeredCustom = custom;
            ++chooserRuns;
            if (!chooserAnswer)
                return false;
            colour = chosenColour;
            custom = chosenCustom;
            return true;
        };
        strip.Create(kStripBackground, rows, hooks);
        strip.Relayout(185, 41);
        strip.BindRow(channels, STRIP_ROW_CHANNELS, 8);
        strip.BindRow(palette, STRIP_ROW_PALETTE, 5,
                      [this](const WeightRequest& r) { weightRequests.push_back(r); }, BAR_MIDDLE,
                      kPaletteRowFlags);
        strip.BindRow(spares, STRIP_ROW_EXTRA, 3, nullptr, BAR_SPARES);
        strip.BindRow(std::span(&reset, 1), STRIP_ROW_RESET, 1);
    }
    void SetUp() override
    {
        const uint32_t colours[5] = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0x808080};
        for (int i = 0; i < 5; ++i)
            palette[size_t(i)] = {colours[i], 3};
        for (int i = 5; i < 16; ++i)
            palette[size_t(i)] = {uint32_t(0x010101 * i), 1};
        Build(false);
    }

    // Centre of a cell.
    StripPoint At(int32_t row, int32_t cell) const
    {
        const PixelRect r = strip.CellRect(CellCode(row, cell));
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void Click(int32_t row, int32_t cell, uint32_t keys = 0)
    {
        const StripPoint p = At(row, cell);
        strip.MouseMove(keys, p.x, p.y);
        strip.ButtonDown(keys, p.x, p.y);
        strip.ButtonUp(keys, p.x, p.y);
    }
    void Select(int32_t row, int32_t cell) { Click(row, cell, STRIP_SHIFT); }

    StripModel strip;
    std::array<StripRow, kBarStripRows + 1> rows{};
    std::array<PaletteEntry, 8> channels{};
    std::array<PaletteEntry, 16> palette{};
    std::array<PaletteEntry, 3> spares{};
    PaletteEntry reset = kResetButton;
    std::vector<StripNotice> notices;
    std::vector<WeightRequest> weightRequests;
    int changes = 0;
    bool repeating = false;
    int chooserRuns = 0;
    bool chooserAnswer = true;
    uint32_t chosenColour = 0x123456;
    std::array<uint32_t, kCustomColours> chosenCustom{};
    uint32_t offeredColour = 0;
    std::array<uint32_t, kCustomColours> offeredCustom{};
};

TEST_F(StripGestureTest, HoverWithoutSelectionOffersTheMarkAndAClickSelects)
{
    const StripPoint p = At(STRIP_ROW_PALETTE, 1);
    strip.MouseMove(0, p.x, p.y);
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back().code, NOTICE_SET_MARK);
    EXPECT_EQ(notices.back().toId, BAR_MIDDLE);
    EXPECT_EQ(notices.back().toCell, CellCode(STRIP_ROW_PALETTE, 1));
    strip.ButtonDown(0, p.x, p.y);
    strip.ButtonUp(0, p.x, p.y);
    EXPECT_EQ(strip.Selected(), CellCode(STRIP_ROW_PALETTE, 1));
    EXPECT_EQ(changes, 0);
}

TEST_F(StripGestureTest, ClickCopiesIntoAnEmptyTargetAndSelectsAColouredOne)
{
    Select(STRIP_ROW_PALETTE, 0);  // red
    Click(STRIP_ROW_EXTRA, 1);     // an empty spare
    EXPECT_EQ(spares[1].color, 0x0000FFu);
    EXPECT_EQ(strip.Selected(), CellCode(STRIP_ROW_PALETTE, 0));
    EXPECT_EQ(changes, 1);

    // A coloured cell is selected, not overwritten...
    Click(STRIP_ROW_PALETTE, 2);
    EXPECT_EQ(strip.Selected(), CellCode(STRIP_ROW_PALETTE, 2));
    EXPECT_EQ(palette[2].color, 0xFF0000u);
    // ...unless Ctrl is held.
    Click(STRIP_ROW_PALETTE, 3, STRIP_CONTROL);
    EXPECT_EQ(palette[3].color, 0xFF0000u);
    EXPECT_EQ(strip.Selected(), CellCode(STRIP_ROW_PALETTE, 2));
}

TEST_F(StripGestureTest, ControlDragCopiesThePressedCell)
{
    const StripPoint a = At(STRIP_ROW_PALETTE, 1);
    const StripPoint b = At(STRIP_ROW_PALETTE, 4);
    strip.ButtonDown(STRIP_CONTROL, a.x, a.y);
    strip.MouseMove(STRIP_CONTROL, b.x, b.y);
    strip.ButtonUp(STRIP_CONTROL, b.x, b.y);
    EXPECT_EQ(palette[4].color, 0x00FF00u);

    // Without Ctrl at the release nothing is copied.
    const StripPoint c = At(STRIP_ROW_PALETTE, 2);
    strip.ButtonDown(STRIP_CONTROL, c.x, c.y);
    strip.MouseMove(STRIP_CONTROL, b.x, b.y);
    strip.ButtonUp(0, b.x, b.y);
    EXPECT_EQ(palette[4].color, 0x00FF00u);
}

TEST_F(StripGestureTest, SecondClickOpensTheChooserWithThePaletteAsCustomColours)
{
    const auto original = palette;
    Click(STRIP_ROW_PALETTE, 2);
    Click(STRIP_ROW_PALETTE, 2);
    ASSERT_EQ(chooserRuns, 1);
    EXPECT_EQ(offeredColour, 0xFF0000u);
    // Even entries fill the first row of eight, odd entries the second.
    EXPECT_EQ(offeredCustom[0], original[0].color);
    EXPECT_EQ(offeredCustom[8], original[1].color);
    EXPECT_EQ(offeredCustom[1], original[2].color);
    EXPECT_EQ(offeredCustom[15], original[15].color);

    for (int i = 0; i < kCustomColours; ++i)
        chosenCustom[size_t(i)] = 0x100 + uint32_t(i);
    // The click after the chooser starts a new pair.
    Click(STRIP_ROW_PALETTE, 2);
    EXPECT_EQ(chooserRuns, 1);
    Click(STRIP_ROW_PALETTE, 2);
    ASSERT_EQ(chooserRuns, 2);
    EXPECT_EQ(palette[2].color, chosenColour);
    EXPECT_EQ(palette[0].color, 0x100u);
    EXPECT_EQ(palette[1].color, 0x108u);
    EXPECT_EQ(palette[15].color, 0x10Fu);

    // Cancel changes nothing.
    chooserAnswer = false;
    const auto before = palette;
    Click(STRIP_ROW_PALETTE, 2);
    Click(STRIP_ROW_PALETTE, 2);
    EXPECT_EQ(chooserRuns, 3);
    EXPECT_EQ(palette, before);
}

TEST_F(StripGestureTest, ChooserWritesNoMoreCustomColoursThanTheRowHas)
{
    // The spare row of three entries gives the custom colours here.
    constexpr int32_t C = ANCHOR_CLIENT;
    const StripRow custom[] = {
        {3 | ROW_MARKER | ROW_SOURCE | ROW_TARGET | ROW_EDIT_COLOUR | ROW_CUSTOM_COLOURS,
         {C, C, C, C}, {1, 1, 1, 1}, 1, 1},
        {},
    };
    struct Guarded {
        std::array<PaletteEntry, 3> entries{{{0x11, 1}, {0x22, 1}, {0x33, 1}}};
        std::array<PaletteEntry, 4> after{};
    } memory;
    for (int i = 0; i < kCustomColours; ++i)
        chosenCustom[size_t(i)] = 0xA0 + uint32_t(i);
    StripModel small;
    StripModel::Hooks hooks;
    hooks.chooseColour = [&](uint32_t& colour, std::array<uint32_t, kCustomColours>& offered) {
        offeredCustom = offered;
        colour = 0x77;
        offered = chosenCustom;
        return true;
    };
    small.Create(0, custom, hooks);
    small.Relayout(30, 10);
    small.BindRow(memory.entries, 0, 3);
    for (int click = 0; click < 2; ++click) {
        small.ButtonDown(STRIP_SHIFT * (click == 0), 5, 5);
        small.ButtonUp(STRIP_SHIFT * (click == 0), 5, 5);
    }
    EXPECT_EQ(offeredCustom[0], 0x11u);
    EXPECT_EQ(offeredCustom[8], 0x22u);
    EXPECT_EQ(offeredCustom[1], 0x33u);
    EXPECT_EQ(memory.entries[0].color, 0x77u);  // the chosen colour of the selected cell
    EXPECT_EQ(memory.entries[1].color, 0xA8u);
    EXPECT_EQ(memory.entries[2].color, 0xA1u);
    EXPECT_EQ(memory.after, (std::array<PaletteEntry, 4>{}));
}

// The reset chevrons: half the cell less 6 pixels, and where that leaves nothing, the smallest
// pair that fits inside the button's border (3 x 3 pixels).
TEST(StripLayoutTest, ResetChevronsShowDownToSmallButtons)
{
    const StripRow rows[] = {{ROW_BUTTONS | ROW_RAISED | 1}, {}};
    PaletteEntry reset = kResetButton;
    struct Case {
        int32_t width, height, half;
    };
    for (const Case& c : {Case{40, 20, 7}, Case{9, 30, 1}, Case{8, 8, 1}, Case{7, 12, 1}, Case{6, 6, 0},
                          Case{3, 3, 0}}) {
        StripModel strip;
        strip.Create(0, rows, {});
        strip.Relayout(c.width, c.height);
        strip.BindRow(std::span(&reset, 1), 0, 1);
        EXPECT_EQ(strip.ChevronHalfSize(0), c.half) << c.width << "x" << c.height;
    }
}

TEST_F(StripGestureTest, HeldChannelButtonRepeatsOnTheTick)
{
    Build(true);
    Select(STRIP_ROW_PALETTE, 4);  // 0x808080
    const StripPoint red = At(STRIP_ROW_CHANNELS, 0);
    strip.MouseMove(0, red.x, red.y);
    EXPECT_EQ(notices.back().code, NOTICE_ADJUST + 4);
    strip.ButtonDown(0, red.x, red.y);
    EXPECT_TRUE(repeating);
    EXPECT_TRUE(strip.ButtonDrawnPressed(CellCode(STRIP_ROW_CHANNELS, 0)));
    EXPECT_EQ(palette[4].color, 0x808081u);
    for (int tick = 0; tick < 7; ++tick)
        strip.Tick();
    EXPECT_EQ(palette[4].color, 0x808081u);
    strip.Tick();
    EXPECT_EQ(palette[4].color, 0x808082u);
    // Steps 10 to 64 add one each, then two per step.
    for (int tick = 0; tick < 55; ++tick)
        strip.Tick();
    EXPECT_EQ(palette[4].color, 0x8080B9u);
    strip.Tick();
    EXPECT_EQ(palette[4].color, 0x8080BBu);
    // The right button turns it into a decrease.
    strip.RightButton(true);
    strip.Tick();
    EXPECT_EQ(palette[4].color, 0x8080B9u);
    EXPECT_EQ(notices.back().code, NOTICE_ADJUST + 12);
    strip.ButtonUp(0, red.x, red.y);
    EXPECT_FALSE(repeating);
    EXPECT_FALSE(strip.ButtonDrawnPressed(CellCode(STRIP_ROW_CHANNELS, 0)));
    strip.Tick();
    EXPECT_EQ(palette[4].color, 0x8080B9u);

    // Channels stop at 255 and 0; Shift lowers.
    palette[4].color = 0x0000FF;
    strip.ButtonDown(0, red.x, red.y);
    strip.ButtonUp(0, red.x, red.y);
    EXPECT_EQ(palette[4].color, 0x0000FFu);
    palette[4].color = 0x000000;
    strip.ButtonDown(STRIP_SHIFT, red.x, red.y);
    strip.ButtonUp(STRIP_SHIFT, red.x, red.y);
    EXPECT_EQ(palette[4].color, 0x000000u);
}

TEST_F(StripGestureTest, PureSourceChannelAdjustsThePressedCell)
{
    Click(STRIP_ROW_CHANNELS, 4);  // blue
    EXPECT_EQ(strip.Selected(), CellCode(STRIP_ROW_CHANNELS, 4));
    const StripPoint p = At(STRIP_ROW_PALETTE, 4);
    strip.ButtonDown(0, p.x, p.y);
    EXPECT_EQ(palette[4].color, 0x818080u);
    strip.ButtonUp(0, p.x, p.y);
    // Shift at the press makes it an ordinary click: the cell is selected, not adjusted.
    strip.ButtonDown(STRIP_SHIFT, p.x, p.y);
    strip.ButtonUp(STRIP_SHIFT, p.x, p.y);
    EXPECT_EQ(palette[4].color, 0x818080u);
    EXPECT_EQ(strip.Selected(), CellCode(STRIP_ROW_PALETTE, 4));
}

TEST_F(StripGestureTest, ResetButtonClearsTheColourThenTheMark)
{
    Select(STRIP_ROW_PALETTE, 1);
    const StripPoint r = At(STRIP_ROW_RESET, 0);
    strip.MouseMove(0, r.x, r.y);
    EXPECT_EQ(notices.back().code, NOTICE_COLOR_RESET);
    strip.ButtonDown(0, r.x, r.y);
    strip.ButtonUp(0, r.x, r.y);
    EXPECT_EQ(palette[1].color, 0u);
    EXPECT_EQ(notices.back().code, NOTICE_REMOVE_MARK);
    EXPECT_EQ(strip.Selected(), CellCode(STRIP_ROW_PALETTE, 1));
    strip.ButtonDown(0, r.x, r.y);
    strip.ButtonUp(0, r.x, r.y);
    EXPECT_EQ(strip.Selected(), kNoCell);
}

TEST_F(StripGestureTest, WeightDragMultipliers)
{
    struct Case {
        uint32_t keys;
        int32_t delta;
        int32_t speed;
    };
    const Case cases[] = {
        {0, 3, 0},
        {STRIP_SHIFT, 24, 1},
        {STRIP_CONTROL, 24, 1},
        {STRIP_SHIFT | STRIP_CONTROL, 192, 2},
        {STRIP_RBUTTON | STRIP_SHIFT, 48, 2},
    };
    Select(STRIP_ROW_PALETTE, 0);
    for (const Case& c : cases) {
        weightRequests.clear();
        const std::optional<WeightHandle> handle = strip.HandleOf(CellCode(STRIP_ROW_PALETTE, 2));
        ASSERT_TRUE(handle);
        const StripPoint h = handle->centre;
        strip.MouseMove(0, h.x, h.y);
        EXPECT_EQ(notices.back().code, NOTICE_HIT);
        EXPECT_TRUE(strip.OnHandleCursor());
        strip.ButtonDown(c.keys, h.x, h.y);
        EXPECT_EQ(notices.back().code, NOTICE_GRAB);
        strip.MouseMove(c.keys, h.x, h.y - 3);
        ASSERT_EQ(weightRequests.size(), 1u);
        EXPECT_EQ(weightRequests[0], (WeightRequest{BAR_MIDDLE, 2, c.delta})) << c.keys;
        EXPECT_EQ(notices.back().code, NOTICE_DRAG);
        EXPECT_EQ(notices.back().speed, c.speed);
        EXPECT_EQ(notices.back().toCell, CellCode(STRIP_ROW_PALETTE, 2));
        // The drag is relative to the last position, down as well as up.
        strip.MouseMove(c.keys, h.x + 40, h.y - 1);
        ASSERT_EQ(weightRequests.size(), 2u);
        EXPECT_EQ(weightRequests[1], (WeightRequest{BAR_MIDDLE, 2, -c.delta * 2 / 3}));
        strip.ButtonUp(c.keys, h.x, h.y - 1);
        EXPECT_EQ(strip.DragCell(), kNoCell);
    }
}

// The pointer cannot be held inside the strip: movement beyond its edges counts as if it
// stopped at the edge, so one wild move cannot take a weight to its bound. Escape during the
// drag puts the weight back as it was at the press.
TEST_F(StripGestureTest, WeightDragStaysWithinTheStripAndEscapePutsItBack)
{
    strip.BindRow(palette, STRIP_ROW_PALETTE, 5,
                  [this](const WeightRequest& r) {
                      weightRequests.push_back(r);
                      int32_t& weight = palette[size_t(r.cell)].weight;
                      weight = std::max(1, weight + r.delta);
                  },
                  BAR_MIDDLE, kPaletteRowFlags);
    palette[2].weight = 65;
    for (uint32_t keys : {0u, uint32_t(STRIP_SHIFT)}) {
        SCOPED_TRACE(keys);
        const int32_t factor = keys ? kDragShiftFactor : 1;
        weightRequests.clear();
        EXPECT_FALSE(strip.CancelDrag());   // nothing to cancel
        const StripPoint h = strip.HandleOf(CellCode(STRIP_ROW_PALETTE, 2))->centre;
        strip.MouseMove(keys, h.x, h.y);
        strip.ButtonDown(keys, h.x, h.y);
        strip.MouseMove(keys, h.x, 400);   // far below the strip (41 pixels high)
        ASSERT_EQ(weightRequests.size(), 1u);
        EXPECT_EQ(weightRequests[0].delta, (h.y - 40) * factor);
        strip.MouseMove(keys, h.x, 900);   // still beyond the edge: no change
        EXPECT_EQ(weightRequests.size(), 1u);
        strip.MouseMove(keys, h.x, -300);  // across the whole strip to beyond its top
        ASSERT_EQ(weightRequests.size(), 2u);
        EXPECT_EQ(weightRequests[1].delta, 40 * factor);
        EXPECT_NE(palette[2].weight, 65);

        const size_t noticesBefore = notices.size();
        EXPECT_TRUE(strip.CancelDrag());
        EXPECT_EQ(palette[2].weight, 65);
        EXPECT_EQ(strip.DragCell(), kNoCell);
        EXPECT_GT(notices.size(), noticesBefore);
        EXPECT_NE(notices.back().code, NOTICE_DRAG);
        const size_t requests = weightRequests.size();
        strip.MouseMove(keys, h.x, 10);    // the drag is over
        strip.ButtonUp(keys, h.x, 10);
        EXPECT_EQ(weightRequests.size(), requests);
        EXPECT_EQ(palette[2].weight, 65);
    }
}

TEST_F(StripGestureTest, TerminalEntryOfAFixedLastRowHasNoHandle)
{
    strip.BindRow(palette, STRIP_ROW_PALETTE, 4, nullptr, BAR_TOP, kPaletteRowFlags | ROW_FIXED_LAST);
    EXPECT_TRUE(strip.HandleOf(CellCode(STRIP_ROW_PALETTE, 2)));
    EXPECT_FALSE(strip.HandleOf(CellCode(STRIP_ROW_PALETTE, 3)));
    // The graph stops at the third cell: start, two points per graph cell, end.
    EXPECT_EQ(strip.WeightGraph(STRIP_ROW_PALETTE).size(), 1u + 2 * 3 + 1);
    EXPECT_FALSE(strip.HandleOf(CellCode(STRIP_ROW_CHANNELS, 0)));
}

TEST_F(StripGestureTest, WeightGraphScalesToTheLargestWeight)
{
    palette[0].weight = 1;
    palette[1].weight = 16;
    const std::vector<StripPoint> graph = strip.WeightGraph(STRIP_ROW_PALETTE);
    // Row 10..41: margin 4, usable 23, scale 16.
    ASSERT_EQ(graph.size(), 12u);
    EXPECT_EQ(graph.front(), (StripPoint{1, 37}));
    EXPECT_EQ(graph[1].y, 37);
    EXPECT_EQ(graph[3].y, 41 - 4 - 23 * 15 / 16);
    EXPECT_EQ(graph[3].x, 33 + 32 / 3);
    EXPECT_EQ(graph.back(), (StripPoint{158, 41 - 4 - 23 * 2 / 16}));
}

TEST_F(StripGestureTest, ReleaseOutsideEndsDragAndRepeat)
{
    const StripPoint h = strip.HandleOf(CellCode(STRIP_ROW_PALETTE, 1))->centre;
    strip.MouseMove(0, h.x, h.y);
    strip.ButtonDown(0, h.x, h.y);
    strip.MouseMove(0, h.x, -50);
    ASSERT_EQ(weightRequests.size(), 1u);
    strip.ButtonUp(0, h.x, -60);
    EXPECT_EQ(strip.DragCell(), kNoCell);
    EXPECT_FALSE(strip.OnHandleCursor());
    strip.MouseMove(0, h.x, -70);
    EXPECT_EQ(weightRequests.size(), 1u);

    Build(true);
    Select(STRIP_ROW_PALETTE, 4);
    const StripPoint red = At(STRIP_ROW_CHANNELS, 0);
    strip.ButtonDown(0, red.x, red.y);
    EXPECT_TRUE(repeating);
    strip.ButtonUp(0, 500, 500);
    EXPECT_FALSE(repeating);
    EXPECT_EQ(strip.RepeatCell(), kNoCell);
    const uint32_t after = palette[4].color;
    for (int tick = 0; tick < 20; ++tick)
        strip.Tick();
    EXPECT_EQ(palette[4].color, after);
}

TEST_F(StripGestureTest, ShiftKeyFollowsTheHintOfAHoveredButton)
{
    Build(true);
    Select(STRIP_ROW_PALETTE, 0);
    const StripPoint green = At(STRIP_ROW_CHANNELS, 2);
    strip.MouseMove(0, green.x, green.y);
    EXPECT_EQ(notices.back().code, NOTICE_ADJUST + 2);
    strip.ShiftKey(true);
    EXPECT_EQ(notices.back().code, NOTICE_ADJUST + 10);
    strip.ShiftKey(false);
    EXPECT_EQ(notices.back().code, NOTICE_ADJUST + 2);
}

TEST_F(StripGestureTest, RebindingTheSelectedRowRemovesTheMark)
{
    Select(STRIP_ROW_PALETTE, 1);
    strip.BindRow(palette, STRIP_ROW_PALETTE, 6, nullptr, BAR_BOTTOM);
    EXPECT_EQ(strip.Selected(), kNoCell);
    EXPECT_EQ(strip.CellCount(STRIP_ROW_PALETTE), 6);
}

}  // namespace
}  // namespace zel
