// A weight drag on a 1920 x 1080 picture: each step changes one weight of the middle palette
// through the palette editor and recolours the whole picture from values kept in a cache, as
// fast edit does. Reported: frames per second of the recolouring alone.

#include <benchmark/benchmark.h>

#include "cached_values.h"
#include "engine/row_pipeline.h"
#include "model/app_pictures.h"
#include "model/picture.h"
#include "palette/palette_model.h"

namespace {

void BM_WeightDragRecolour(benchmark::State& state)
{
    constexpr int32_t kWidth = 1920, kHeight = 1080;
    zel::Picture picture = zel::bench::DefaultPicture(state.range(0) == 0);
    const zel::PipelineJob job = zel::WholeFrameJob(picture, kWidth, kHeight, false);
    zel::RowPipeline pipeline;
    const zel::bench::CachedValues cache(pipeline, job);
    uint32_t checksum = 0;
    zel::PipelineHooks cached = cache.Replay(checksum);
    // As the window does when every row is cached: rows coloured ahead on the pool's threads.
    if (state.range(1) == 1)
        cached.valuesAtHand = [] { return true; };

    zel::PaletteEditor editor(picture);
    int32_t step = 0;
    for (auto _ : state) {
        // Up and down by 8 (a Shift drag of one pixel), so the palette stays in range.
        editor.ChangeWeight(zel::LEVEL_MIDDLE, 2, (step++ & 1) ? -8 : 8);
        pipeline.DrawJob(job, cached);
        benchmark::DoNotOptimize(checksum);
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    zel::bench::CountNsPerPixel(state, int64_t(kWidth) * kHeight);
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
