#include "engine/compute_level.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <limits>
#include <cstdint>
#include <thread>
#include <vector>

#include "engine/fractal_method.h"

namespace zel {
namespace {

struct Window {
    const char* what;
    double xmin, xmax, ymax, ymin;
    int width, height;
    int32_t limit, scale;
};

// Deep zooms, points exactly on |z|^2 = 4, the far plane where squares overflow, the
// smallest limit and the largest one a document allows.
const Window kWindows[] = {
    {"whole set", -2.2, 1.1, 1.2, -1.2, 97, 61, 128, 1},
    {"whole set, limit 1000", -2.2, 1.1, 1.2, -1.2, 64, 48, 1000, 7},
    {"seahorse valley", -0.75, -0.73, 0.2, 0.18, 50, 40, 500, 100},
    {"deep zoom", -0.7436438870371587, -0.7436438870370587, 0.1318259042052, 0.1318259042051,
     37, 23, 3000, 5},
    {"|z|^2 = 4 exactly at pixel corners", -2.0, 2.0, 2.0, -2.0, 8, 8, 50, 3},
    {"limit 1", -2.0, 2.0, 2.0, -2.0, 20, 20, 1, 5},
    {"far plane: squares overflow", 1e150, 1e160, 1e155, -1e155, 13, 7, 100, 100},
    {"far plane: infinity", -1e308, 1.7e308, 1e308, -1e308, 9, 5, 100, 9},
    {"slow escape near the cusp, largest limit", 0.2501, 0.30, 0.0001, -0.0001, 11, 3,
     (1 << 30) / 100, 100},
    {"the origin at the largest limit", 0.0, 0.001, 0.0, -0.001, 1, 1, (1 << 30) / 100, 100},
    {"one pixel wide", -0.5, 0.5, 0.5, -0.5, 1, 9, 200, 2},
    {"NaN window", 0.0, std::numeric_limits<double>::quiet_NaN(), 1.0, -1.0, 5, 3, 30, 4},
};

struct Frame {
    std::vector<int32_t> values;
    int32_t minCount = 0, maxCount = 0;
    std::vector<uint64_t> rowYs;  // bit patterns: a NaN row must match too
};

Frame Render(const Window& w)
{
    double left = w.xmin, right = w.xmax, top = w.ymax, bottom = w.ymin, scratch = 0, rowY = 0;
    int32_t row = 0, limit = w.limit;
    ComputeContext c;
    c.leftX = &left;
    c.rightX = &right;
    c.scratch = &scratch;
    c.topY = &top;
    c.bottomY = &bottom;
    c.rowY = &rowY;
    c.maxIterations = &limit;
    c.row = &row;
    c.scale = w.scale;
    c.areaRight = c.frameRight = w.width;
    c.areaBottom = c.frameBottom = w.height;
    Rescale(c);
    c.areaBottom = w.height;
    Frame f;
    f.values.assign(size_t(w.width) * w.height, -1);
    for (row = 0; row < w.height; ++row) {
        c.out = f.values.data() + size_t(row) * w.width;
        ComputeRow(c);
        EXPECT_EQ(c.stopped, 0);
        EXPECT_EQ(c.out, f.values.data() + size_t(row + 1) * w.width);
        f.rowYs.push_back(std::bit_cast<uint64_t>(rowY));
    }
    f.minCount = c.minCount;
    f.maxCount = c.maxCount;
    return f;
}

class ComputeLevelTest : public testing::Test {
protected:
    void TearDown() override { SetComputeLevel(ComputeLevel::Avx512); }
};

TEST_F(ComputeLevelTest, EveryLevelGivesTheScalarLoopsValuesBitForBit)
{
    SetComputeLevel(ComputeLevel::Scalar);
    std::vector<Frame> want;
    for (const Window& w : kWindows)
        want.push_back(Render(w));

    for (ComputeLevel level : AvailableComputeLevels()) {
        ASSERT_EQ(SetComputeLevel(level), level);
        for (size_t i = 0; i < std::size(kWindows); ++i) {
            SCOPED_TRACE(testing::Message() << ComputeLevelName(level) << ": " << kWindows[i].what);
            const Frame got = Render(kWindows[i]);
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
    double left = -0.1, right = 0.2, top = 0.05, bottom = -0.1, scratch = 0, rowY = 0.05;
    int32_t row = 0, limit = 1 << 30;
    std::vector<int32_t> values = std::vector<int32_t>(16, -7);
    std::atomic<int32_t> stop{0};

    ComputeContext Context()
    {
        ComputeContext c;
        c.leftX = &left;
        c.rightX = &right;
        c.scratch = &scratch;
        c.topY = &top;
        c.bottomY = &bottom;
        c.rowY = &rowY;
        c.maxIterations = &limit;
        c.row = &row;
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
        EXPECT_EQ(r.rowY, 0.05) << "the row is not stepped past";
        EXPECT_EQ(c.minCount, 2147483647);
        EXPECT_EQ(c.maxCount, 0);

        // The same row computes normally once the request is gone (a smaller limit here).
        r.stop.store(0);
        r.limit = 300;
        ComputeRow(c);
        EXPECT_EQ(c.stopped, 0);
        EXPECT_EQ(c.out, r.values.data() + 16);
        EXPECT_EQ(r.values[0], 300);
    }
}

}  // namespace
}  // namespace zel
