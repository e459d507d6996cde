#include "engine/row_pipeline.h"

#include <algorithm>

#include "model/picture.h"

namespace zel {

namespace {

constexpr int32_t kMinDrawnSide = 10;  // with the margins: areas under 4 x 4 are not drawn
// Output rows worked out together when values are at hand: enough to keep two threads busy
// between two hand-overs, few enough that memory stays a few dozen rows.
constexpr int32_t kRowsAhead = 32;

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

JobResult RowPipeline::DrawJob(const PipelineJob& job, const PipelineHooks& hooks)
{
    JobResult result;
    const Picture& colour = *job.colourPicture;
    const Picture& window = *job.windowPicture;
    const Picture& frameOwner = job.framePicture ? *job.framePicture : window;
    const int32_t width = job.area.Width();
    const int32_t height = job.area.Height();
    if (width + 2 * kAreaMargin < kMinDrawnSide || height + 2 * kAreaMargin < kMinDrawnSide ||
        job.frame.Width() <= 0 || job.frame.Height() <= 0) {
        result.skipped = true;
        return result;
    }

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
    iterations_ = colour.options[OO_ITERAT];
    c.maxIterations = &iterations_;
    c.offset = PictureOffset(colour);
    c.scale = colour.options[OO_EXPAND];
    c.row = &rowIndex_;
    c.stopRequest = job.stopRequest;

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

    pool_.Begin(c, endValue);
    auto finish = [&](int32_t stopCode) {
        pool_.End();
        result.stopCode = stopCode;
        result.minCount = c.minCount;
        result.maxCount = c.maxCount;
        return result;
    };
    auto stopPoint = [&]() { return hooks.stop ? hooks.stop() : 0; };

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
        if (const int32_t code = stopPoint())
            return finish(code);

        int32_t* values = valueRing_[6];
        rowIndex_ = v;
        c.out = values;
        auto fetch = [&]() {
            if (hooks.fetchValues)
                return hooks.fetchValues(c, v, values);
            ComputeValueRow(c);
            return true;
        };
        bool fetched = fetch();
        // A row given up for a stop request: the stop point ends the job, or (the request
        // withdrawn meanwhile) the row is computed again.
        while (c.stopped != 0) {
            int32_t code = stopPoint();
            if (code == 0 && job.stopRequest != nullptr)
                code = job.stopRequest->load(std::memory_order_acquire);
            if (code != 0)
                return finish(code);
            c.out = values;
            fetched = fetch();
        }
        ++result.valueRows;
        if (!fetched) {
            result.endedEarly = true;
            return finish(0);
        }
        c.out = values;
        BaseRow(base_, c);

        if (v - firstValue >= 4) {
            if (const int32_t code = stopPoint())
                return finish(code);
            uint32_t* colours = colourRing_[2];
            if (valuesAreColours) {
                CopyValuesAsColours(valueRing_[4], colours, width + 2 * kAreaMargin);
            } else {
                const int32_t* rows[5];
                for (int i = 0; i < 5; ++i)
                    rows[i] = valueRing_[2 + i] + kAreaMargin;
                ColourRowFiltered(colours_, filters_, rows, colours + kAreaMargin, width);
            }
        }

        if (v - firstValue >= 6) {
            const uint32_t* rows[3];
            for (int i = 0; i < 3; ++i)
                rows[i] = colourRing_[i] + kAreaMargin;
            OutputRow(colours_, filters_, rows, output_.data(), v - 6);
            ++result.outputRows;
            if (hooks.sink) {
                if (const int32_t code = hooks.sink(v - 6, output_.data(), width))
                    return finish(code);
            }
            if (!job.exportMode) {
                if (const int32_t code = stopPoint())
                    return finish(code);
            }
        }

        std::rotate(valueRing_.begin(), valueRing_.begin() + 1, valueRing_.end());
        std::rotate(colourRing_.begin(), colourRing_.begin() + 1, colourRing_.end());
    }
    return finish(stopPoint());
}

int32_t RowPipeline::DrawRowsAhead(const PipelineJob& job, const PipelineHooks& hooks,
                                   JobResult& result, int32_t width, int32_t height,
                                   bool valuesAreColours)
{
    ComputeContext& c = context_;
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
    auto stopPoint = [&]() { return hooks.stop ? hooks.stop() : 0; };

    int32_t nextValue = 0;
    int32_t nextColour = 2;
    for (int32_t y0 = 0; y0 < height; y0 += kRowsAhead) {
        const int32_t y1 = std::min(height, y0 + kRowsAhead);
        for (; nextValue <= y1 + 5 && nextValue < valueRows; ++nextValue) {
            const int32_t v = nextValue;
            if (const int32_t code = stopPoint())
                return code;
            int32_t* values = valueRow(v);
            rowIndex_ = v;
            c.out = values;
            bool fetched = hooks.fetchValues(c, v, values);
            while (c.stopped != 0) {
                int32_t code = stopPoint();
                if (code == 0 && job.stopRequest != nullptr)
                    code = job.stopRequest->load(std::memory_order_acquire);
                if (code != 0)
                    return code;
                c.out = values;
                fetched = hooks.fetchValues(c, v, values);
            }
            ++result.valueRows;
            if (!fetched) {
                result.endedEarly = true;
                return 0;
            }
            c.out = values;
            BaseRow(base_, c);
        }

        const int32_t firstColour = nextColour;
        nextColour = y1 + 4;
        pool_.RunTasks(nextColour - firstColour, [&](int32_t i) {
            const int32_t centre = firstColour + i;
            uint32_t* colours = colourRow(centre);
            if (valuesAreColours) {
                CopyValuesAsColours(valueRow(centre), colours, int32_t(stride));
                return;
            }
            const int32_t* rows[5];
            for (int k = 0; k < 5; ++k)
                rows[k] = valueRow(centre - 2 + k) + kAreaMargin;
            ColourRowFiltered(colours_, filters_, rows, colours + kAreaMargin, width);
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
                if (const int32_t code = stopPoint())
                    return code;
            }
        }
    }
    return stopPoint();
}

}  // namespace zel
