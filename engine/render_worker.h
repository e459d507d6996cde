#pragma once
// The render worker: the one background thread that turns the view's job table into rows of
// pixels. The window thread hands it a command (restart or stop) through a rendezvous over three
// locks; the worker tests the command between rows, so a restart or a stop takes effect within
// one row and the window thread never waits for a picture to finish.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/fast_edit_cache.h"
#include "engine/render_job.h"
#include "engine/row_pipeline.h"
#include "model/global_flags.h"
#include "model/picture.h"

namespace zel {

// RequestRender codes; the first two are also the values of the command word.
constexpr int32_t RENDER_RESTART = 2;
constexpr int32_t RENDER_STOP = 16;
constexpr int32_t RENDER_SUSPEND = 256;
constexpr int32_t RENDER_RESUME = 512;
constexpr int32_t kCommandMask = 0x16;
// The worker's busy word while it renders.
constexpr int32_t kBusyRendering = 0x200;

// Export mode: what ExportRow gets in place of a row number when the render ends.
constexpr int32_t EXPORT_FINISHED = -3;
constexpr int32_t EXPORT_STOPPED = -4;
constexpr int32_t EXPORT_PLAIN_RENDER = -5;  // a render of the view ended while the dialog is open

// Notices to the view (the lParam of its user message).
constexpr int32_t NOTICE_FIRST_IDLE = -1;      // posted by the application
constexpr int32_t NOTICE_WORKER_STARTED = -2;  // posted once by the worker
constexpr int32_t NOTICE_RENDER_ENDED = 1;     // posted whenever the worker goes back to waiting

// Lines of a thumbnail's frame, each drawn after a stop point.
constexpr int kThumbnailFrameLines = 14;
// A thumbnail's caption number: the low bits of its jobFlags.
constexpr uint32_t kThumbnailNumberMask = 0xFFFF;

// The client area's colour under a fresh render (0x00BBGGRR).
constexpr uint32_t kViewBackground = 0x100078;

// Written by the worker at the end of a render, read by the window thread.
extern std::atomic<int32_t> renderTime;    // milliseconds of the last render
extern std::atomic<int32_t> lastMinCount;  // lowest iteration count of the last recorded render
extern std::atomic<int32_t> lastMaxCount;  // highest escaping count of the last recorded render

// The row pipeline as the worker drives it: the real one, or a test's stand-in. Used on the
// worker thread only.
class RowEngine {
public:
    virtual ~RowEngine() = default;
    // Draws one job, calling the hooks at its stop points and for each value and output row.
    virtual JobResult DrawJob(const PipelineJob& job, const PipelineHooks& hooks) = 0;
    // Computes the value row at context.out, or with compute false only steps past it.
    virtual void ComputeValueRow(ComputeContext& context, bool compute) = 0;
};

// What the worker needs from its window. Every call comes on the worker thread.
class RenderHost {
public:
    virtual ~RenderHost() = default;
    // First call on the new thread (to lower its priority, for instance).
    virtual void WorkerStarted() {}
    // Hands a notice to the view's thread (never waits for it).
    virtual void PostNotice(int32_t code) = 0;
    // Sets or clears the frame's FRAME_BUSY bit.
    virtual void SetBusy(bool busy) = 0;
    // Fills the client area with a colour (0x00BBGGRR).
    virtual void PaintBackground(uint32_t colour) = 0;
    // Paints one finished row: width pixels of blue, green, red at (x, y) of the client area.
    virtual void PaintRow(int32_t x, int32_t y, int32_t width, const uint8_t* bgr) = 0;
    // Tray progress: fifths 5..1 still to do while busy; 0 done; -1 removes the icon.
    virtual void ShowProgress(int32_t /*fifths*/, bool /*busy*/) {}
    // The main window was minimised: progress goes to the tray.
    virtual bool TrayWanted() { return false; }
    // Gallery: the thumbnails not yet drawn get a placeholder; cleared at the end of a render.
    virtual bool SkipThumbnails() { return false; }
    virtual void ClearSkipThumbnails() {}
    virtual void PaintPlaceholder(const PixelRect& /*area*/) {}
    // Gallery drawing: the background under a page (instead of the plain fill), line `line`
    // of a thumbnail's frame (0 .. 13, before its rows), and its caption `number` after them.
    virtual void PaintGalleryBackground() { PaintBackground(kViewBackground); }
    virtual void DrawThumbnailLine(const PixelRect& /*cell*/, int /*line*/) {}
    virtual void DrawThumbnailCaption(const PixelRect& /*cell*/, int32_t /*number*/) {}
    // Export mode: row y is ready in `pixels` (the area's width of blue, green, red; a
    // non-zero result stops), or with no pixels one of the EXPORT_* codes.
    virtual int32_t ExportRow(int32_t /*code*/, const uint8_t* /*pixels*/) { return 0; }
    virtual bool ExportDialogOpen() { return false; }
};

// What the window thread sets before each RequestRender; the worker copies it at the hand-over.
struct RenderRequest {
    const std::vector<RenderJob>* jobTable = nullptr;
    std::atomic<uint32_t>* globalFlags = nullptr;  // the worker takes and clears GF_RECORD_STATS
    int32_t cacheUsable = 0;
    int32_t cacheStore = 0;
    int32_t screenWidth = 0;
};

class RenderWorker {
public:
    RenderWorker(RenderHost& host, RowEngine& engine);
    // Stops and joins the thread.
    ~RenderWorker();
    RenderWorker(const RenderWorker&) = delete;
    RenderWorker& operator=(const RenderWorker&) = delete;

    // Window thread. Creates the thread suspended; nothing runs until OpenRendezvous.
    void StartWorker();
    // Window thread, once (the view's first paint): takes windowLock and resumes the worker.
    void OpenRendezvous();
    // Window thread: 256 suspends, 512 resumes; 16 asks for a stop, anything else for a render
    // of request.jobTable, both only when renderPending is set. A request made while the worker is
    // suspended waits for the resume; one made before the worker has posted its start notice
    // waits for the next request. Returns 1 when a command was handed over, else 0.
    int32_t RequestRender(int32_t code);
    // Window thread: stops any render, ends the thread and joins it.
    void Shutdown();

    // Any thread: gives up the row that an export or a thumbnail is computing, however long it
    // is. The export then ends as stopped; the thumbnail gets a placeholder and the render goes
    // on. Any other render stops. A break made while no render runs is forgotten by the next.
    void BreakRow();

    // Window thread: a fast-edit buffer for the next render to use (an empty one releases it).
    void OfferCache(std::vector<int32_t> buffer);

    int32_t Busy() const { return busy_.load(std::memory_order_acquire); }
    bool Suspended() const { return suspended_; }
    bool Started() const { return thread_.joinable(); }

    // Window-thread state.
    RenderRequest request;
    int32_t renderPending = true;

private:
    void ThreadMain();
    int32_t WaitForCommand();
    void HandOver(int32_t code);
    void TakeRequest();
    bool StopPoint(int32_t& stop);
    void WaitAtGate();
    void SetGate(bool open);
    int32_t Render();
    int32_t DrawJob(size_t d);
    void EndRender(int32_t stop, std::chrono::steady_clock::time_point start);
    void TrayProgress(int32_t v, int32_t rows);

    RenderHost& host_;
    RowEngine& engine_;
    std::thread thread_;

    std::mutex commandLock_;
    std::mutex windowLock_;
    std::mutex workerLock_;
    std::atomic<int32_t> command_{0};
    // What the rows of a job watch, inside a row too: a command being handed over or a break.
    std::atomic<int32_t> rowStop_{0};
    std::atomic<int32_t> busy_{0};
    std::atomic<bool> quitting_{false};
    std::atomic<bool> ready_{false};  // the worker holds workerLock and has posted its start

    // The suspension gate, waited at between rows.
    std::mutex gateLock_;
    std::condition_variable gateOpened_;
    bool gateOpen_ = false;
    std::atomic<bool> gateClosed_{true};

    // Window thread only.
    bool rendezvousOpen_ = false;
    bool suspended_ = true;
    bool deferred_ = false;
    int32_t deferredCode_ = 0;
    std::vector<int32_t> offeredCache_;
    bool cacheOffered_ = false;

    // Worker thread only (written inside the hand-over while the window thread waits).
    std::vector<RenderJob> jobs_;
    std::vector<Picture> pictures_;
    bool tableMissing_ = true;
    bool fastEdit_ = false;
    bool exporting_ = false;
    bool recordStats_ = false;
    bool cacheUsable_ = false;
    bool cacheStore_ = false;
    int32_t screenWidth_ = 0;
    FastEditCache cache_;
    bool trayShown_ = false;
    int32_t trayStep_ = 0;
    JobResult lastJob_;
};

}  // namespace zel
