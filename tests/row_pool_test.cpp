// The row pool: pictures through the row pipeline with their value rows computed by pools of
// several sizes, and stop requests reaching the pool's rows. Run under ThreadSanitizer.

#include "engine/row_pool.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace zel
