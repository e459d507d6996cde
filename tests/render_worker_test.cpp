#include "engine/render_worker.h"

#include "engine/internal_errors.h"
#include "engine/pipeline_engine.h"
#include "model/app_pictures.h"
#include "eventually.h"
#include "tests/counting_engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

namespace zel {
namespace {

using namespace std::chrono_literals;


// Values depend on the window and the absolute pixel, so rows taken from the cache can be told
// from rows computed for another window, and agree with rows computed for the same one.
int32_t FakeValue(const Picture& window, int32_t x, int32_t y)
{
    return int32_t(window.xmin * 1000) + y * 1000 + x;
}

uint8_t ColourKey(const Picture& colour)
{
    return uint8_t(colour.middle[0].color);
}

// Expected output pixel of a fake render: value bytes and the colour picture's key.
std::array<uint8_t, 3> FakePixel(const Picture& window, const Picture& colour, int32_t x, int32_t y)
{
    const int32_t v = FakeValue(window, x, y);
    return {uint8_t(v), uint8_t(v >> 8), ColourKey(colour)};
}

// A row pipeline in miniature: it calls the hooks in the real pipeline's order, outputs value
// bytes plus a colour key, and sleeps realParams[0] microseconds per computed row.
class FakeEngine : public RowEngine {
public:
    JobResult DrawJob(const PipelineJob& job, const PipelineHooks& hooks) override
    {
        JobResult result;
        const int32_t width = job.area.Width();
        const int32_t rows = job.area.Height() + 6;
        if (width + 6 < 10 || rows < 10) {
            result.skipped = true;
            return result;
        }
        job_ = job;
        ++jobsBegun;
        rowsThisJob = 0;
        lastWindowXmin = job.windowPicture->xmin;
        ComputeContext context;
        context.minCount = 2147483647;
        context.maxCount = 0;
        context.row = &row_;
        values_.assign(size_t(rows), std::vector<int32_t>(size_t(width + 6)));
        out_.assign(size_t(width) * 3, 0);
        auto finish = [&](int32_t code) {
            result.stopCode = code;
            result.minCount = context.minCount;
            result.maxCount = context.maxCount;
            return result;
        };
        if (int32_t code = hooks.prepare ? hooks.prepare(context) : 0)
            return finish(code);
        for (int32_t v = 0; v < rows; ++v) {
            if (int32_t code = hooks.stop())
                return finish(code);
            row_ = v;
            context.out = values_[size_t(v)].data();
            if (!hooks.fetchValues(context, v, context.out))
                return finish(0);
            if (v >= 4) {
                if (int32_t code = hooks.stop())
                    return finish(code);
            }
            if (v >= 6) {
                Output(v - 3);
                if (int32_t code = hooks.sink(v - 6, out_.data(), width))
                    return finish(code);
                if (!job.exportMode) {
                    if (int32_t code = hooks.stop())
                        return finish(code);
                }
            }
        }
        return finish(hooks.stop());
    }

    void ComputeValueRow(ComputeContext& context, bool compute) override
    {
        ++computeCalls;
        if (!compute)
            return;
        const int32_t delay = int32_t(job_.windowPicture->realParams[0]);
        if (delay > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(delay));
        const int32_t count = job_.area.Width() + 6;
        for (int32_t c = 0; c < count; ++c)
            context.out[c] = FakeValue(*job_.windowPicture, job_.area.left - 3 + c,
                                       job_.area.top - 3 + *context.row);
        context.minCount = 7;
        context.maxCount = 99;
        ++computedRows;
        ++rowsThisJob;
    }

    std::atomic<int> computeCalls{0};
    std::atomic<int> computedRows{0};
    std::atomic<int> rowsThisJob{0};
    std::atomic<int> jobsBegun{0};
    std::atomic<double> lastWindowXmin{0};
    PipelineJob job_;

private:
    void Output(int32_t valueRow)
    {
        const std::vector<int32_t>& row = values_[size_t(valueRow)];
        const uint8_t key = ColourKey(*job_.colourPicture);
        for (size_t x = 0; x < out_.size() / 3; ++x) {
            const int32_t v = row[x + 3];
            out_[x * 3] = uint8_t(v);
            out_[x * 3 + 1] = uint8_t(v >> 8);
            out_[x * 3 + 2] = key;
        }
    }

    std::vector<std::vector<int32_t>> values_;
    std::vector<uint8_t> out_;
    int32_t row_ = 0;
};

struct Progress {
    int32_t fifths;
    bool busy;
    bool operator==(const Progress&) const = default;
};

class FakeHost : public RenderHost {
public:
    void PostNotice(int32_t code) override { Record([&] { notices.push_back(code); }); }
    void SetBusy(bool on) override { Record([&] { busy = on; }); }
    void PaintBackground(uint32_t colour) override { Record([&] { backgrounds.push_back(colour); }); }
    void PaintRow(int32_t x, int32_t y, int32_t width, const uint8_t* bgr) override
    {
        Record([&] {
            ++rowsPainted;
            painted[{x, y}] = std::vector<uint8_t>(bgr, bgr + size_t(width) * 3);
            events.push_back("row");
        });
    }
    void PaintGalleryBackground() override { Record([&] { events.push_back("gallery"); }); }
    void DrawThumbnailLine(const PixelRect& cell, int line) override
    {
        Record([&] { events.push_back("line " + std::to_string(line) + " @" + std::to_string(cell.left)); });
    }
    void DrawThumbnailCaption(const PixelRect& cell, int32_t number) override
    {
        Record([&] { events.push_back("caption " + std::to_string(number) + " @" + std::to_string(cell.left)); });
    }
    void PaintPlaceholder(const PixelRect& area) override
    {
        Record([&] { events.push_back("placeholder @" + std::to_string(area.left)); });
    }
    bool SkipThumbnails() override { return skipThumbnails.load(); }
    void ClearSkipThumbnails() override { skipThumbnails = false; }
    void ShowProgress(int32_t fifths, bool isBusy) override
    {
        Record([&] { progress.push_back({fifths, isBusy}); });
    }
    bool TrayWanted() override { return trayWanted.load(); }
    int32_t ExportRow(int32_t code, const uint8_t* pixels) override
    {
        int32_t result = 0;
        Record([&] {
            exportCodes.push_back(code);
            exportHadPixels.push_back(pixels != nullptr);
            if (code >= 0 && code == stopExportAt)
                result = RENDER_STOP;
        });
        return result;
    }
    bool ExportDialogOpen() override { return dialogOpen.load(); }

    // Waits until the predicate, evaluated under the host's lock, holds.
    bool WaitFor(const std::function<bool()>& done)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, kPatience, done);
    }
    int EndNotices()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return int(std::count(notices.begin(), notices.end(), NOTICE_RENDER_ENDED));
    }
    bool WaitForEndNotices(int count)
    {
        return WaitFor([&] {
            return std::count(notices.begin(), notices.end(), NOTICE_RENDER_ENDED) >= count;
        });
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int32_t> notices;
    std::vector<uint32_t> backgrounds;
    std::vector<Progress> progress;
    std::map<std::pair<int32_t, int32_t>, std::vector<uint8_t>> painted;
    int rowsPainted = 0;
    bool busy = false;
    std::atomic<bool> trayWanted{false};
    std::vector<int32_t> exportCodes;
    std::vector<bool> exportHadPixels;
    int32_t stopExportAt = -1;
    std::atomic<bool> dialogOpen{false};
    std::atomic<bool> skipThumbnails{false};
    std::vector<std::string> events;

private:
    template <typename F>
    void Record(F f)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            f();
        }
        changed.notify_all();
    }
};

constexpr int32_t kScreenWidth = 64;
constexpr int32_t kScreenHeight = 48;

// A worker with a host that records everything, drawing the table through Engine.
template <typename Engine>
class WorkerFixture : public ::testing::Test {
protected:
    explicit WorkerFixture(PixelRect clientArea) : client(clientArea)
    {
        worker.request.jobTable = &table;
        worker.request.globalFlags = &globalFlags;
        worker.request.screenWidth = kScreenWidth;
    }

    // The plain layout: entry 0 is the picture in the area, entry 1 ends the table.
    void Plain(Picture* pic, PixelRect rect, Picture* colours = nullptr)
    {
        table = {{JOB_LAYOUT | JobFlags(0, 1, 0, 0), pic, rect},
                 {JOB_END, colours != nullptr ? colours : pic, rect}};
    }

    void Start()
    {
        worker.StartWorker();
        worker.OpenRendezvous();
        ASSERT_TRUE(host.WaitFor([&] {
            return host.notices == std::vector<int32_t>{NOTICE_WORKER_STARTED, NOTICE_RENDER_ENDED};
        }));
    }

    int32_t Request(int32_t code = 0)
    {
        worker.renderPending = true;
        return worker.RequestRender(code);
    }

    // Asks for a render and waits until it has ended.
    void RenderAndWait()
    {
        const int ends = host.EndNotices();
        Request();
        ASSERT_TRUE(host.WaitForEndNotices(ends + 1));
    }

    PixelRect client;
    std::vector<RenderJob> table;
    std::atomic<uint32_t> globalFlags{0};
    FakeHost host;
    Engine engine;
    RenderWorker worker{host, engine};
};

class RenderWorkerTest : public WorkerFixture<FakeEngine> {
protected:
    RenderWorkerTest() : WorkerFixture(PixelRect{0, 0, 60, 40})
    {
        picture.xmin = -2.0;
        active.xmin = -1.0;
        active.middle[0].color = 0x33;
        Plain(&picture, client, &active);
    }

    void ExpectPainted(const Picture& window, const Picture& colour, PixelRect area)
    {
        std::lock_guard<std::mutex> lock(host.mutex);
        for (int32_t y = area.top; y < area.bottom; ++y) {
            auto it = host.painted.find({area.left, y});
            ASSERT_NE(it, host.painted.end()) << "row " << y;
            for (int32_t x = area.left; x < area.right; ++x) {
                const auto pixel = FakePixel(window, colour, x, y);
                const size_t at = size_t(x - area.left) * 3;
                ASSERT_EQ(it->second[at], pixel[0]) << x << "," << y;
                ASSERT_EQ(it->second[at + 1], pixel[1]) << x << "," << y;
                ASSERT_EQ(it->second[at + 2], pixel[2]) << x << "," << y;
            }
        }
    }

    // Whether the host holds the rows of a render of the area; called under the host's lock.
    bool Shows(const Picture& window, const Picture& colour, PixelRect area)
    {
        for (int32_t y = area.top; y < area.bottom; ++y) {
            auto it = host.painted.find({area.left, y});
            if (it == host.painted.end())
                return false;
            for (int32_t x = area.left; x < area.right; ++x) {
                const auto pixel = FakePixel(window, colour, x, y);
                if (!std::equal(pixel.begin(), pixel.end(),
                                it->second.begin() + (x - area.left) * 3))
                    return false;
            }
        }
        return true;
    }

    // Starts a render of about a second and waits until it is under way; returns the number of
    // end notices before it.
    int StartSlowRender()
    {
        slow.xmin = 5.0;
        slow.realParams[0] = 500;  // microseconds per row of 2006
        Plain(&slow, PixelRect{0, 0, 20, 2000});
        Start();
        const int ends = host.EndNotices();
        Request();
        EXPECT_TRUE(Eventually([&] { return engine.rowsThisJob >= 5; }));
        return ends;
    }

    void TurnFastEditOn()
    {
        globalFlags |= GF_FAST_EDIT;
        worker.OfferCache(std::vector<int32_t>(size_t(kScreenWidth + 64) * (kScreenHeight + 64)));
        worker.request.cacheUsable = 1;
        worker.request.cacheStore = 1;
    }

    Picture picture;
    Picture active;
    Picture slow;
};

TEST_F(RenderWorkerTest, StartsSuspendedAndPostsItsStartOnlyWhenResumed)
{
    worker.StartWorker();
    std::this_thread::sleep_for(20ms);
    {
        std::lock_guard<std::mutex> lock(host.mutex);
        EXPECT_TRUE(host.notices.empty());
    }
    worker.OpenRendezvous();
    ASSERT_TRUE(host.WaitFor([&] { return host.notices.size() == 2; }));
    EXPECT_EQ(host.notices, (std::vector<int32_t>{NOTICE_WORKER_STARTED, NOTICE_RENDER_ENDED}));
    EXPECT_EQ(worker.Busy(), 0);
}

TEST_F(RenderWorkerTest, RenderOfAreaComputesMarginRowsAndPaintsEveryRow)
{
    // A 300 x 200 area: 206 value rows of 306 values, 200 painted rows of 300 pixels.
    const PixelRect area{10, 20, 310, 220};
    Plain(&picture, area);
    worker.request.screenWidth = 400;
    Start();
    RenderAndWait();
    EXPECT_EQ(engine.computedRows, 206);
        EXPECT_EQ(engine.job_.area, area);
    {
        std::lock_guard<std::mutex> lock(host.mutex);
        EXPECT_EQ(host.rowsPainted, 200);
        EXPECT_EQ(host.painted.begin()->first, std::make_pair(10, 20));
        EXPECT_EQ(host.painted.rbegin()->first, std::make_pair(10, 219));
        EXPECT_EQ(host.painted.begin()->second.size(), 900u);
        EXPECT_FALSE(host.busy);
    }
    ExpectPainted(picture, picture, area);
    EXPECT_EQ(worker.Busy(), 0);
    EXPECT_FALSE(worker.renderPending);
}

TEST_F(RenderWorkerTest, JobTakesFrameAreaColoursAndWindowFromTheNamedEntries)
{
    // Entry 0 frames the client area; entry 1 gives the colours and a smaller area.
    const PixelRect inner{10, 10, 30, 25};
    table = {{JOB_LAYOUT | JobFlags(0, 1, 1, 0), &picture, client}, {JOB_END, &active, inner}};
    Start();
    RenderAndWait();
    EXPECT_EQ(engine.job_.frame, client);
    EXPECT_EQ(engine.job_.area, inner);
    EXPECT_EQ(engine.job_.colourPicture->xmin, active.xmin);
    EXPECT_EQ(engine.job_.windowPicture->xmin, picture.xmin);
    EXPECT_EQ(engine.computedRows, 15 + 6);
    ExpectPainted(picture, active, inner);
}

TEST_F(RenderWorkerTest, RestartDuringRenderStartsTheNewOneWithoutEndNotice)
{
    const int ends = StartSlowRender();
    Plain(&picture, client);
    EXPECT_EQ(Request(), 1);
    ASSERT_TRUE(host.WaitForEndNotices(ends + 1));
    EXPECT_EQ(engine.jobsBegun, 2);
    EXPECT_EQ(engine.lastWindowXmin, picture.xmin);
    EXPECT_LT(engine.computedRows, 2006 + 46);
    ExpectPainted(picture, picture, client);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(host.EndNotices(), ends + 1);
}

TEST_F(RenderWorkerTest, StopDuringRenderEndsItWithOneEndNotice)
{
    const int ends = StartSlowRender();
    EXPECT_EQ(worker.Busy(), kBusyRendering);
    EXPECT_EQ(Request(RENDER_STOP), 1);
    ASSERT_TRUE(host.WaitForEndNotices(ends + 1));
    EXPECT_LT(engine.computedRows, 2006);
    EXPECT_EQ(engine.jobsBegun, 1);
    EXPECT_TRUE(host.WaitFor([&] { return !host.busy; }));
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(host.EndNotices(), ends + 1);
    EXPECT_EQ(worker.Busy(), 0);
}

TEST_F(RenderWorkerTest, StopReachingAWaitingWorkerLeavesItWaiting)
{
    Start();
    RenderAndWait();
    const int ends = host.EndNotices();
    EXPECT_EQ(Request(RENDER_STOP), 1);
    ASSERT_TRUE(host.WaitForEndNotices(ends + 1));
    EXPECT_EQ(engine.jobsBegun, 1);
    EXPECT_EQ(worker.Busy(), 0);
}

TEST_F(RenderWorkerTest, NothingIsHandedOverWithoutAPendingRender)
{
    Start();
    worker.renderPending = false;
    EXPECT_EQ(worker.RequestRender(0), 0);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(engine.jobsBegun, 0);
}

TEST_F(RenderWorkerTest, RequestWhileSuspendedIsHandedOverAtTheResume)
{
    const int ends = StartSlowRender();
    worker.RequestRender(RENDER_SUSPEND);
    EXPECT_TRUE(worker.Suspended());
    Plain(&picture, client);
    // Must not wait for the suspended worker.
    EXPECT_EQ(Request(), 0);
    EXPECT_TRUE(worker.renderPending);
    EXPECT_EQ(worker.RequestRender(RENDER_RESUME), 1);
    EXPECT_FALSE(worker.Suspended());
    ASSERT_TRUE(host.WaitForEndNotices(ends + 1));
    EXPECT_EQ(engine.lastWindowXmin, picture.xmin);
    ExpectPainted(picture, picture, client);
}

TEST_F(RenderWorkerTest, ThousandRapidRestartsAndStopsEndWithTheWorkerWaiting)
{
    Picture second = picture;
    second.xmin = 3.0;
    slow.realParams[0] = 50;
    Start();
    for (int i = 0; i < 1000; ++i) {
        // The window thread rewrites the table and its pictures between requests.
        Plain(i % 2 == 0 ? &slow : &second, PixelRect{0, 0, 16 + i % 7, 30});
        second.middle[0].color = uint32_t(i);
        Request(i % 3 == 2 ? RENDER_STOP : 0);
    }
    const int ends = host.EndNotices();
    Request(RENDER_STOP);
    ASSERT_TRUE(host.WaitForEndNotices(ends + 1));
    EXPECT_TRUE(host.WaitFor([&] { return !host.busy; }));
    EXPECT_EQ(worker.Busy(), 0);
        // Still answering: a last render runs to its end. (Stops that met a waiting worker may
    // still have end notices on the way, so the picture itself is waited for.)
    Plain(&picture, client);
    EXPECT_EQ(Request(), 1);
    EXPECT_TRUE(host.WaitFor([&] { return Shows(picture, picture, client) && !host.busy; }));
}

TEST_F(RenderWorkerTest, ShutdownDuringRenderStopsAndJoins)
{
    StartSlowRender();
    worker.Shutdown();
    EXPECT_FALSE(worker.Started());
    EXPECT_LT(engine.computedRows, 2006);
}

TEST_F(RenderWorkerTest, ShutdownBeforeTheFirstResumeJoins)
{
    worker.StartWorker();
    worker.Shutdown();
    EXPECT_FALSE(worker.Started());
    EXPECT_TRUE(host.notices.empty());
}

TEST_F(RenderWorkerTest, FastEditSecondRenderAfterPaletteChangeComputesNoRow)
{
    TurnFastEditOn();
    Start();
    RenderAndWait();
    EXPECT_EQ(engine.computedRows, 46);
    picture.middle[0].color = 0x77;
    const int before = engine.computeCalls;
    RenderAndWait();
    EXPECT_EQ(engine.computeCalls, before);
    EXPECT_EQ(engine.jobsBegun, 2);
    ExpectPainted(picture, picture, client);
}

TEST_F(RenderWorkerTest, FastEditTryOverPartOfTheFrameReadsTheMatchingCachedRows)
{
    TurnFastEditOn();
    Start();
    RenderAndWait();
    const PixelRect inner{7, 5, 41, 33};
    table = {{JOB_LAYOUT | JobFlags(0, 1, 1, 0), &picture, client}, {JOB_END, &active, inner}};
    worker.request.cacheStore = 0;
    const int before = engine.computeCalls;
    RenderAndWait();
    EXPECT_EQ(engine.computeCalls, before);
    ExpectPainted(picture, active, inner);
}

TEST_F(RenderWorkerTest, FastEditWithoutTheCacheSwitchesComputesEveryRow)
{
    TurnFastEditOn();
    Start();
    RenderAndWait();
    worker.request.cacheUsable = 0;
    RenderAndWait();
    EXPECT_EQ(engine.computedRows, 2 * 46);
}

TEST_F(RenderWorkerTest, FastEditIsOffWithoutTheGlobalFlag)
{
    TurnFastEditOn();
    globalFlags = 0;
    Start();
    RenderAndWait();
    RenderAndWait();
    EXPECT_EQ(engine.computedRows, 2 * 46);
}

struct CacheChange {
    const char* what;
    std::function<void(Picture&, PixelRect&, int32_t&)> change;
};

class FastEditKeyTest : public RenderWorkerTest, public ::testing::WithParamInterface<CacheChange> {};

TEST_P(FastEditKeyTest, ChangedKeyRefillsTheCache)
{
    TurnFastEditOn();
    Start();
    RenderAndWait();
    PixelRect rect = client;
    int32_t screenWidth = kScreenWidth;
    GetParam().change(picture, rect, screenWidth);
    Plain(&picture, rect);
    worker.request.screenWidth = screenWidth;
    const int before = engine.computedRows;
    RenderAndWait();
    EXPECT_EQ(engine.computedRows - before, rect.Height() + 6);
    ExpectPainted(picture, picture, rect);
    // The refilled cache serves the next render.
    const int calls = engine.computeCalls;
    RenderAndWait();
    EXPECT_EQ(engine.computeCalls, calls);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, FastEditKeyTest,
    ::testing::Values(
        CacheChange{"window", [](Picture& p, PixelRect&, int32_t&) { p.xmin = -1.5; }},
        CacheChange{"limit", [](Picture& p, PixelRect&, int32_t&) { p.options[OO_ITERAT] += 1; }},
        CacheChange{"expand", [](Picture& p, PixelRect&, int32_t&) { p.options[OO_EXPAND] += 1; }},
        CacheChange{"frame", [](Picture&, PixelRect& r, int32_t&) { r.bottom = 30; }},
        CacheChange{"screen", [](Picture&, PixelRect&, int32_t& w) { w = 50; }}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(RenderWorkerTest, FrameLargerThanTheCacheIsNotCached)
{
    TurnFastEditOn();
    // Taller than the screen plus the cache's slack.
    const PixelRect tall{0, 0, 60, kScreenHeight + 200};
    Plain(&picture, tall);
    Start();
    RenderAndWait();
    RenderAndWait();
    EXPECT_EQ(engine.computedRows, 2 * (tall.Height() + 6));
    ExpectPainted(picture, picture, tall);
}

TEST_F(RenderWorkerTest, MissingJobTableSetsItsErrorBitAndEnds)
{
    worker.request.jobTable = nullptr;
    internalErrors &= ~IE_NO_JOB_TABLE;
    Start();
    RenderAndWait();
    EXPECT_EQ(internalErrors & IE_NO_JOB_TABLE, IE_NO_JOB_TABLE);
    EXPECT_EQ(engine.jobsBegun, 0);
}

TEST_F(RenderWorkerTest, AreaUnderFourPixelsIsSkipped)
{
    Plain(&picture, PixelRect{0, 0, 3, 40});
    Start();
    RenderAndWait();
    EXPECT_EQ(engine.jobsBegun, 0);
    Plain(&picture, PixelRect{0, 0, 4, 4});
    RenderAndWait();
    EXPECT_EQ(engine.jobsBegun, 1);
}

TEST_F(RenderWorkerTest, BackgroundIsPaintedBeforeTheJobsWhenAsked)
{
    table[0].jobFlags |= JOB_BACKGROUND;
    Start();
    RenderAndWait();
    std::lock_guard<std::mutex> lock(host.mutex);
    EXPECT_EQ(host.backgrounds, std::vector<uint32_t>{0x100078});
}

// A gallery page of two thumbnails (numbers 1 and 5) and its end entry.
class GalleryWorkerTest : public RenderWorkerTest {
protected:
    GalleryWorkerTest()
    {
        other.xmin = 3.0;
        table = {{JOB_LAYOUT | JOB_THUMBNAIL | JOB_BACKGROUND | 1, &picture, first},
                 {JOB_LAYOUT | JOB_THUMBNAIL | 5, &other, second},
                 {JOB_LAYOUT | JOB_THUMBNAIL | JOB_END, nullptr, {}}};
    }

    // What one thumbnail at `left` adds to the event list when it is drawn in full.
    static void AddThumbnail(std::vector<std::string>& events, int32_t left, int32_t rows, int number)
    {
        for (int line = 0; line < kThumbnailFrameLines; ++line)
            events.push_back("line " + std::to_string(line) + " @" + std::to_string(left));
        events.insert(events.end(), size_t(rows), "row");
        events.push_back("caption " + std::to_string(number) + " @" + std::to_string(left));
    }

    Picture other;
    PixelRect first{4, 8, 24, 23};
    PixelRect second{32, 8, 52, 23};
};

TEST_F(GalleryWorkerTest, ThumbnailsGetFrameRowsAndCaptionInTurn)
{
    Start();
    RenderAndWait();
    std::vector<std::string> expected{"gallery"};
    AddThumbnail(expected, first.left, first.Height(), 1);
    AddThumbnail(expected, second.left, second.Height(), 5);
    {
        std::lock_guard<std::mutex> lock(host.mutex);
        EXPECT_EQ(host.events, expected);
        EXPECT_TRUE(host.backgrounds.empty());
    }
    // Each thumbnail is its own frame, window and colours.
    ExpectPainted(picture, picture, first);
    ExpectPainted(other, other, second);
}

TEST_F(GalleryWorkerTest, SkippingPaintsPlaceholdersWithoutCaptions)
{
    Start();
    host.skipThumbnails = true;
    RenderAndWait();
    std::vector<std::string> expected{"gallery"};
    for (const PixelRect& cell : {first, second}) {
        for (int line = 0; line < kThumbnailFrameLines; ++line)
            expected.push_back("line " + std::to_string(line) + " @" + std::to_string(cell.left));
        expected.push_back("placeholder @" + std::to_string(cell.left));
    }
    {
        std::lock_guard<std::mutex> lock(host.mutex);
        EXPECT_EQ(host.events, expected);
        EXPECT_EQ(host.rowsPainted, 0);
    }
    // The bit lasts one render only.
    EXPECT_FALSE(host.skipThumbnails);
    EXPECT_EQ(engine.computedRows, 0);
}

TEST_F(GalleryWorkerTest, EndEntryFirstDrawsOnlyTheBackground)
{
    // A page with no room for a thumbnail.
    table = {{JOB_LAYOUT | JOB_THUMBNAIL | JOB_BACKGROUND | JOB_END, nullptr, {}}};
    Start();
    RenderAndWait();
    std::lock_guard<std::mutex> lock(host.mutex);
    EXPECT_EQ(host.events, std::vector<std::string>{"gallery"});
    EXPECT_EQ(engine.jobsBegun, 0);
}

TEST_F(RenderWorkerTest, StatisticsAreRecordedOnlyWhenAsked)
{
    lastMinCount = 1;
    lastMaxCount = 2;
    Start();
    RenderAndWait();
    EXPECT_EQ(lastMinCount, 1);
    EXPECT_EQ(lastMaxCount, 2);
    globalFlags |= GF_RECORD_STATS;
    RenderAndWait();
    EXPECT_EQ(lastMinCount, 7);
    EXPECT_EQ(lastMaxCount, 99);
    EXPECT_EQ(globalFlags & GF_RECORD_STATS, 0u);
    EXPECT_GE(renderTime, 0);
}

TEST_F(RenderWorkerTest, ExportRendersHandRowsWithTheirPixelsAndNothingIsPainted)
{
    // One job that is its own frame, area, colours and window, as the export lays it out.
    table = {{JOB_LAYOUT | JobFlags(0, 0, 0, 0), &picture, PixelRect{0, 0, 20, 12}},
             {JOB_END, &picture, client}};
    Start();
    globalFlags |= GF_EXPORTING;
    RenderAndWait();
    {
        std::lock_guard<std::mutex> lock(host.mutex);
        std::vector<int32_t> expected;
        for (int32_t y = 0; y < 12; ++y)
            expected.push_back(y);
        expected.push_back(-3);
        EXPECT_EQ(host.exportCodes, expected);
        const std::vector<bool> pixels(12, true);
        EXPECT_EQ(std::vector<bool>(host.exportHadPixels.begin(), host.exportHadPixels.end() - 1), pixels);
        EXPECT_FALSE(host.exportHadPixels.back());
        EXPECT_EQ(host.rowsPainted, 0);
        host.exportCodes.clear();
        host.exportHadPixels.clear();
        host.stopExportAt = 4;
    }
    // A non-zero answer stops the render at that row, and its end says so.
    RenderAndWait();
    {
        std::lock_guard<std::mutex> lock(host.mutex);
        EXPECT_EQ(host.exportCodes, (std::vector<int32_t>{0, 1, 2, 3, 4, -4}));
        host.exportCodes.clear();
    }
    // An ordinary render tells an open export dialog that it has ended.
    globalFlags &= ~GF_EXPORTING;
    host.dialogOpen = true;
    RenderAndWait();
    std::lock_guard<std::mutex> lock(host.mutex);
    EXPECT_EQ(host.exportCodes, std::vector<int32_t>{-5});
    EXPECT_EQ(host.rowsPainted, 12);
}

TEST_F(RenderWorkerTest, TrayShowsProgressInFifthsThenDoneThenGoes)
{
    host.trayWanted = true;
    Plain(&picture, PixelRect{0, 0, 20, 44});  // 50 value rows: fifths of 10 rows
    Start();
    RenderAndWait();
    {
        std::lock_guard<std::mutex> lock(host.mutex);
        const std::vector<Progress> expected{{5, true}, {4, true}, {3, true},
                                             {2, true}, {1, true}, {0, false}};
        EXPECT_EQ(host.progress, expected);
        host.progress.clear();
    }
    host.trayWanted = false;
    RenderAndWait();
    std::lock_guard<std::mutex> lock(host.mutex);
    EXPECT_EQ(host.progress, (std::vector<Progress>{{-1, false}}));
}

}  // namespace
}  // namespace zel

namespace zel {
namespace {

// Rows of a picture rendered straight through the pipeline, top row first.
std::vector<std::vector<uint8_t>> DirectRender(const Picture& picture, int32_t width, int32_t height)
{
    std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(height));
    RowPipeline pipeline;
    PipelineHooks hooks;
    hooks.sink = [&](int32_t y, const uint8_t* pixels, int32_t w) {
        rows[size_t(y)].assign(pixels, pixels + size_t(w) * 3);
        return 0;
    };
    pipeline.DrawJob(WholeFrameJob(picture, width, height, false), hooks);
    return rows;
}

class RealPipelineTest : public WorkerFixture<CountingEngine> {
protected:
    RealPipelineTest() : WorkerFixture(PixelRect{0, 0, 90, 60})
    {
        picture.Reset(&BuiltInTemplate(TemplateId::Default));
        Plain(&picture, client);
        worker.request.screenWidth = 100;
        Start();
    }

    void ExpectSameAsDirect()
    {
        const auto expected = DirectRender(picture, client.Width(), client.Height());
        std::lock_guard<std::mutex> lock(host.mutex);
        for (int32_t y = 0; y < client.Height(); ++y)
            ASSERT_EQ(host.painted.at({0, y}), expected[size_t(y)]) << "row " << y;
    }

    Picture picture;
};

TEST_F(RealPipelineTest, PaintsWhatThePipelinePutsOut)
{
    RenderAndWait();
    ExpectSameAsDirect();
}

TEST_F(RealPipelineTest, FastEditRecolouringMatchesAFreshRender)
{
    globalFlags = GF_FAST_EDIT;
    worker.OfferCache(std::vector<int32_t>(size_t(100 + 64) * (100 + 64)));
    worker.request.cacheUsable = 1;
    worker.request.cacheStore = 1;
    RenderAndWait();
    ExpectSameAsDirect();
    EXPECT_EQ(engine.computed, 66);
    picture.middle[0].color = 0x00FF00;
    picture.middle[1].color = 0x0000FF;
    RenderAndWait();
    ExpectSameAsDirect();
    EXPECT_EQ(engine.computed, 66);
}

// Points that never escape at the largest limit a document allows: one row takes minutes, so a
// restart, a stop and closing the window must reach inside the row being computed.
TEST_F(RealPipelineTest, RestartStopAndShutdownReachInsideARowOfEndlessPoints)
{
    picture.xmin = -0.2;
    picture.xmax = 0.1;
    picture.ymax = 0.1;
    picture.ymin = -0.1;
    picture.options[OO_EXPAND] = 1;
    picture.options[OO_ITERAT] = kMaxLimit;
    const int ends = host.EndNotices();
    Request();
    ASSERT_TRUE(Eventually([&] { return engine.computed >= 1; }));
    // Each hand-over returns only once the worker has joined it, so these return at all only
    // when the row is given up.
    Request();
    ASSERT_TRUE(Eventually([&] { return engine.computed >= 2; }));
    Request(RENDER_STOP);
    ASSERT_TRUE(host.WaitForEndNotices(ends + 1));
    EXPECT_EQ(host.rowsPainted, 0);
    Request();
    ASSERT_TRUE(Eventually([&] { return engine.computed >= 3; }));
    worker.Shutdown();
    EXPECT_FALSE(worker.Started());
}

}  // namespace
}  // namespace zel
