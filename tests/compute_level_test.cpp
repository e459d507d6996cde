#include "engine/compute_level.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <bit>
#include <limits>
#include <cstdint>
#include <thread>
#include <vector>

#include "engine/fractal_method.h"
#include "plane_windows.h"

namespace zel {
namespace {

// The shared windows, and more that only the loop itself is worth running on: a deeper limit,
// infinity, the largest limit a document allows, a one-pixel column, orbits that cycle and a
// NaN window.
const PlaneWindow kMoreWindows[] = {
    {"whole set, limit 1000", -2.2, 1.1, 1.2, -1.2, 64, 48, 1000, 7},
    {"deep zoom, limit 3000", -0.7436438870371587, -0.7436438870370587, 0.1318259042052,
     0.1318259042051, 37, 23, 3000, 5},
    {"far plane: infinity", -1e308, 1.7e308, 1e308, -1e308, 9, 5, 100, 9},
    {"slow escape near the cusp, largest limit", 0.2501, 0.30, 0.0001, -0.0001, 11, 3,
     (1 << 30) / 100, 100},
    {"the origin at the largest limit", 0.0, 0.001, 0.0, -0.001, 1, 1, (1 << 30) / 100, 100},
    {"one pixel wide", -0.5, 0.5, 0.5, -0.5, 1, 9, 200, 2},
    // Orbits that end in a cycle of period 1, 2, 3 and more, some of them only after many
    // steps: lanes that watch for cycles must give exactly the limit's value and counts.
    {"the period-2 bulb and its neighbours, limit 5000", -1.3, -0.7, 0.3, -0.3, 40, 20, 5000, 3},
    {"the period-3 bulb, limit 5000", -0.2, 0.0, 0.85, 0.65, 30, 20, 5000, 1},
    {"the cusp, where cycles come late, limit 100000", 0.2499, 0.2501, 0.0001, -0.0001, 6, 3,
     100000, 5},
    {"NaN window", 0.0, std::numeric_limits<double>::quiet_NaN(), 1.0, -1.0, 5, 3, 30, 4},
};

std::vector<PlaneWindow> AllWindows()
{
    std::vector<PlaneWindow> all(std::begin(kPlaneWindows), std::end(kPlaneWindows));
    all.insert(all.end(), std::begin(kMoreWindows), std::end(kMoreWindows));
    return all;
}

class ComputeLevelTest : public testing::Test {
protected:
    void TearDown() override { SetComputeLevel(ComputeLevel::Avx512); }
};

TEST_F(ComputeLevelTest, EveryLevelGivesTheScalarLoopsValuesBitForBit)
{
    SetComputeLevel(ComputeLevel::Scalar);
    const std::vector<PlaneWindow> windows = AllWindows();
    std::vector<FrameValues> want;
    for (const PlaneWindow& w : windows)
        want.push_back(RenderFrame(w));

    for (ComputeLevel level : AvailableComputeLevels()) {
        ASSERT_EQ(SetComputeLevel(level), level);
        for (size_t i = 0; i < windows.size(); ++i) {
            SCOPED_TRACE(testing::Message() << ComputeLevelName(level) << ": " << windows[i].what);
            const FrameValues got = RenderFrame(windows[i]);
            EXPECT_EQ(got.values, want[i].values);
            EXPECT_EQ(got.minCount, want[i].minCount);
            EXPECT_EQ(got.maxCount, want[i].maxCount);
            EXPECT_EQ(got.rowYs, want[i].rowYs);
        }
    }
}

TEST_F(ComputeLevelTest, LevelsAreChosenWithinWhatTheProcessorOffers)
{
    const std::vector<ComputeLevel> levels = AvailableComputeLevels();
    ASSERT_FALSE(levels.empty());
    EXPECT_EQ(levels.front(), ComputeLevel::Scalar);
    EXPECT_EQ(SetComputeLevel(ComputeLevel::Scalar), ComputeLevel::Scalar);
    EXPECT_EQ(SetComputeLevel(ComputeLevel::Avx512), levels.back())
        << "asking for more than the processor has gives its best";
    EXPECT_EQ(ActiveComputeLevel(), levels.back());
    EXPECT_STREQ(ComputeLevelName(ComputeLevel::Avx2), "avx2");
}

// A row of points inside the set at the largest limit a document allows: without a stop that
// reaches inside the row, one row takes minutes.
struct EndlessRow {
    Plane plane = [] {
        Plane p{-0.1, 0.2, 0.05, -0.1};
        p.rowY = 0.05;
        p.limit = 1 << 30;
        return p;
    }();
    std::vector<int32_t> values = std::vector<int32_t>(16, -7);
    std::atomic<int32_t> stop{0};

    ComputeContext Context()
    {
        ComputeContext c = plane.Context();
        c.scale = 1;
        c.areaRight = 16;
        c.areaBottom = 4;
        c.out = values.data();
        c.stopRequest = &stop;
        return c;
    }
};

TEST_F(ComputeLevelTest, AStopRequestEndsARowInsideAPoint)
{
    for (ComputeLevel level : AvailableComputeLevels()) {
        SCOPED_TRACE(ComputeLevelName(level));
        SetComputeLevel(level);
        EndlessRow r;
        ComputeContext c = r.Context();
        std::thread stopper([&r] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            r.stop.store(16);
        });
        ComputeRow(c);
        stopper.join();
        EXPECT_EQ(c.stopped, 1);
        EXPECT_EQ(c.out, r.values.data()) << "an unfinished row is not handed on";
        EXPECT_EQ(r.plane.rowY, 0.05) << "the row is not stepped past";
        EXPECT_EQ(c.minCount, 2147483647);
        EXPECT_EQ(c.maxCount, 0);

        // The same row computes normally once the request is gone (a smaller limit here).
        r.stop.store(0);
        r.plane.limit = 300;
        ComputeRow(c);
        EXPECT_EQ(c.stopped, 0);
        EXPECT_EQ(c.out, r.values.data() + 16);
        EXPECT_EQ(r.values[0], 300);
    }
}

}  // namespace
}  // namespace zel
