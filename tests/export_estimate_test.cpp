#include "export/export_estimate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "export/export_rules.h"

namespace zel {
namespace {

struct Step {
    uint32_t now;  // 0: a row notice between ticks
    int32_t rows;
    bool bar, time;
    int32_t progress;
    int64_t shown;
};

void Play(ExportEstimate& estimate, const Step* steps, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE("step " + std::to_string(i) + " at " + std::to_string(s.now));
        const ExportEstimate::Change change = estimate.Update(s.now, s.rows);
        EXPECT_EQ(change.bar, s.bar);
        EXPECT_EQ(change.time, s.time);
        EXPECT_EQ(estimate.Progress(), s.progress);
        EXPECT_EQ(estimate.ShownSeconds(), s.shown);
    }
}

TEST(ExportEstimateTest, ScriptedTicksOfA100RowExport)
{
    ExportEstimate estimate;
    estimate.Start(100, 1000);
    const Step steps[] = {
        // No row yet: (100 + 5) * 125 / 5000 = 2 seconds.
        {1125, 0, false, true, 0, 2},
        // First rows: the bar jumps to its lower bound + 1 (10 * 256 / 100 = 25); the upper
        // bound is 20 * 256 / 100 = 51. No sample before the first recalculation.
        {1250, 10, true, false, 26, 2},
        // A row notice moves the bar only: bounds 30 and (24 - 10) * 256 / 100 = 35.
        {0, 12, true, false, 31, 2},
        // The first sample (375 ms, 20 rows): 375 * 80 / 25000 = 1, blended with
        // 375 * 80 / 20000 = 1: (1 + 1) / 2 = 1. Bounds 51 and 28 * 256 / 100 = 71.
        {1375, 20, true, true, 52, 1},
        // No new rows: the bar creeps one pixel, the time stays.
        {1500, 20, true, false, 53, 1},
        {0, 20, true, false, 54, 1},
        // Second sample (250 ms, 20 rows): 625 * 60 / 45000 = 0; history 625 ms for 40 rows:
        // 625 * 60 / 40000 = 0, so 0 seconds.
        {1625, 40, true, true, 103, 0},
        // Every row: remaining 0.
        {1750, 100, true, false, 256, 0},
        {1875, 100, false, false, 256, 0},
    };
    Play(estimate, steps, std::size(steps));
}

TEST(ExportEstimateTest, ARiseOfOneSecondShowsOnlyBelowFive)
{
    ExportEstimate estimate;
    estimate.Start(100, 1000);
    const Step steps[] = {
        // (100 + 5) * elapsed / 5000 before the first row.
        {1150, 0, false, true, 0, 3},
        {1200, 0, false, true, 0, 4},    // 3 -> 4: shown
        {1250, 0, false, false, 0, 4},   // 4 -> 5: a rise of one to 5 or more is not shown
        {1300, 0, false, true, 0, 6},    // 4 -> 6: shown
        {1350, 0, false, false, 0, 6},   // 6 -> 7: not shown
        {1400, 0, false, true, 0, 8},
    };
    Play(estimate, steps, std::size(steps));
}

TEST(ExportEstimateTest, TallExportsDoNotOverflow)
{
    ExportEstimate estimate;
    estimate.Start(20000, 5);
    const Step steps[] = {
        {1005, 1, false, false, 0, 1},
        // An hour for 1000 rows, 19000 to go: 3600000 * 19000 / 1005000 = 68059 and
        // 3600000 * 19000 / 1000000 = 68400, blended: 68229 seconds.
        {3600005, 1000, true, true, 13, 68229},
    };
    Play(estimate, steps, std::size(steps));
    EXPECT_EQ(TimeLeftText(estimate.ShownSeconds()), "18:57:09");
    EXPECT_EQ(estimate.Elapsed(), 3600000);
}

TEST(ExportEstimateTest, TickCountMayWrap)
{
    ExportEstimate estimate;
    estimate.Start(100, 0xFFFFFF00u);
    // 512 ms later: (100 + 5) * 512 / 5000 = 10.
    EXPECT_TRUE(estimate.Update(0x100, 0).time);
    EXPECT_EQ(estimate.Elapsed(), 512);
    EXPECT_EQ(estimate.ShownSeconds(), 10);
}

TEST(ExportEstimateTest, TheBarNeverGoesBack)
{
    ExportEstimate estimate;
    estimate.Start(100, 1000);
    estimate.Update(1125, 10);
    // Row notices without new rows let the bar creep up to the forecast, 51.
    for (int i = 0; i < 40; ++i)
        estimate.Update(0, 10);
    EXPECT_EQ(estimate.Progress(), 51);
    // The next forecast, (22 - 10) * 256 / 100 = 30, is behind the bar: it stays.
    EXPECT_FALSE(estimate.Update(0, 11).bar);
    EXPECT_EQ(estimate.Progress(), 51);
    // Rows beyond the height count as the height: the bar is full at once, and stays so.
    EXPECT_TRUE(estimate.Update(0, 500).bar);
    EXPECT_EQ(estimate.Progress(), 256);
    EXPECT_FALSE(estimate.Update(0, 500).bar);
}

}  // namespace
}  // namespace zel
