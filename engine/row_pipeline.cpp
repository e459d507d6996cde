#include "engine/row_pipeline.h"

#include <algorithm>

#include "model/picture.h"

namespace zel {

namespace {

constexpr int32_t kMinDrawnSide = 10;  // with the margins: areas under 4 x 4 are not drawn
// Output rows worked out together when values are at hand: enough to keep two threads busy
// between two hand-overs, few enough that memory stays a few dozen rows.
constexpr int32_t kRowsAhead = 32;
// The colour filters read kValueReach value rows either side of the row they colour, the output
// step one colour row either side of its row. With value row v in, the colour row of value row
// v - kValueReach can be made; the first output row waits for its lower colour row.
constexpr int32_t kFirstColouredRow = 2 * kValueReach;
constexpr int32_t kFirstOutputRow = kFirstColouredRow + 2;

}  // namespace

PipelineJob WholeFrameJob(const Picture& picture, int32_t width, int32_t height, bool exportMode)
{
    PipelineJob job;
    job.colourPicture = &picture;
    job.windowPicture = &picture;
    job.frame = PixelRect{0, 0, width, height};
    job.area = job.frame;
    job.exportMode = exportMode;
    return job;
}

bool RowPipeline::ComputeValues(ComputeContext& context, int32_t, int32_t*)
{
    context.compute = 1;
    ComputeRow(context);
    return true;
}

void RowPipeline::ComputeValueRow(ComputeContext& context)
{
    context.compute = 1;
    pool_.ComputeNext(context);
}

std::size_t RowPipeline::BufferBytes() const
{
    return valueStore_.capacity() * sizeof(int32_t) + colourStore_.capacity() * sizeof(uint32_t) +
           output_.capacity() + aheadValues_.capacity() * sizeof(int32_t) +
           aheadColours_.capacity() * sizeof(uint32_t) + aheadOutput_.capacity();
}

void RowPipeline::PrepareBuffers(int32_t width)
{
    const std::size_t stride = std::size_t(width) + 2 * kAreaMargin;
    if (valueStore_.size() < valueRing_.size() * stride)
        valueStore_.resize(valueRing_.size() * stride);
    if (colourStore_.size() < colourRing_.size() * stride)
        colourStore_.resize(colourRing_.size() * stride);
    if (output_.size() < std::size_t(width) * 3)
        output_.resize(std::size_t(width) * 3);
    for (std::size_t i = 0; i < valueRing_.size(); ++i)
        valueRing_[i] = valueStore_.data() + i * stride;
    for (std::size_t i = 0; i < colourRing_.size(); ++i)
        colourRing_[i] = colourStore_.data() + i * stride;
}

void RowPipeline::SetUpContext(const PipelineJob& job)
{
    const Picture& window = *job.windowPicture;
    ComputeContext& c = context_;
    c = ComputeContext{};
    c.minCount = 2147483647;
    c.maxCount = 0;
    c.areaLeft = job.area.left - kAreaMargin;
    c.areaRight = job.area.right + kAreaMargin;
    c.areaTop = job.area.top - kAreaMargin;
    c.areaBottom = job.area.bottom + kAreaMargin;
    c.frameLeft = job.frame.left;
    c.frameRight = job.frame.right;
    c.frameTop = job.frame.top;
    c.frameBottom = job.frame.bottom;
    // A bitmap file stores its lowest row first, so an export walks the plane upwards.
    plane_ = ComputePlane{window.xmin, window.xmax, job.exportMode ? window.ymin : window.ymax,
                          job.exportMode ? window.ymax : window.ymin, plane_.scratch, plane_.rowY};
    WireContext(c, plane_);
    reals_ = window.realParams;
    ints_ = window.intParams;
    c.pictureReals = reals_.data();
    c.pictureInts = ints_.data();
    const Picture& colour = *job.colourPicture;
    iterations_ = colour.options[OO_ITERAT];
    c.maxIterations = &iterations_;
    c.offset = PictureOffset(colour);
    c.scale = colour.options[OO_EXPAND];
    c.row = &rowIndex_;
    c.stopRequest = job.stopRequest;
}

int32_t RowPipeline::StopPoint(const PipelineHooks& hooks)
{
    return hooks.stop ? hooks.stop() : 0;
}

RowPipeline::RowFetch RowPipeline::FetchValueRow(const PipelineJob& job, const PipelineHooks& hooks,
                                                 int32_t v, int32_t* values, JobResult& result)
{
    if (const int32_t code = StopPoint(hooks))
        return {code, false};
    ComputeContext& c = context_;
    rowIndex_ = v;
    auto fetch = [&]() {
        c.out = values;
        if (hooks.fetchValues)
            return hooks.fetchValues(c, v, values);
        ComputeValueRow(c);
        return true;
    };
    bool fetched = fetch();
    // A row given up for a stop request: the stop point ends the job, or (the request
    // withdrawn meanwhile) the row is fetched again.
    while (c.stopped != 0) {
        int32_t code = StopPoint(hooks);
        if (code == 0 && job.stopRequest != nullptr)
            code = job.stopRequest->load(std::memory_order_acquire);
        if (code != 0)
            return {code, false};
        fetched = fetch();
    }
    ++result.valueRows;
    if (!fetched) {
        result.endedEarly = true;
        return {0, true};
    }
    c.out = values;
    BaseRow(base_, c);
    return {};
}

void RowPipeline::ColourCentreRow(const int32_t* const* valueRows, uint32_t* colours, int32_t width,
                            bool valuesAreColours)
{
    if (valuesAreColours) {
        CopyValuesAsColours(valueRows[kValueReach], colours, width + 2 * kAreaMargin);
        return;
    }
    const int32_t* rows[2 * kValueReach + 1];
    for (int i = 0; i <= 2 * kValueReach; ++i)
        rows[i] = valueRows[i] + kAreaMargin;
    ColourRowFiltered(colours_, filters_, rows, colours + kAreaMargin, width);
}

JobResult RowPipeline::DrawJob(const PipelineJob& job, const PipelineHooks& hooks)
{
    JobResult result;
    const Picture& colour = *job.colourPicture;
    const Picture& frameOwner = job.framePicture ? *job.framePicture : *job.windowPicture;
    const int32_t width = job.area.Width();
    const int32_t height = job.area.Height();
    if (width + 2 * kAreaMargin < kMinDrawnSide || height + 2 * kAreaMargin < kMinDrawnSide ||
        job.frame.Width() <= 0 || job.frame.Height() <= 0) {
        result.skipped = true;
        return result;
    }

    SetUpContext(job);
    ComputeContext& c = context_;
    // A band makes output rows firstOutput .. endOutput - 1 from value rows firstOutput ..
    // endOutput + 5 of the whole job.
    const bool band = job.rowCount > 0 || job.firstRow > 0;
    const int32_t firstOutput = band ? std::clamp(job.firstRow, 0, height) : 0;
    const int32_t endOutput =
        band && job.rowCount > 0 ? std::min(height, firstOutput + job.rowCount) : height;
    const bool valuesAreColours = colour.options[OO_EXPAND] == 0;
    filters_ = SetUpFilters(colour, width, height);
    BuildColourTable(colours_, colour);
    CompleteColourTables(colours_, int64_t(width) * (endOutput - firstOutput),
                         filters_.shade != 0);
    Rescale(c);
    base_ = SetUpBase(c, colour, frameOwner, job.exportMode);
    const int32_t valueRows = height + 2 * kAreaMargin;
    c.areaBottom = valueRows;
    PrepareBuffers(width);
    const int32_t firstValue = firstOutput;
    const int32_t endValue = endOutput > firstOutput ? endOutput + 2 * kAreaMargin : firstValue;
    // Where ComputeRow would have stepped to after the rows before the band.
    if (firstValue > 0)
        plane_.rowY = plane_.top + firstValue * plane_.bottom / valueRows;

    // A deep window's reference orbit (kept between jobs on the same window and limit); a stop
    // request during its computation ends the job as it would during a row.
    for (;;) {
        const DeepSetup setup = PrepareDeepJob(*job.windowPicture, job.frame, c.areaLeft, c.areaTop,
                                               job.exportMode, iterations_, job.stopRequest, deep_);
        if (setup != DeepSetup::Stopped)
            break;
        int32_t code = hooks.stop ? hooks.stop() : 0;
        if (code == 0 && job.stopRequest != nullptr)
            code = job.stopRequest->load(std::memory_order_acquire);
        if (code != 0) {
            result.stopCode = code;
            return result;
        }
    }
    c.deep = deep_.orbit ? &deep_ : nullptr;

    pool_.Begin(c, endValue);
    auto finish = [&](int32_t stopCode) {
        pool_.End();
        result.stopCode = stopCode;
        result.minCount = c.minCount;
        result.maxCount = c.maxCount;
        return result;
    };

    if (hooks.prepare) {
        if (const int32_t code = hooks.prepare(c))
            return finish(code);
    }
    // Rows are coloured on several threads only when the colour table is read and never
    // written.
    if (!band && hooks.fetchValues && hooks.valuesAtHand && pool_.Threads() > 1 &&
        (valuesAreColours || ColourTableReadOnly(colours_, filters_.shade != 0)) &&
        hooks.valuesAtHand())
        return finish(DrawRowsAhead(job, hooks, result, width, height, valuesAreColours));

    for (int32_t v = firstValue; v < endValue; ++v) {
        const RowFetch fetched = FetchValueRow(job, hooks, v, valueRing_.back(), result);
        if (fetched.stopCode != 0 || fetched.ended)
            return finish(fetched.stopCode);

        if (v - firstValue >= kFirstColouredRow) {
            if (const int32_t code = StopPoint(hooks))
                return finish(code);
            // The newest colour row is centred on the value row kValueReach behind the newest.
            ColourCentreRow(valueRing_.data() + kValueRingRows - (2 * kValueReach + 1), colourRing_.back(),
                      width, valuesAreColours);
        }

        if (v - firstValue >= kFirstOutputRow) {
            const uint32_t* rows[kColourRingRows];
            for (std::size_t i = 0; i < kColourRingRows; ++i)
                rows[i] = colourRing_[i] + kAreaMargin;
            const int32_t y = v - kFirstOutputRow;
            OutputRow(colours_, filters_, rows, output_.data(), y);
            ++result.outputRows;
            if (hooks.sink) {
                if (const int32_t code = hooks.sink(y, output_.data(), width))
                    return finish(code);
            }
            if (!job.exportMode) {
                if (const int32_t code = StopPoint(hooks))
                    return finish(code);
            }
        }

        std::rotate(valueRing_.begin(), valueRing_.begin() + 1, valueRing_.end());
        std::rotate(colourRing_.begin(), colourRing_.begin() + 1, colourRing_.end());
    }
    return finish(StopPoint(hooks));
}

int32_t RowPipeline::DrawRowsAhead(const PipelineJob& job, const PipelineHooks& hooks,
                                   JobResult& result, int32_t width, int32_t height,
                                   bool valuesAreColours)
{
    const int32_t valueRows = height + 2 * kAreaMargin;
    const auto stride = std::size_t(width) + 2 * kAreaMargin;
    const std::size_t outStride = std::size_t(width) * 3;
    // A group's output rows y0 .. y1 - 1 need colour rows (by their centre value row) y0 + 2 ..
    // y1 + 3, which need value rows y0 .. y1 + 5; the rings hold that many.
    const auto valueRing = std::size_t(kRowsAhead) + 6;
    const auto colourRing = std::size_t(kRowsAhead) + 2;
    if (aheadValues_.size() < valueRing * stride)
        aheadValues_.resize(valueRing * stride);
    if (aheadColours_.size() < colourRing * stride)
        aheadColours_.resize(colourRing * stride);
    if (aheadOutput_.size() < std::size_t(kRowsAhead) * outStride)
        aheadOutput_.resize(std::size_t(kRowsAhead) * outStride);
    auto valueRow = [&](int32_t v) { return aheadValues_.data() + std::size_t(v) % valueRing * stride; };
    auto colourRow = [&](int32_t centre) {
        return aheadColours_.data() + std::size_t(centre) % colourRing * stride;
    };
    int32_t nextValue = 0;
    int32_t nextColour = 2;
    for (int32_t y0 = 0; y0 < height; y0 += kRowsAhead) {
        const int32_t y1 = std::min(height, y0 + kRowsAhead);
        for (; nextValue <= y1 + 5 && nextValue < valueRows; ++nextValue) {
            const RowFetch fetched = FetchValueRow(job, hooks, nextValue, valueRow(nextValue), result);
            if (fetched.stopCode != 0 || fetched.ended)
                return fetched.stopCode;
        }

        const int32_t firstColour = nextColour;
        nextColour = y1 + 4;
        pool_.RunTasks(nextColour - firstColour, [&](int32_t i) {
            const int32_t centre = firstColour + i;
            const int32_t* rows[2 * kValueReach + 1];
            for (int k = 0; k <= 2 * kValueReach; ++k)
                rows[k] = valueRow(centre - kValueReach + k);
            ColourCentreRow(rows, colourRow(centre), width, valuesAreColours);
        });
        pool_.RunTasks(y1 - y0, [&](int32_t i) {
            const int32_t y = y0 + i;
            const uint32_t* rows[3];
            for (int k = 0; k < 3; ++k)
                rows[k] = colourRow(y + 2 + k) + kAreaMargin;
            OutputRow(colours_, filters_, rows, aheadOutput_.data() + std::size_t(i) * outStride, y);
        });

        for (int32_t y = y0; y < y1; ++y) {
            ++result.outputRows;
            if (hooks.sink) {
                const uint8_t* pixels = aheadOutput_.data() + std::size_t(y - y0) * outStride;
                if (const int32_t code = hooks.sink(y, pixels, width))
                    return code;
            }
            if (!job.exportMode) {
                if (const int32_t code = StopPoint(hooks))
                    return code;
            }
        }
    }
    return StopPoint(hooks);
}

}  // namespace zel
