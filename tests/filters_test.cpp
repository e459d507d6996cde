#include "engine/filters.h"

#include <gtest/gtest.h>

#include <vector>

namespace zel {
namespace {

constexpr uint32_t kUpper = 0x00FF00;

Picture BasePicture()
{
    Picture p;
    p.options[OO_ITERAT] = 1000;
    p.options[OO_EXPAND] = 1;
    p.options[OO_TOPPAL] = 2;
    p.options[OO_BOTPAL] = 2;
    p.upperColor = {kUpper, 1};
    p.borderColor = {0x0000FF, 1};
    return p;
}

// Black to red over 128 steps and back: the colour of v < 128 has red 255 * v / 128.
Picture RampPicture()
{
    Picture p = BasePicture();
    p.options[OO_PALETT] = 2;
    p.options[OO_COLORS] = 256;
    p.middle[0] = {0x000000, 128};
    p.middle[1] = {0x0000FF, 128};
    return p;
}

// Even values black, odd values white.
Picture StripePicture()
{
    Picture p = BasePicture();
    p.options[OO_PALETT] = 2;
    p.options[OO_COLORS] = 2;
    p.middle[0] = {0x000000, 1};
    p.middle[1] = {0xFFFFFF, 1};
    return p;
}

// Five value rows around the pixel (2, 0); column 0 sits 3 elements into each row.
class ValueGrid {
public:
    explicit ValueGrid(int32_t fill) : cells_(5, std::vector<int32_t>(7, fill)) {}
    int32_t& At(int dy, int dx) { return cells_[2 + dy][3 + dx]; }
    void Ring(int32_t v)  // the eight direct neighbours
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (dy != 0 || dx != 0)
                    At(dy, dx) = v;
    }
    void Diamond(int32_t v)  // the 20 pixels of the 5x5 square without centre and corners
    {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if ((dy != 0 || dx != 0) && !(dy * dy == 4 && dx * dx == 4))
                    At(dy, dx) = v;
    }
    uint32_t Colour(const Picture& p)
    {
        ColourTable table;
        BuildColourTable(table, p);
        const FilterSetup setup = SetUpFilters(p, 1, 16);
        const int32_t* rows[5];
        for (int i = 0; i < 5; ++i)
            rows[i] = cells_[i].data() + 3;
        std::vector<uint32_t> colours(7, 0xDEADBEEF);
        ColourRowFiltered(table, setup, rows, colours.data() + 3, 1);
        return colours[3];
    }

private:
    std::vector<std::vector<int32_t>> cells_;
};

TEST(FilterSetupTest, StoredShadeStrengthIsTakenAsItIs)
{
    struct Case {
        int32_t stored;
        int32_t strength;  // low byte of stored + 1, wrapping
        bool pattern;
    };
    const Case cases[] = {
        {0, 1, false},
        {3, 4, false},
        {-1, 0, false},
        {254, 255, false},
        {255, 0, false},
        {0x7FFFFFFF, 0, false},
        {0x07FFFFFF, 0, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.stored);
        Picture p = BasePicture();
        p.flags |= FL_FILT5X5;
        p.intParams[IP_SHADE] = k.stored;
        const FilterSetup setup = SetUpFilters(p, 100, 100);
        EXPECT_EQ(setup.shade & 255, k.strength);
        EXPECT_EQ((setup.shade & AA_PATTERN) != 0, k.pattern);
    }
}

TEST(MaskClassTest, ClassesFollowTheSymmetriesOfTheSquare)
{
    const std::pair<int, int> cases[] = {
        {0, 0}, {1, 1}, {2, 2},  {3, 3}, {4, 1},   {5, 4},  {6, 3},
        {7, 5}, {8, 2}, {32, 1}, {128, 1}, {16, 2}, {64, 2}, {255, 50}};
    for (const auto& [mask, cls] : cases)
        EXPECT_EQ(ClassOfMask[mask], cls) << "mask " << mask;
    int highest = 0;
    for (uint8_t c : ClassOfMask)
        highest = std::max<int>(highest, c);
    EXPECT_EQ(highest, 50);
}

struct LimiterCase {
    const char* what;
    int32_t aaMode;
    int32_t centre, ringLow, ringHigh;
    uint32_t expected;
};

TEST(LimiterTest, SpikesArePulledTowardsTheirNeighbours)
{
    const LimiterCase cases[] = {
        // hi 12, lo 10: I = 2 >> 3 = 0, raised to 2: 100 becomes 14, red 255 * 14 / 128 = 27
        {"3Ds", AA_STRONG, 100, 10, 12, 0x00001B},
        {"3Dw", AA_WEAK, 100, 10, 12, 0x00001B},
        // hi 90, lo 10: strong 80 >> 3 = 10 gives 100 (red 199); weak 80 >> 1 = 40 gives 130,
        // two steps down the ramp back to black (255 - 255 * 2 / 128 = 252)
        {"3Ds wide", AA_STRONG, 200, 10, 90, 0x0000C7},
        {"3Dw wide", AA_WEAK, 200, 10, 90, 0x0000FC},
        // downwards: lo 50, I = 10 >> 3 = 1 -> 2: 0 becomes 48, red 95
        {"3Ds down", AA_STRONG, 0, 50, 60, 0x00005F},
        // a spike to max stops at max - 1 = 999: 231 steps into the 256 cycle, red 50
        {"to max", AA_STRONG, 1000, 998, 999, 0x000032},
        {"off", 0, 1000, 998, 999, kUpper},
    };
    for (const LimiterCase& c : cases) {
        Picture p = RampPicture();
        p.flags = FL_FILTAA;
        p.intParams[IP_AA_MODE] = c.aaMode;
        ValueGrid grid(c.ringLow);
        grid.Ring(c.ringLow);
        grid.At(-1, 1) = c.ringHigh;
        grid.At(1, -1) = c.ringHigh;
        grid.At(0, 0) = c.centre;
        EXPECT_EQ(grid.Colour(p), c.expected) << c.what;
    }
}

TEST(LimiterTest, NeedsTheAntiAliasingFlag)
{
    Picture p = RampPicture();
    p.intParams[IP_AA_MODE] = AA_STRONG;
    ValueGrid grid(10);
    grid.At(0, 0) = 100;
    EXPECT_EQ(grid.Colour(p), 0x0000C7u);  // 100 unchanged
}

struct ShadeCase {
    const char* what;
    uint32_t flags;
    int32_t aaMode, strength;
    int32_t diamond, ring;
    uint32_t expected;
};

TEST(ShadingTest, PixelMovesTowardsTheNeighbouringBand)
{
    // The centre is 50 (black); 51 and 49 are white. Corners of the 5x5 square hold 40.
    const ShadeCase cases[] = {
        // strength byte 1: 20 * 1 / 4 = 5, so 5/21 of the way to white: 255 * 5 / 21 = 60
        {"5x5 strength 1", FL_FILT5X5, 0, 0, 51, 51, 0x3C3C3C},
        // strength byte 4: 20, the most: 255 * 20 / 21 = 242
        {"5x5 strength 4", FL_FILT5X5, 0, 3, 51, 51, 0xF2F2F2},
        // pattern alone: eight neighbours above (class 50, weight 18): 255 * 18 / 21 = 218
        {"2D ring above", FL_FILTAA, AA_PATTERN, 0, 40, 51, 0xDADADA},
        // below: X = -18, weight 3 from white (49) towards black: 255 - 255 * 3 / 21 = 219
        {"2D ring below", FL_FILTAA, AA_PATTERN, 0, 40, 49, 0xDBDBDB},
        // X = -5: weight 16 from white towards black: 255 - 255 * 16 / 21 = 61
        {"5x5 below", FL_FILT5X5, 0, 0, 49, 49, 0x3D3D3D},
        // both terms: 20 + 18 = 38, held to 20
        {"5x5 and 2D", FL_FILT5X5 | FL_FILTAA, AA_PATTERN, 3, 51, 51, 0xF2F2F2},
        {"flat zone keeps the own colour", FL_FILT5X5 | FL_NOI_PAL, 0, 3, 51, 51, 0x000000},
        {"no neighbour one step away", FL_FILT5X5, 0, 3, 60, 60, 0x000000},
        {"filters off", 0, AA_PATTERN, 3, 51, 51, 0x000000},
    };
    for (const ShadeCase& c : cases) {
        Picture p = StripePicture();
        p.flags = c.flags;
        p.intParams[IP_AA_MODE] = c.aaMode;
        p.intParams[IP_SHADE] = c.strength;
        ValueGrid grid(40);
        grid.Diamond(c.diamond);
        grid.Ring(c.ring);
        grid.At(0, 0) = 50;
        EXPECT_EQ(grid.Colour(p), c.expected) << c.what;
    }
}

TEST(ShadingTest, PatternOfOneSideColumn)
{
    // The left column above the centre: mask 1 | 2 | 4 = 7, class 5, weight 2: 255 * 2 / 21
    Picture p = StripePicture();
    p.flags = FL_FILTAA;
    p.intParams[IP_AA_MODE] = AA_PATTERN;
    ValueGrid grid(40);
    grid.At(-1, -1) = 51;
    grid.At(0, -1) = 51;
    grid.At(1, -1) = 51;
    grid.At(0, 0) = 50;
    EXPECT_EQ(grid.Colour(p), 0x181818u);
}

// Output row y of a width x height picture whose colour rows come from colourAt(row, column).
template <typename ColourAt>
std::vector<uint8_t> Output(const Picture& p, int32_t width, int32_t height, int32_t y,
                            ColourAt colourAt)
{
    ColourTable table;
    BuildColourTable(table, p);
    const FilterSetup setup = SetUpFilters(p, width, height);
    std::vector<std::vector<uint32_t>> rows(3, std::vector<uint32_t>(width + 6));
    for (int r = 0; r < 3; ++r)
        for (int32_t x = -3; x < width + 3; ++x)
            rows[r][x + 3] = colourAt(y - 1 + r, x);
    const uint32_t* pointers[3] = {rows[0].data() + 3, rows[1].data() + 3, rows[2].data() + 3};
    std::vector<uint8_t> out(3 * width);
    OutputRow(table, setup, pointers, out.data(), y);
    return out;
}

TEST(OutputRowTest, BytesAreBlueGreenRed)
{
    const auto out = Output(BasePicture(), 4, 16, 8, [](int, int) { return 0x123456u; });
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(out[3 * x], 0x12);
        EXPECT_EQ(out[3 * x + 1], 0x34);
        EXPECT_EQ(out[3 * x + 2], 0x56);
    }
}

TEST(OutputRowTest, SmoothingKeepsUniformAreasAndSpreadsASpot)
{
    Picture p = BasePicture();
    p.flags = FL_FILT3X3;
    p.intParams[IP_SMOOTH_SHIFT] = 2;
    const auto uniform = Output(p, 3, 16, 8, [](int, int) { return 0x123456u; });
    EXPECT_EQ(uniform, (std::vector<uint8_t>{0x12, 0x34, 0x56, 0x12, 0x34, 0x56, 0x12, 0x34, 0x56}));

    // Centre weight 96, neighbours 4 each: the spot keeps 96 * 255 / 128 = 191 and lends
    // 4 * 255 / 128 = 7 to its neighbours.
    const auto spot = Output(p, 3, 16, 8, [](int row, int x) { return row == 8 && x == 1 ? 0xFFu : 0u; });
    EXPECT_EQ(spot[2], 7);
    EXPECT_EQ(spot[5], 191);
    EXPECT_EQ(spot[8], 7);

    // Strength setting 0: centre 120, so the spot keeps 120 * 255 / 128 = 239.
    p.intParams[IP_SMOOTH_SHIFT] = 0;
    const auto weak = Output(p, 3, 16, 8, [](int row, int x) { return row == 8 && x == 1 ? 0xFFu : 0u; });
    EXPECT_EQ(weak[5], 239);
    EXPECT_EQ(weak[2], 1);
}

uint8_t RedAt(const std::vector<uint8_t>& out, int x)
{
    return out[3 * x + 2];
}

TEST(OutputRowTest, NarrowBorderIsPaintedInTheBorderColour)
{
    // Setting 5 on 640 x 480: e = 6, no fade: the outer 5 pixels of every side are border.
    Picture p = BasePicture();
    p.flags = FL_DO_BORD;
    p.options[OO_BORDER] = 5;
    const auto black = [](int, int) { return 0u; };
    for (int32_t y : {0, 4, 475, 479}) {
        const auto out = Output(p, 640, 480, y, black);
        for (int x : {0, 100, 320, 639})
            EXPECT_EQ(RedAt(out, x), 255) << "row " << y << " column " << x;
    }
    for (int32_t y : {5, 240, 474}) {
        const auto out = Output(p, 640, 480, y, black);
        EXPECT_EQ(RedAt(out, 0), 255) << y;
        EXPECT_EQ(RedAt(out, 4), 255) << y;
        EXPECT_EQ(RedAt(out, 5), 0) << y;
        EXPECT_EQ(RedAt(out, 634), 0) << y;
        EXPECT_EQ(RedAt(out, 635), 255) << y;
        EXPECT_EQ(RedAt(out, 639), 255) << y;
    }
}

TEST(OutputRowTest, WideBorderFadesIntoThePicture)
{
    // Setting 20 on 640 x 480: e = 21, g = 5, f = 11, J = 336; K = 5 F + 231 and the border
    // keeps (J - K) / J: red = 255 * 128 * (336 - K) / 336 / 128.
    Picture p = BasePicture();
    p.flags = FL_DO_BORD;
    p.options[OO_BORDER] = 20;
    const auto black = [](int, int) { return 0u; };
    const auto middle = Output(p, 640, 480, 240, black);
    EXPECT_EQ(RedAt(middle, 0), 75);    // F = 1
    EXPECT_EQ(RedAt(middle, 639), 75);  // F = 1 on the right
    EXPECT_EQ(RedAt(middle, 19), 3);    // F = 20
    EXPECT_EQ(RedAt(middle, 20), 0);
    const auto nearTop = Output(p, 640, 480, 10, black);
    EXPECT_EQ(RedAt(nearTop, 0), 75);   // the corner counts from the nearer edge
    EXPECT_EQ(RedAt(nearTop, 5), 56);   // F = 6: 255 * 128 * 75 / 336 = 7285
    EXPECT_EQ(RedAt(nearTop, 320), 37); // F = dy = 11
    const auto top = Output(p, 640, 480, 0, black);
    EXPECT_EQ(RedAt(top, 320), 75);
}

TEST(OutputRowTest, BorderColourUnusedWithoutTheBorderFlag)
{
    Picture p = BasePicture();
    p.options[OO_BORDER] = 5;
    const auto out = Output(p, 640, 480, 0, [](int, int) { return 0u; });
    for (int x : {0, 1, 320, 639})
        EXPECT_EQ(RedAt(out, x), 0);
}

}  // namespace
}  // namespace zel
