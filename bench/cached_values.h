#pragma once
// A picture's values computed once and then replayed from memory, as fast edit does: what the
// benchmarks use to time colouring, filters and output without iterating.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/fractal_method.h"
#include "engine/row_pipeline.h"
#include "model/app_pictures.h"
#include "model/picture.h"

namespace zel::bench {

// The Default template's picture; without its filters (smoothing, shading, border) when asked.
inline Picture DefaultPicture(bool withFilters = true)
{
    Picture picture;
    picture.Reset(&BuiltInTemplate(TemplateId::Default));
    if (!withFilters)
        picture.flags &= ~(FL_FILTAA | FL_FILT3X3 | FL_FILT5X5 | FL_DO_BORD);
    return picture;
}

class CachedValues {
public:
    // Draws the job once through the pipeline and keeps every value row.
    CachedValues(RowPipeline& pipeline, const PipelineJob& job)
    {
        PipelineHooks fill;
        fill.fetchValues = [this](ComputeContext& c, int32_t v, int32_t* values) {
            RowPipeline::ComputeValues(c, v, values);
            rows_.emplace_back(values, values + (c.areaRight - c.areaLeft));
            return true;
        };
        pipeline.DrawJob(job, fill);
    }

    // Hooks that take each value row from the cache (only stepping the row's coordinate) and
    // add each output row's first byte to `checksum`, so that nothing is optimised away.
    PipelineHooks Replay(uint32_t& checksum) const
    {
        PipelineHooks hooks;
        hooks.fetchValues = [this](ComputeContext& c, int32_t v, int32_t* values) {
            c.compute = 0;
            ComputeRow(c);
            const std::vector<int32_t>& row = rows_[size_t(v)];
            std::memcpy(values, row.data(), row.size() * sizeof(int32_t));
            return true;
        };
        hooks.sink = [&checksum](int32_t, const uint8_t* pixels, int32_t) {
            checksum += pixels[0];
            return 0;
        };
        return hooks;
    }

private:
    std::vector<std::vector<int32_t>> rows_;
};

// Time per pixel of `pixels` pixels drawn on each iteration.
inline void CountNsPerPixel(benchmark::State& state, int64_t pixels)
{
    state.counters["ns_per_pixel"] = benchmark::Counter(
        double(state.iterations()) * double(pixels),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace zel::bench
