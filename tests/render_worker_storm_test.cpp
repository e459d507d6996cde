// The render worker with the real row pipeline (and its pool of threads) under storms of
// requests from the window thread: restarts and stops mixed with suspends and resumes, window
// changes, cache offers and resizes, shutdowns while suspended in the middle of a render, and
// repeated starts and shutdowns. Nothing may hang, and what is painted at the end must be
// exactly a fresh render. Run under ThreadSanitizer by `./test.sh tsan`.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "model/app_pictures.h"
#include "model/global_flags.h"
#include "model/picture.h"
#include "engine/pipeline_engine.h"
#include "engine/render_worker.h"
#include "engine/row_pipeline.h"
#include "eventually.h"

namespace zel {
namespace {

using namespace std::chrono_literals;

constexpr int32_t kScreenWidth = 120;
constexpr int32_t kScreenHeight = 90;

class StormHost : public RenderHost {
public:
    void PostNotice(int32_t code) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (code == NOTICE_RENDER_ENDED)
            ++ends_;
        changed_.notify_all();
    }
    void SetBusy(bool) override {}
    void PaintBackground(uint32_t) override {}
    void PaintRow(int32_t x, int32_t y, int32_t width, const uint8_t* bgr) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++rowsPainted_;
        painted_[{x, y}].assign(bgr, bgr + size_t(width) * 3);
        changed_.notify_all();
    }

    int Ends()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return ends_;
    }
    int RowsPainted()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return rowsPainted_;
    }
    bool WaitForEnds(int count)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, kPatience, [&] { return ends_ >= count; });
    }
    // Waits until `count` distinct rows have been painted since the last ClearPainted.
    bool WaitForRows(size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, kPatience, [&] { return painted_.size() >= count; });
    }
    void ClearPainted()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        painted_.clear();
    }
    std::map<std::pair<int32_t, int32_t>, std::vector<uint8_t>> Painted()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return painted_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int ends_ = 0;
    int rowsPainted_ = 0;
    std::map<std::pair<int32_t, int32_t>, std::vector<uint8_t>> painted_;
};

// The rows a fresh render of the picture over the whole rectangle paints.
std::vector<std::vector<uint8_t>> FreshRows(const Picture& picture, PixelRect r)
{
    std::vector<std::vector<uint8_t>> rows;
    PipelineHooks hooks;
    hooks.sink = [&](int32_t, const uint8_t* pixels, int32_t width) {
        rows.emplace_back(pixels, pixels + size_t(width) * 3);
        return 0;
    };
    RowPipeline pipeline(1);
    PipelineJob job;
    job.colourPicture = job.windowPicture = &picture;
    job.frame = job.area = PixelRect{r.left, r.top, r.right, r.bottom};
    pipeline.DrawJob(job, hooks);
    return rows;
}

class WorkerStormTest : public testing::Test {
protected:
    WorkerStormTest()
    {
        picture.Reset(&BuiltInTemplate(TemplateId::Default));
        other.Reset(&BuiltInTemplate(TemplateId::Design));
        worker.request.jobTable = &table;
        worker.request.globalFlags = &globalFlags;
        worker.request.screenWidth = kScreenWidth;
        Whole(PixelRect{0, 0, 100, 70});
    }

    void Whole(PixelRect r)
    {
        rect = r;
        table = {{JOB_LAYOUT | JobFlags(0, 0, 0, 0), &picture, r}, {JOB_END, &picture, r}};
    }
    // "Try": another picture's colours over a part of the frame.
    void TryOver(PixelRect part)
    {
        table = {{JOB_LAYOUT | JobFlags(0, 0, 0, 0), &picture, rect},
                 {JOB_LAYOUT | JobFlags(0, 2, 1, 0), &other, part},
                 {JOB_END, &picture, part}};
    }

    // Starts the worker and waits until it waits for requests.
    void Start()
    {
        const int ends = host.Ends();
        worker.StartWorker();
        worker.OpenRendezvous();
        ASSERT_TRUE(host.WaitForEnds(ends + 1));
    }
    int32_t Request(int32_t code = 0)
    {
        worker.renderPending = 1;
        return worker.RequestRender(code);
    }
    void OfferCache(bool on)
    {
        if (on) {
            globalFlags |= GF_FAST_EDIT;
            worker.OfferCache(
                std::vector<int32_t>(size_t(kScreenWidth + 64) * (kScreenHeight + 64)));
        } else {
            globalFlags &= ~GF_FAST_EDIT;
            worker.OfferCache({});
        }
        worker.request.cacheUsable = on ? 1 : 0;
        worker.request.cacheStore = on ? 1 : 0;
    }

    // Quiets the worker, then renders the whole table once more and waits for all its rows.
    void FinalRender()
    {
        Request(RENDER_RESUME);
        // When the stop has been handed over, the worker paints nothing more of what it was
        // drawing. Its end notices are no guide here: a render that ended just before the stop
        // posts one, and the stop reaching the waiting worker posts another, perhaps only after
        // the next request has been made.
        Request(RENDER_STOP);
        host.ClearPainted();
        ASSERT_EQ(Request(), 1);
        ASSERT_TRUE(host.WaitForRows(size_t(rect.Height())));
    }

    void ExpectFreshRender()
    {
        const auto want = FreshRows(picture, rect);
        const auto painted = host.Painted();
        ASSERT_EQ(painted.size(), want.size());
        for (int32_t y = 0; y < rect.Height(); ++y)
            ASSERT_EQ(painted.at({rect.left, rect.top + y}), want[size_t(y)]) << "row " << y;
    }

    Picture picture, other;
    PixelRect rect;
    std::vector<RenderJob> table;
    std::atomic<uint32_t> globalFlags{0};
    StormHost host;
    std::unique_ptr<RowEngine> engine = MakePipelineEngine();
    RenderWorker worker{host, *engine};
};

TEST_F(WorkerStormTest, MixedRequestsEndWithAnExactRender)
{
    Start();
    std::mt19937 random(20261214);
    for (int i = 0; i < 400; ++i) {
        switch (random() % 9) {
        case 0:
            Request(RENDER_SUSPEND);
            break;
        case 1:
            Request(RENDER_RESUME);
            break;
        case 2:
            Request(RENDER_STOP);
            break;
        case 3:
            // A zoom: the window thread changes the picture, then asks again.
            picture.xmin = -2.0 + 0.01 * double(random() % 50);
            Request();
            break;
        case 4: {
            // A resize, with the fast-edit buffer offered again or taken away.
            const auto w = int32_t(20 + random() % 90);
            const auto h = int32_t(20 + random() % 60);
            Whole(PixelRect{0, 0, w, h});
            OfferCache(random() % 3 != 0);
            Request();
            break;
        }
        case 5:
            TryOver(PixelRect{rect.left + 5, rect.top + 5, rect.left + 25, rect.top + 20});
            Request();
            break;
        case 6:
            // A palette change: the cached values serve if the cache is on.
            picture.middle[0].color = uint32_t(random() & 0xFFFFFF);
            Request();
            break;
        default:
            Request();
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
            break;
        }
    }
    Whole(PixelRect{0, 0, 100, 70});
    FinalRender();
    ExpectFreshRender();
    worker.Shutdown();
    EXPECT_FALSE(worker.Started());
}

TEST_F(WorkerStormTest, ShutdownWhileSuspendedInTheMiddleOfARender)
{
    picture.options[OO_ITERAT] = 200000;  // points inside the set make every row slow
    Start();
    for (int i = 0; i < 5; ++i) {
        const int rows = host.RowsPainted();
        Request();
        ASSERT_TRUE(Eventually([&] { return host.RowsPainted() > rows; }));
        Request(RENDER_SUSPEND);
        if (i % 2 == 1)
            Request();  // waits for the resume that never comes
        worker.Shutdown();
        EXPECT_FALSE(worker.Started());
        Start();
    }
    worker.Shutdown();
}

TEST_F(WorkerStormTest, RepeatedStartAndShutdownWithRendersUnderWay)
{
    OfferCache(true);
    for (int i = 0; i < 25; ++i) {
        Start();
        Request();
        if (i % 3 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(i % 5));
        if (i % 4 == 1)
            Request(RENDER_STOP);
        worker.Shutdown();
        ASSERT_FALSE(worker.Started());
    }
    Start();
    FinalRender();
    ExpectFreshRender();
}

}  // namespace
}  // namespace zel
