// The row pool: pictures through the row pipeline with their value rows computed by pools of
// several sizes, and stop requests reaching the pool's rows. Run under ThreadSanitizer.

#include "engine/row_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "engine/compute_level.h"
#include "engine/row_pipeline.h"
#include "model/app_pictures.h"
#include "model/picture.h"
#include "plane_windows.h"
#include "test_pictures.h"

namespace zel {
namespace {

class RowPoolTest : public testing::Test {
protected:
    void TearDown() override { SetComputeLevel(ComputeLevel::Avx512); }
};

// Whole pictures through the row pipeline, its value rows computed by pools of 1, 2 and 7
// threads at every level, against one thread with the scalar loop: the same values, counts and
// output bytes, on the screen's path and the export's.
struct PipelineRun {
    std::vector<int32_t> values;
    std::vector<uint8_t> bytes;
    int32_t minCount = 0, maxCount = 0;
    bool operator==(const PipelineRun&) const = default;
};

PipelineRun RunPipeline(const Picture& picture, int width, int height, bool exportMode,
                        int threads)
{
    RowPipeline pipeline(threads);
    EXPECT_EQ(pipeline.Threads(), threads);
    PipelineRun run;
    PipelineHooks hooks;
    hooks.fetchValues = [&](ComputeContext& c, int32_t, int32_t* values) {
        pipeline.ComputeValueRow(c);
        run.values.insert(run.values.end(), values, values + (c.areaRight - c.areaLeft));
        return true;
    };
    hooks.sink = [&](int32_t, const uint8_t* pixels, int32_t w) {
        run.bytes.insert(run.bytes.end(), pixels, pixels + size_t(w) * 3);
        return 0;
    };
    const JobResult result = pipeline.DrawJob(WholeFrameJob(picture, width, height, exportMode), hooks);
    EXPECT_EQ(result.stopCode, 0);
    EXPECT_EQ(result.outputRows, height);
    run.minCount = result.minCount;
    run.maxCount = result.maxCount;
    return run;
}

TEST_F(RowPoolTest, PoolsOfEverySizeGiveTheSameRowsAtEveryLevel)
{
    for (const PlaneWindow& w : kPlaneWindows) {
        SCOPED_TRACE(w.what);
        const Picture picture = w.AsPicture();
        for (bool exportMode : {false, true}) {
            SetComputeLevel(ComputeLevel::Scalar);
            const PipelineRun want = RunPipeline(picture, w.width, w.height, exportMode, 1);
            for (ComputeLevel level : AvailableComputeLevels()) {
                SetComputeLevel(level);
                for (int threads : {1, 2, 7}) {
                    SCOPED_TRACE(testing::Message() << ComputeLevelName(level) << ", " << threads
                                                    << " threads, export " << exportMode);
                    EXPECT_TRUE(RunPipeline(picture, w.width, w.height, exportMode, threads) == want);
                }
            }
        }
    }
}

// A stop request reaches rows that the pool's threads are computing: the job ends, nothing of
// the unfinished rows is handed on, and the same pipeline draws the next job in full.
TEST_F(RowPoolTest, AStopReachesTheRowsOfEveryPoolThread)
{
    constexpr int32_t kStopCode = 16;
    Picture endless = TemplatePicture(TemplateId::Default);
    endless.xmin = -0.2;
    endless.xmax = 0.1;
    endless.ymax = 0.1;
    endless.ymin = -0.1;
    endless.options[OO_EXPAND] = 1;
    endless.options[OO_ITERAT] = 1 << 30;
    RowPipeline pipeline(7);
    std::atomic<int32_t> stop{0};
    PipelineJob job = WholeFrameJob(endless, 16, 16, false);
    job.stopRequest = &stop;
    int rows = 0;
    PipelineHooks hooks;
    hooks.sink = [&](int32_t, const uint8_t*, int32_t) { return ++rows, 0; };
    std::thread user([&stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        stop.store(kStopCode);
    });
    const JobResult result = pipeline.DrawJob(job, hooks);
    user.join();
    EXPECT_EQ(result.stopCode, kStopCode);
    EXPECT_EQ(rows, 0);

    const Picture plain = TemplatePicture(TemplateId::Default);
    stop.store(0);
    job = WholeFrameJob(plain, 40, 30, false);
    job.stopRequest = &stop;
    EXPECT_EQ(pipeline.DrawJob(job, hooks).outputRows, 30);
    EXPECT_EQ(rows, 30);
}

// A recolouring from cached values: rows fetched ahead and coloured on the pool's threads give
// the same bytes, in the same order, as rows coloured one by one; fetches stay in order, and a
// stop from the sink ends both at the same row.
struct CachedRun {
    std::vector<std::vector<uint8_t>> rows;
    std::vector<int32_t> fetched;
    int32_t stopCode = 0;
    // Fetches made before the first row reached the sink (rows fetched ahead show here).
    size_t fetchedBeforeFirstRow = 0;
};

CachedRun RunFromCache(RowPipeline& pipeline, const PipelineJob& job,
                       const std::vector<std::vector<int32_t>>& cache, bool ahead, int32_t stopRow)
{
    CachedRun run;
    PipelineHooks hooks;
    hooks.fetchValues = [&](ComputeContext& c, int32_t v, int32_t* values) {
        run.fetched.push_back(v);
        c.compute = 0;
        ComputeRow(c);
        std::copy(cache[size_t(v)].begin(), cache[size_t(v)].end(), values);
        return true;
    };
    if (ahead)
        hooks.valuesAtHand = [] { return true; };
    hooks.sink = [&](int32_t y, const uint8_t* pixels, int32_t w) {
        if (run.rows.empty())
            run.fetchedBeforeFirstRow = run.fetched.size();
        EXPECT_EQ(y, int32_t(run.rows.size()));
        run.rows.emplace_back(pixels, pixels + size_t(w) * 3);
        return y == stopRow ? 16 : 0;
    };
    run.stopCode = pipeline.DrawJob(job, hooks).stopCode;
    return run;
}

TEST_F(RowPoolTest, RowsColouredAheadMatchRowsColouredOneByOne)
{
    struct Case {
        const char* what;
        uint32_t flags;
        int32_t aaMode, expand;
        int width, height;
    };
    const Case cases[] = {
        {"Default's filters", 0, 0, 1, 150, 100},
        {"shading with the 2D pattern and 3Ds", FL_FILTAA, AA_PATTERN | AA_STRONG, 1, 160, 64},
        {"no filters", ~(FL_FILTAA | FL_FILT3X3 | FL_FILT5X5 | FL_DO_BORD), 0, 1, 120, 33},
        {"fewer rows than a group", 0, 0, 1, 500, 20},
        {"values as colours", 0, 0, 0, 64, 70},
    };
    for (const Case& k : cases) {
        Picture picture;
        picture.Reset(&BuiltInTemplate(TemplateId::Default));
        picture.xmin = -1.9;
        picture.xmax = 0.5;
        picture.ymax = 1.0;
        picture.ymin = -1.0;
        if (k.flags & ~(FL_FILTAA | FL_FILT3X3 | FL_FILT5X5 | FL_DO_BORD))
            picture.flags &= k.flags;
        else
            picture.flags |= k.flags;
        picture.intParams[IP_AA_MODE] = k.aaMode;
        // A small limit: the colour tables are worked out in full for pictures this size.
        picture.options[OO_ITERAT] = 12;
        picture.options[OO_EXPAND] = k.expand;
        picture.options[OO_UPPER] = 6;
        const PipelineJob job = WholeFrameJob(picture, k.width, k.height, false);

        std::vector<std::vector<int32_t>> cache;
        PipelineHooks fill;
        fill.fetchValues = [&](ComputeContext& c, int32_t v, int32_t* values) {
            RowPipeline::ComputeValues(c, v, values);
            cache.emplace_back(values, values + (c.areaRight - c.areaLeft));
            return true;
        };
        RowPipeline(1).DrawJob(job, fill);

        RowPipeline single(1);
        const CachedRun want = RunFromCache(single, job, cache, false, -1);
        ASSERT_EQ(want.rows.size(), size_t(k.height));
        for (int threads : {1, 2, 7}) {
            SCOPED_TRACE(testing::Message() << k.what << ", " << threads << " threads");
            RowPipeline pipeline(threads);
            for (int pass = 0; pass < 2; ++pass) {
                const CachedRun got = RunFromCache(pipeline, job, cache, true, -1);
                EXPECT_EQ(got.stopCode, 0);
                EXPECT_TRUE(got.rows == want.rows);
                EXPECT_EQ(got.fetched, want.fetched);
                if (threads > 1) {
                    EXPECT_EQ(got.fetchedBeforeFirstRow, size_t(std::min(k.height, 32) + 6))
                        << "rows are fetched a group ahead";
                }
            }
            const int32_t stopRow = k.height / 2;
            const CachedRun stopped = RunFromCache(pipeline, job, cache, true, stopRow);
            EXPECT_EQ(stopped.stopCode, 16);
            ASSERT_EQ(stopped.rows.size(), size_t(stopRow + 1));
            EXPECT_TRUE(std::equal(stopped.rows.begin(), stopped.rows.end(), want.rows.begin()));
        }
    }
}

}  // namespace
}  // namespace zel
