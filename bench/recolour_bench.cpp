// A weight drag on a 1920 x 1080 picture: each step changes one weight of the middle palette
// through the palette editor and recolours the whole picture from values kept in a cache, as
// fast edit does. Reported: frames per second of the recolouring alone.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine/row_pipeline.h"
#include "model/app_pictures.h"
#include "model/picture.h"
#include "palette/palette_model.h"

namespace {

void BM_WeightDragRecolour(benchmark::State& state)
{
    constexpr int32_t kWidth = 1920, kHeight = 1080;
    zel::Picture picture;
    picture.Reset(&zel::BuiltInTemplate(zel::TemplateId::Default));
    if (state.range(0) == 1)
        picture.flags &= ~(zel::FL_FILTAA | zel::FL_FILT3X3 | zel::FL_FILT5X5 | zel::FL_DO_BORD);
    const zel::PipelineJob job = zel::WholeFrameJob(picture, kWidth, kHeight, false);

    std::vector<std::vector<int32_t>> cache;
    zel::PipelineHooks fill;
    fill.fetchValues = [&](zel::ComputeContext& c, int32_t v, int32_t* values) {
        zel::RowPipeline::ComputeValues(c, v, values);
        cache.emplace_back(values, values + (c.areaRight - c.areaLeft));
        return true;
    };
    zel::RowPipeline pipeline;
    pipeline.DrawJob(job, fill);

    zel::PipelineHooks cached;
    cached.fetchValues = [&](zel::ComputeContext& c, int32_t v, int32_t* values) {
        c.compute = 0;
        zel::ComputeRow(c);
        std::memcpy(values, cache[size_t(v)].data(), cache[size_t(v)].size() * sizeof(int32_t));
        return true;
    };
    // As the window does when every row is cached: rows coloured ahead on the pool's threads.
    if (state.range(1) == 1)
        cached.valuesAtHand = [] { return true; };
    uint32_t checksum = 0;
    cached.sink = [&](int32_t, const uint8_t* pixels, int32_t) {
        checksum += pixels[0];
        return 0;
    };

    zel::PaletteEditor editor(picture);
    int32_t step = 0;
    for (auto _ : state) {
        // Up and down by 8 (a Shift drag of one pixel), so the palette stays in range.
        editor.ChangeWeight(zel::LEVEL_MIDDLE, 2, (step++ & 1) ? -8 : 8);
        pipeline.DrawJob(job, cached);
        benchmark::DoNotOptimize(checksum);
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["ns_per_pixel"] = benchmark::Counter(
        double(state.iterations()) * kWidth * kHeight,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// First argument 0: Default's filters (smoothing, shading, border); 1: none. Second: 0 rows
// coloured one by one on this thread; 1 rows coloured ahead on the pool (ZEL_THREADS threads,
// one per processor when unset).
BENCHMARK(BM_WeightDragRecolour)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
