#include "engine/render_worker.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/internal_errors.h"

namespace zel {

std::atomic<int32_t> renderTime{0};
std::atomic<int32_t> lastMinCount{0};
std::atomic<int32_t> lastMaxCount{0};

namespace {

constexpr int32_t kMarginRows = 2 * kAreaMargin;
constexpr int32_t kTraySteps = 5;
// In rowStop_: a break asked for by BreakRow, not a command; no command has this bit.
constexpr int32_t kRowBreak = 0x1000;

int EntryIndex(uint32_t flags, uint32_t shift)
{
    return int((flags >> shift) & JOB_FRAME_MASK);
}

}  // namespace

RenderWorker::RenderWorker(RenderHost& host, RowEngine& engine) : host_(host), engine_(engine) {}

RenderWorker::~RenderWorker()
{
    Shutdown();
}

void RenderWorker::StartWorker()
{
    if (thread_.joinable())
        return;
    command_ = 0;
    rowStop_ = 0;
    renderPending = true;
    suspended_ = true;
    SetGate(false);
    thread_ = std::thread([this] { ThreadMain(); });
}

void RenderWorker::OpenRendezvous()
{
    if (rendezvousOpen_ || !thread_.joinable())
        return;
    windowLock_.lock();
    rendezvousOpen_ = true;
    deferred_ = false;
    command_ = 0;
    rowStop_ = 0;
    suspended_ = false;
    SetGate(true);
}

int32_t RenderWorker::RequestRender(int32_t code)
{
    if (code == RENDER_SUSPEND) {
        if (!suspended_) {
            suspended_ = true;
            SetGate(false);
        }
        return 0;
    }
    if (code == RENDER_RESUME) {
        if (suspended_ && rendezvousOpen_) {
            suspended_ = false;
            SetGate(true);
            if (deferred_) {
                deferred_ = false;
                return RequestRender(deferredCode_);
            }
        }
        return 0;
    }
    if (!renderPending)
        return 0;
    // A suspended worker cannot join a hand-over, and one that has not started yet holds no
    // workerLock to hand over with: the request waits for the resume or the start notice.
    if (suspended_ || !rendezvousOpen_ || !ready_.load(std::memory_order_acquire)) {
        deferred_ = true;
        deferredCode_ = code;
        return 0;
    }
    HandOver(code);
    return 1;
}

void RenderWorker::HandOver(int32_t code)
{
    commandLock_.lock();
    const int32_t command = code == RENDER_STOP ? RENDER_STOP : RENDER_RESTART;
    command_.store(command, std::memory_order_release);
    rowStop_.store(command, std::memory_order_release);
    windowLock_.unlock();
    // The worker leaves workerLock only once it holds windowLock, inside WaitForCommand.
    workerLock_.lock();
    commandLock_.unlock();
    // And leaves windowLock only once it has read the command and copied the request.
    windowLock_.lock();
    command_.store(0, std::memory_order_release);
    renderPending = false;
    workerLock_.unlock();
}

int32_t RenderWorker::WaitForCommand()
{
    windowLock_.lock();
    workerLock_.unlock();
    commandLock_.lock();
    const int32_t code = command_.load(std::memory_order_acquire);
    // The command is taken: whatever broke rows before it is over.
    rowStop_.store(0, std::memory_order_release);
    // The window thread waits for windowLock now, so its request can be copied safely.
    if (code == RENDER_RESTART && !quitting_)
        TakeRequest();
    windowLock_.unlock();
    workerLock_.lock();
    commandLock_.unlock();
    return code & kCommandMask;
}

void RenderWorker::Shutdown()
{
    if (!thread_.joinable())
        return;
    quitting_ = true;
    SetGate(true);
    if (rendezvousOpen_) {
        HandOver(RENDER_STOP);
        thread_.join();
        windowLock_.unlock();
        rendezvousOpen_ = false;
    } else {
        thread_.join();
    }
    suspended_ = true;
    deferred_ = false;
    ready_ = false;
    quitting_ = false;
}

void RenderWorker::BreakRow()
{
    int32_t expected = 0;
    rowStop_.compare_exchange_strong(expected, kRowBreak, std::memory_order_acq_rel);
}

void RenderWorker::OfferCache(std::vector<int32_t> buffer)
{
    offeredCache_ = std::move(buffer);
    cacheOffered_ = true;
}

void RenderWorker::SetGate(bool open)
{
    {
        std::lock_guard<std::mutex> lock(gateLock_);
        gateOpen_ = open;
        gateClosed_.store(!open, std::memory_order_release);
    }
    if (open)
        gateOpened_.notify_all();
}

void RenderWorker::WaitAtGate()
{
    std::unique_lock<std::mutex> lock(gateLock_);
    gateOpened_.wait(lock, [this] { return gateOpen_; });
}

void RenderWorker::TakeRequest()
{
    if (cacheOffered_) {
        cache_.Reset(std::move(offeredCache_));
        offeredCache_ = {};
        cacheOffered_ = false;
    }
    uint32_t flags = 0;
    if (request.globalFlags != nullptr)
        flags = request.globalFlags->fetch_and(~GF_RECORD_STATS);
    fastEdit_ = (flags & GF_FAST_EDIT) != 0 && !cache_.Empty();
    exporting_ = (flags & GF_EXPORTING) != 0;
    recordStats_ = recordStats_ || (flags & GF_RECORD_STATS) != 0;
    cacheUsable_ = fastEdit_ && request.cacheUsable != 0;
    cacheStore_ = fastEdit_ && request.cacheStore != 0;
    screenWidth_ = request.screenWidth;

    jobs_.clear();
    pictures_.clear();
    tableMissing_ = request.jobTable == nullptr || request.jobTable->empty();
    if (tableMissing_)
        return;
    const std::vector<RenderJob>& table = *request.jobTable;
    // Entries past the end entry may still serve as frame or area of a job.
    size_t count = table.size();
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i].jobFlags & JOB_END) {
            count = std::min(table.size(), std::max(i + 1, size_t(kJobIndexLimit)));
            break;
        }
    }
    jobs_.assign(table.begin(), table.begin() + std::ptrdiff_t(count));
    // The worker draws its own copies, so the window thread may change the pictures at once.
    std::vector<const Picture*> sources;
    pictures_.reserve(count);
    for (RenderJob& job : jobs_) {
        if (job.picture == nullptr)
            continue;
        auto it = std::find(sources.begin(), sources.end(), job.picture);
        if (it == sources.end()) {
            sources.push_back(job.picture);
            pictures_.push_back(*job.picture);
            job.picture = &pictures_.back();
        } else {
            job.picture = &pictures_[size_t(it - sources.begin())];
        }
    }
}

bool RenderWorker::StopPoint(int32_t& stop)
{
    if (gateClosed_.load(std::memory_order_acquire))
        WaitAtGate();
    if (command_.load(std::memory_order_acquire) == 0)
        return false;
    stop = WaitForCommand();
    return stop != 0;
}

void RenderWorker::ThreadMain()
{
    WaitAtGate();
    if (quitting_)
        return;
    host_.WorkerStarted();
    workerLock_.lock();
    ready_.store(true, std::memory_order_release);
    busy_ = kBusyRendering;
    host_.PostNotice(NOTICE_WORKER_STARTED);
    int32_t stop = 0;
    for (;;) {
        host_.SetBusy(false);
        busy_.store(0, std::memory_order_release);
        // A stop that reaches a waiting worker leaves it waiting.
        while (stop != RENDER_RESTART && !quitting_) {
            host_.PostNotice(NOTICE_RENDER_ENDED);
            stop = WaitForCommand();
        }
        if (quitting_)
            break;
        busy_.store(kBusyRendering, std::memory_order_release);
        host_.SetBusy(true);
        const auto start = std::chrono::steady_clock::now();
        stop = Render();
        EndRender(stop, start);
    }
    workerLock_.unlock();
}

int32_t RenderWorker::Render()
{
    if (tableMissing_) {
        SetInternalError(IE_NO_JOB_TABLE);
        return 0;
    }
    if (jobs_.front().jobFlags & JOB_BACKGROUND) {
        if (jobs_.front().jobFlags & JOB_THUMBNAIL)
            host_.PaintGalleryBackground();
        else
            host_.PaintBackground(kViewBackground);
    }
    for (size_t d = 0; d < jobs_.size() && !(jobs_[d].jobFlags & JOB_END); ++d) {
        const int32_t stop = DrawJob(d);
        if (stop != 0)
            return stop;
    }
    return 0;
}

void RenderWorker::EndRender(int32_t stop, std::chrono::steady_clock::time_point start)
{
    host_.ClearSkipThumbnails();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    renderTime = int32_t(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
    // A restarted render records nothing: the render that replaces it records in its place.
    const bool restarted = stop == RENDER_RESTART;
    if (exporting_) {
        host_.ExportRow(stop != 0 ? EXPORT_STOPPED : EXPORT_FINISHED, nullptr);
    } else {
        if (recordStats_ && !restarted) {
            lastMinCount = lastJob_.minCount;
            lastMaxCount = lastJob_.maxCount;
        }
        if (host_.ExportDialogOpen())
            host_.ExportRow(EXPORT_PLAIN_RENDER, nullptr);
    }
    if (!restarted)
        recordStats_ = false;
}

void RenderWorker::TrayProgress(int32_t v, int32_t rows)
{
    if (!trayShown_) {
        trayShown_ = true;
        trayStep_ = kTraySteps;
        host_.ShowProgress(kTraySteps, true);
    }
    const int32_t step =
        v == rows - 1 ? 0 : std::min(kTraySteps, (rows - v) / (rows / kTraySteps) + 1);
    if (step != trayStep_) {
        trayStep_ = step;
        host_.ShowProgress(step, step != 0);
    }
}

int32_t RenderWorker::DrawJob(size_t d)
{
    const RenderJob& entry = jobs_[d];
    const bool thumbnail = (entry.jobFlags & JOB_THUMBNAIL) != 0;
    size_t frameIx = d, areaIx = d, colourIx = d, windowIx = d;
    if (!thumbnail) {
        frameIx = size_t(EntryIndex(entry.jobFlags, 0));
        areaIx = size_t(EntryIndex(entry.jobFlags, JOB_AREA_SHIFT));
        colourIx = size_t(EntryIndex(entry.jobFlags, JOB_COLOUR_SHIFT));
        windowIx = size_t(EntryIndex(entry.jobFlags, JOB_WINDOW_SHIFT));
    }
    const size_t n = jobs_.size();
    if (frameIx >= n || areaIx >= n || colourIx >= n || windowIx >= n)
        return 0;
    const Picture* colour = jobs_[colourIx].picture;
    const Picture* window = jobs_[windowIx].picture;
    if (colour == nullptr || window == nullptr)
        return 0;
    const PixelRect area = jobs_[areaIx].rect;
    const PixelRect frame = jobs_[frameIx].rect;
    const int32_t rows = area.Height() + kMarginRows;
    const size_t rowValues = size_t(std::max(area.Width() + kMarginRows, 0));

    PipelineJob job;
    job.colourPicture = colour;
    job.windowPicture = window;
    job.framePicture = entry.picture != nullptr ? entry.picture : window;
    job.frame = frame;
    job.area = area;
    job.exportMode = exporting_;
    // A hand-over under way or a break gives up the row being computed, however long it is.
    job.stopRequest = &rowStop_;

    const FastEditCache::Key key{window->ident, window->xmax, window->xmin, window->ymax,
                                 window->ymin, colour->options[OO_ITERAT],
                                 colour->options[OO_EXPAND], frame, screenWidth_,
                                 DeepWindowMatches(*window) ? window->deep : DeepWindow{}};
    const bool ownRows = !thumbnail && !exporting_;
    cache_.BeginJob(key, frame, area, screenWidth_, cacheStore_ && ownRows, cacheUsable_ && ownRows);
    bool placeholder = false;

    PipelineHooks hooks;
    hooks.prepare = [&](ComputeContext& context) -> int32_t {
        cache_.StartRows();
        if (cache_.Reading()) {
            context.minCount = lastMinCount.load();
            context.maxCount = lastMaxCount.load();
        }
        if (trayShown_ && !host_.TrayWanted()) {
            trayShown_ = false;
            host_.ShowProgress(-1, false);
        }
        if (thumbnail) {
            for (int line = 0; line < kThumbnailFrameLines; ++line) {
                int32_t stop = 0;
                if (StopPoint(stop))
                    return stop;
                host_.DrawThumbnailLine(area, line);
            }
        }
        return 0;
    };
    hooks.stop = [this]() -> int32_t {
        int32_t stop = 0;
        StopPoint(stop);
        return stop;
    };
    hooks.fetchValues = [&](ComputeContext& context, int32_t v, int32_t* values) -> bool {
        if (!thumbnail && host_.TrayWanted())
            TrayProgress(v, rows);
        if (cache_.Has(v)) {
            if (!cache_.HasAll())
                engine_.ComputeValueRow(context, false);
            std::memcpy(values, cache_.Row(v), sizeof(int32_t) * rowValues);
            return true;
        }
        if (thumbnail && host_.SkipThumbnails()) {
            host_.PaintPlaceholder(area);
            placeholder = true;
            return false;
        }
        engine_.ComputeValueRow(context, true);
        if (context.stopped == 0)
            cache_.Store(v, values);
        return true;
    };
    // Every row in the cache: the pipeline may colour rows ahead on its threads.
    hooks.valuesAtHand = [&]() { return cache_.HasAll(); };
    hooks.sink = [&](int32_t y, const uint8_t* pixels, int32_t width) -> int32_t {
        if (exporting_)
            return host_.ExportRow(y, pixels);
        host_.PaintRow(area.left, area.top + y, width, pixels);
        return 0;
    };
    JobResult result = engine_.DrawJob(job, hooks);
    if (result.stopCode == kRowBreak) {
        if (!thumbnail)
            return RENDER_STOP;
        // Only this thumbnail is given up; the ones left see the skip request.
        int32_t expected = kRowBreak;
        rowStop_.compare_exchange_strong(expected, 0, std::memory_order_acq_rel);
        host_.PaintPlaceholder(area);
        return 0;
    }
    if (!result.skipped)
        lastJob_ = result;
    // A thumbnail that was drawn in full gets its caption; a placeholder gets none.
    if (thumbnail && result.stopCode == 0 && !result.skipped && !placeholder) {
        int32_t stop = 0;
        if (StopPoint(stop))
            return stop;
        host_.DrawThumbnailCaption(area, int32_t(entry.jobFlags & kThumbnailNumberMask));
    }
    return result.stopCode;
}

}  // namespace zel
