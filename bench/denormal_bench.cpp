// One row of 16 points at every instruction-set level, for windows of four magnitudes where
// every point stays in the set: the steps cost the same in all of them except where squares of
// the coordinates fall among the subnormal doubles (|c| about 1e-162 to 1e-154). Reports the
// CPU time per step of one point. Compares nothing: the values are the same as ever.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/compute_level.h"
#include "engine/fractal_method.h"

namespace {

constexpr int kWidth = 16;
constexpr int32_t kLimit = 100000;

// Magnitudes of the window: ordinary, squares underflowing to subnormals, squares underflowing
// to zero, coordinates themselves subnormal.
constexpr double kScales[] = {1e-3, 1e-160, 1e-200, 1e-310};

void BM_RowInTheSet(benchmark::State& state)
{
    const auto level = zel::ComputeLevel(state.range(0));
    if (!zel::ComputeLevelAvailable(level)) {
        state.SkipWithError("level not available here");
        return;
    }
    zel::SetComputeLevel(level);
    const double w = kScales[state.range(1)];
    std::vector<int32_t> out(kWidth);
    for (auto _ : state) {
        int32_t limit = kLimit;
        zel::ComputePlane plane{0.25 * w, 0.75 * w, 0.75 * w, 0.25 * w};
        int32_t row = 0;
        zel::ComputeContext c;
        zel::WireContext(c, plane);
        c.areaRight = c.frameRight = kWidth;
        c.areaBottom = c.frameBottom = 1;
        c.maxIterations = &limit;
        c.scale = 1;
        c.row = &row;
        zel::Rescale(c);
        c.areaBottom = 1;
        c.out = out.data();
        zel::ComputeRow(c);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["ns_per_step"] = benchmark::Counter(
        double(state.iterations()) * kLimit * kWidth,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel(zel::ComputeLevelName(level));
}

BENCHMARK(BM_RowInTheSet)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1, 2, 3}})
    ->ArgNames({"level", "scale"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
