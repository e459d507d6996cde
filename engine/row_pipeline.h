#pragma once
// One job of a render, free of any window: the area's value rows are computed (or fetched),
// lifted by the Base surface or lowered by the offset, coloured, filtered and handed on as
// 24-bit output rows, in order. Value rows run three rows ahead of the colour rows, which run
// one row ahead of the output rows; memory depends on the area's width only.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/base_surface.h"
#include "engine/colour.h"
#include "engine/deep_render.h"
#include "engine/filters.h"
#include "engine/fractal_method.h"
#include "engine/row_pool.h"
#include "model/pixel_rect.h"

namespace zel {

struct Picture;

struct PipelineJob {
    const Picture* colourPicture = nullptr;  // colours, limits and filters
    const Picture* windowPicture = nullptr;  // plane window and method parameters
    const Picture* framePicture = nullptr;   // whose window shapes the Base surface; null: windowPicture
    PixelRect frame;                         // the pixels the window covers
    PixelRect area;                          // the pixels to draw (may be part of the frame)
    // Export: rows run upwards in the plane (the bitmap file's order), and the row sink's
    // result is the only stop test after an output row.
    bool exportMode = false;
    // Read inside long rows: while it is non-zero the row being computed is given up and the
    // stop point decides (its value is the stop code when the stop point has none).
    const std::atomic<int32_t>* stopRequest = nullptr;
    // A band of the job (export mode): only output rows firstRow .. firstRow + rowCount - 1
    // are made, each byte for byte as the whole job makes it, from the value rows they need
    // (three more on either side). The sink gets their numbers in the whole job. 0: all rows.
    int32_t firstRow = 0;
    int32_t rowCount = 0;
};

// The job of an export: one picture whose frame and area are the whole width x height.
PipelineJob WholeFrameJob(const Picture& picture, int32_t width, int32_t height, bool exportMode);

// Margin computed around every area: the filters read values two pixels around a pixel.
constexpr int32_t kAreaMargin = 3;
// Value rows either side of a row that the colour filters read.
constexpr int32_t kValueReach = 2;

struct PipelineHooks {
    // Fills value row v (picture row v - 3) with the area's W + 6 values at `values`; on entry
    // context.out == values and *context.row == v. Returning false ends the job quietly (a
    // placeholder was drawn instead). Empty: ComputeValues. A cached row sets
    // context.compute = 0 and calls ComputeRow so that rowY keeps stepping, then copies.
    std::function<bool(ComputeContext& context, int32_t v, int32_t* values)> fetchValues;
    // Called once after set-up, before the first row (cache decisions, frames); a non-zero
    // result is a stop code.
    std::function<int32_t(ComputeContext& context)> prepare;
    // Asked once after prepare: every value row will come from fetchValues without computing
    // (a recolouring from cached values). Rows are then fetched a few dozen ahead of the output
    // and coloured and filtered on the pool's threads, where the colour table allows it;
    // fetches, stop points and sinks keep their order. Empty: false.
    std::function<bool()> valuesAtHand;
    // A stop point between rows; a non-zero result is the stop code and ends the job at once.
    std::function<int32_t()> stop;
    // Output row y (0 .. H - 1, in the order produced: in export mode y = 0 is the lowest
    // row of the picture): `width` pixels of blue, green, red. A non-zero result is a stop code.
    std::function<int32_t(int32_t y, const uint8_t* pixels, int32_t width)> sink;
};

struct JobResult {
    int32_t stopCode = 0;    // non-zero: a stop point or the sink ended the render
    bool skipped = false;    // the area is under 4 x 4 pixels: nothing was drawn
    bool endedEarly = false; // the fetch hook ended the job
    int32_t valueRows = 0;   // value rows fetched
    int32_t outputRows = 0;  // rows handed to the sink
    int32_t minCount = 0, maxCount = 0;  // iteration statistics of the job
};

class RowPipeline {
public:
    // threads: how many threads compute value rows (0: one per processor, or ZEL_THREADS).
    explicit RowPipeline(int threads = 0) : pool_(threads) {}
    RowPipeline(const RowPipeline&) = delete;
    RowPipeline& operator=(const RowPipeline&) = delete;

    // Draws one job through the hooks. The colour table, the Base set-up and the row buffers
    // are kept between jobs (buffers only grow), so one pipeline serves one thread.
    JobResult DrawJob(const PipelineJob& job, const PipelineHooks& hooks);

    // Computes the row on this thread alone.
    static bool ComputeValues(ComputeContext& context, int32_t v, int32_t* values);
    // The default fetch: computes the row with the pipeline's pool of threads (ComputeRow's
    // values, the next rows computed meanwhile). Only during DrawJob, on its thread.
    void ComputeValueRow(ComputeContext& context);
    int Threads() const { return pool_.Threads(); }

    const ComputeContext& Context() const { return context_; }
    ColourTable& Colours() { return colours_; }
    // Bytes held by the row buffers.
    std::size_t BufferBytes() const;

private:
    // A fetched value row: a non-zero stop code, or the fetch hook ended the job.
    struct RowFetch {
        int32_t stopCode = 0;
        bool ended = false;
    };
    static constexpr std::size_t kValueRingRows = 7;
    static constexpr std::size_t kColourRingRows = 3;

    void PrepareBuffers(int32_t width);
    // Copies the job's area, frame, window and limits into the context.
    void SetUpContext(const PipelineJob& job);
    static int32_t StopPoint(const PipelineHooks& hooks);
    // A stop point, then value row v into `values` (fetched again while a withdrawn stop
    // request gave it up), lifted by the Base surface.
    RowFetch FetchValueRow(const PipelineJob& job, const PipelineHooks& hooks, int32_t v,
                           int32_t* values, JobResult& result);
    // Colours the value row in the middle of 2 * kValueReach + 1 consecutive rows.
    void ColourCentreRow(const int32_t* const* valueRows, uint32_t* colours, int32_t width,
                   bool valuesAreColours);
    // The job's rows when its values are at hand: output rows in groups of kRowsAhead, each
    // group's colour and output rows worked out on the pool. Returns the stop code.
    int32_t DrawRowsAhead(const PipelineJob& job, const PipelineHooks& hooks, JobResult& result,
                          int32_t width, int32_t height, bool valuesAreColours);

    RowPool pool_;
    ComputeContext context_;
    ColourTable colours_;
    FilterSetup filters_;
    BaseSetup base_;

    // The window is worked on in copies: Rescale rewrites them.
    ComputePlane plane_;
    std::array<double, kRealParamCount> reals_{};
    std::array<int32_t, kIntParamCount> ints_{};
    int32_t iterations_ = 0;
    int32_t rowIndex_ = 0;
    DeepJob deep_;  // the job's perturbation set-up when its window is deep

    std::vector<int32_t> valueStore_;
    std::vector<uint32_t> colourStore_;
    std::vector<uint8_t> output_;
    // Rings of value rows and colour rows, newest last, each pointing at the start of a row of
    // W + 6 elements; rotated, never copied.
    std::array<int32_t*, kValueRingRows> valueRing_{};
    std::array<uint32_t*, kColourRingRows> colourRing_{};
    // DrawRowsAhead's rows: value rows, colour rows and output rows of one group.
    std::vector<int32_t> aheadValues_;
    std::vector<uint32_t> aheadColours_;
    std::vector<uint8_t> aheadOutput_;
};

}  // namespace zel
