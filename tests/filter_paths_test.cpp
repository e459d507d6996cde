// The fast colour and output rows against the plain pixel-by-pixel ones: every template, every
// filter switch, every instruction-set level the processor has, with and without the worked-out
// colour tables, on rows built to hit the shading's neighbours and the tables' edges.

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <vector>

#include "engine/compute_level.h"
#include "engine/filters.h"
#include "model/app_pictures.h"

namespace zel {
namespace {

constexpr int32_t kMargin = 3;

// Five value rows of `width` pixels plus margins: a random walk by -1, 0 or +1 (so shading
// finds neighbours one step away), with spikes and values at and beyond the table's edges.
std::vector<std::vector<int32_t>> ValueRows(int32_t width, int32_t max, std::mt19937& random)
{
    std::uniform_int_distribution<int32_t> step(-1, 1);
    std::uniform_int_distribution<int32_t> anywhere(0, max + 2);
    std::uniform_int_distribution<int> pick(0, 99);
    const int32_t oddValues[] = {-1, -2, 0, max - 1, max, max + 1, INT32_MAX, INT32_MIN,
                                 INT32_MAX - 1, INT32_MIN + 1};
    std::vector<std::vector<int32_t>> rows(5, std::vector<int32_t>(size_t(width + 2 * kMargin)));
    int32_t v = anywhere(random);
    for (auto& row : rows) {
        for (int32_t& cell : row) {
            const int roll = pick(random);
            if (roll < 2)
                cell = oddValues[size_t(pick(random)) % std::size(oddValues)];
            else if (roll < 6)
                cell = v = anywhere(random);
            else
                cell = v = std::clamp(v + step(random), 0, max + 1);
        }
    }
    return rows;
}

struct FilterSwitch {
    const char* what;
    uint32_t flags;
    int32_t aaMode;
    int32_t shade;
};

constexpr FilterSwitch kSwitches[] = {
    {"none", 0, 0, 0},
    {"5x5 strength 1", FL_FILT5X5, 0, 0},
    {"5x5 strength 4", FL_FILT5X5, 0, 3},
    {"5x5 strength 255", FL_FILT5X5, 0, 254},
    {"2D pattern", FL_FILTAA, AA_PATTERN, 0},
    {"2D and 5x5", FL_FILTAA | FL_FILT5X5, AA_PATTERN, 2},
    {"3Dw", FL_FILTAA, AA_WEAK, 0},
    {"3Ds and 5x5", FL_FILTAA | FL_FILT5X5, AA_STRONG, 3},
    {"3Ds, 2D and 5x5", FL_FILTAA | FL_FILT5X5, AA_STRONG | AA_PATTERN, 1},
    {"no black", FL_NOBLACK | FL_FILT5X5, 0, 3},
    {"flat zones", FL_NOI_PAL | FL_NOI_TOP | FL_NOI_BOT | FL_FILT5X5, 0, 3},
};

class FilterPathsTest : public testing::Test {
protected:
    void TearDown() override { SetComputeLevel(ComputeLevel::Avx512); }
};

TEST_F(FilterPathsTest, ColourRowsMatchThePlainPath)
{
    std::mt19937 random(1234);
    for (ComputeLevel level : AvailableComputeLevels()) {
        SetComputeLevel(level);
        // Each template as it is, then with a ramp of length 0 (warned about at first use).
        for (int id = 0; id < 2 * kTemplateCount; ++id) {
            for (const FilterSwitch& k : kSwitches) {
                Picture p;
                p.Reset(&BuiltInTemplate(TemplateId(id % kTemplateCount)));
                if (id >= kTemplateCount)
                    p.middle[1].weight = 0;
                p.flags = (p.flags & ~(FL_FILTAA | FL_FILT5X5 | FL_FILT3X3)) ^ k.flags;
                p.intParams[IP_AA_MODE] = k.aaMode;
                p.intParams[IP_SHADE] = k.shade;
                // 300 columns: a whole chunk of the fast path and part of the next.
                for (int32_t width : {1, 7, 300}) {
                    SCOPED_TRACE(testing::Message()
                                 << ComputeLevelName(level) << ", template " << id << ", "
                                 << k.what << ", width " << width);
                    ColourTable plainTable, fastTable;
                    BuildColourTable(plainTable, p);
                    BuildColourTable(fastTable, p);
                    const FilterSetup setup = SetUpFilters(p, width, 16);
                    const auto values = ValueRows(width, plainTable.max, random);
                    const int32_t* rows[5];
                    for (int i = 0; i < 5; ++i)
                        rows[i] = values[size_t(i)].data() + kMargin;
                    std::vector<uint32_t> plain(size_t(width + 2 * kMargin), 0xDEADBEEF);
                    ColourRowFilteredPlain(plainTable, setup, rows, plain.data() + kMargin, width);
                    // Lazily filled tables first, then worked out in full.
                    for (int64_t pixels : {int64_t(0), int64_t(1) << 40}) {
                        if (pixels != 0)
                            CompleteColourTables(fastTable, pixels, setup.shade != 0);
                        std::vector<uint32_t> fast(plain.size(), 0xDEADBEEF);
                        ColourRowFiltered(fastTable, setup, rows, fast.data() + kMargin, width);
                        ASSERT_EQ(fast, plain) << (pixels != 0 ? "complete tables" : "lazy tables");
                    }
                }
            }
        }
    }
}

TEST_F(FilterPathsTest, OutputRowsMatchThePlainPath)
{
    struct Case {
        const char* what;
        uint32_t flags;
        int32_t smoothShift, border;
        int32_t width, height;
    };
    const Case cases[] = {
        {"plain", 0, 0, 0, 300, 40},
        {"3x3", FL_FILT3X3, 2, 0, 300, 40},
        {"3x3 shift 0", FL_FILT3X3, 0, 0, 257, 30},
        {"3x3 shift 16", FL_FILT3X3, 16, 0, 64, 30},
        {"3x3 shift 17 (wide sums)", FL_FILT3X3, 17, 0, 64, 30},
        {"3x3 shift 31", FL_FILT3X3, 31, 0, 64, 30},
        {"narrow border", FL_DO_BORD, 0, 5, 300, 200},
        {"fading border", FL_DO_BORD | FL_FILT3X3, 2, 20, 640, 480},
        {"wide border", FL_DO_BORD | FL_FILT3X3, 3, 60, 300, 260},
        {"widest border", FL_DO_BORD, 0, 200, 1000, 900},
        {"border on a narrow picture", FL_DO_BORD | FL_FILT3X3, 2, 30, 5, 40},
        {"one pixel", FL_DO_BORD | FL_FILT3X3, 2, 30, 1, 1},
    };
    std::mt19937 random(99);
    std::uniform_int_distribution<uint32_t> colour(0, 0xFFFFFF);
    for (ComputeLevel level : AvailableComputeLevels()) {
        SetComputeLevel(level);
        for (const Case& c : cases) {
            Picture p;
            p.Reset(&BuiltInTemplate(TemplateId::Default));
            p.flags = (p.flags & ~(FL_FILT3X3 | FL_DO_BORD)) | c.flags;
            p.intParams[IP_SMOOTH_SHIFT] = c.smoothShift;
            p.options[OO_BORDER] = c.border;
            ColourTable table;
            BuildColourTable(table, p);
            const FilterSetup setup = SetUpFilters(p, c.width, c.height);
            std::vector<std::vector<uint32_t>> rows(3, std::vector<uint32_t>(size_t(c.width + 6)));
            for (int32_t y = 0; y < c.height; ++y) {
                SCOPED_TRACE(testing::Message() << ComputeLevelName(level) << ", " << c.what
                                                << ", row " << y);
                for (auto& row : rows)
                    for (uint32_t& cell : row)
                        cell = colour(random);
                const uint32_t* pointers[3] = {rows[0].data() + 3, rows[1].data() + 3,
                                               rows[2].data() + 3};
                std::vector<uint8_t> plain(size_t(3 * c.width), 0xAB), fast(plain);
                OutputRowPlain(table, setup, pointers, plain.data(), y);
                OutputRow(table, setup, pointers, fast.data(), y);
                ASSERT_EQ(fast, plain);
            }
        }
    }
}

TEST(CompleteColourTablesTest, WorksTablesOutOnlyWhereItPaysAndChangesNothing)
{
    Picture p;
    p.Reset(&BuiltInTemplate(TemplateId::Default));
    ColourTable table;
    BuildColourTable(table, p);
    const int64_t entries = int64_t(table.max) + 1;

    CompleteColourTables(table, entries, true);
    EXPECT_FALSE(table.valuesComplete) << "a picture with about as many pixels as values";

    CompleteColourTables(table, entries * 4, true);
    EXPECT_TRUE(table.valuesComplete);
    EXPECT_FALSE(table.blendsComplete) << "41 shaded colours per value cost more than they save";

    CompleteColourTables(table, entries * kBlendShifts * 16, false);
    EXPECT_FALSE(table.blendsComplete) << "no shading, no shaded colours";
    CompleteColourTables(table, entries * kBlendShifts * 16, true);
    EXPECT_TRUE(table.blendsComplete);

    BuildColourTable(table, p);
    EXPECT_FALSE(table.valuesComplete) << "a new table starts empty";

    // A ramp of length 0 is warned about at its first use: such a table is left to fill as
    // pixels use it.
    p.middle[3].weight = 0;
    BuildColourTable(table, p);
    CompleteColourTables(table, int64_t(1) << 40, true);
    EXPECT_FALSE(table.valuesComplete);
    EXPECT_FALSE(table.blendsComplete);
}

}  // namespace
}  // namespace zel
