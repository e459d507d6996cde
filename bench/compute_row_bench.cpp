// ComputeRow against the straightforward scalar loop, on the whole set at 1024 x 768: every
// instruction-set level the processor has, on one thread and on a pool of one thread per
// processor, at limits 128 and 1000. Prints iterations per second and the ratio to the loop.
// Wall-clock time throughout, so that the pool's threads count.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/compute_level.h"
#include "engine/fractal_method.h"
#include "engine/row_pool.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr double kXmin = -2.2, kXmax = 1.1, kYmax = 1.2, kYmin = -1.2;

// The loop as anyone would write it: one escape value per pixel, no context.
int64_t PlainLoop(int32_t limit, std::vector<int32_t>& out)
{
    int64_t iterations = 0;
    const double width = kXmax - kXmin, height = kYmin - kYmax;
    for (int r = 0; r < kHeight; ++r) {
        const double cy = kYmax + r * height / kHeight;
        int32_t* row = out.data() + size_t(r) * kWidth;
        for (int j = 0; j < kWidth; ++j) {
            const double cx = kXmin + j * width / kWidth;
            double x = 0, y = 0, xx = 0, yy = 0, prev = 0;
            int32_t n = 0;
            while (n < limit) {
                prev = xx + yy;
                ++n;
                xx = x * x;
                yy = y * y;
                y = 2 * x * y + cy;
                x = xx - yy + cx;
                if (xx + yy >= 4.0)
                    break;
            }
            iterations += n;
            row[j] = n == limit ? limit : n - int32_t((xx + yy - 4.0) / (xx + yy - prev));
        }
    }
    return iterations;
}

void WithComputeRow(int32_t limit, std::vector<int32_t>& out, int threads)
{
    zel::ComputePlane plane{kXmin, kXmax, kYmax, kYmin};
    int32_t row = 0;
    zel::ComputeContext c;
    zel::WireContext(c, plane);
    c.areaRight = c.frameRight = kWidth;
    c.areaBottom = c.frameBottom = kHeight;
    c.maxIterations = &limit;
    c.scale = 1;
    c.row = &row;
    zel::Rescale(c);
    c.areaBottom = kHeight;
    if (threads == 1) {
        for (row = 0; row < kHeight; ++row) {
            c.out = out.data() + size_t(row) * kWidth;
            zel::ComputeRow(c);
        }
        return;
    }
    static zel::RowPool pool(threads);
    pool.Begin(c);
    for (row = 0; row < kHeight; ++row) {
        c.out = out.data() + size_t(row) * kWidth;
        pool.ComputeNext(c);
    }
    pool.End();
}

void BM_PlainLoop(benchmark::State& state)
{
    const auto limit = int32_t(state.range(0));
    std::vector<int32_t> out(size_t(kWidth) * kHeight);
    int64_t iterations = 0;
    for (auto _ : state) {
        iterations = PlainLoop(limit, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["iter/s"] =
        benchmark::Counter(double(iterations), benchmark::Counter::kIsIterationInvariantRate);
}

// Arguments: limit, level (0 scalar .. 3 avx512), threads (0: one per processor).
void BM_ComputeRow(benchmark::State& state)
{
    const auto limit = int32_t(state.range(0));
    const auto level = zel::ComputeLevel(state.range(1));
    const int threads = state.range(2) == 0 ? zel::DefaultRowThreads() : int(state.range(2));
    if (!zel::ComputeLevelAvailable(level)) {
        state.SkipWithError("level not available here");
        return;
    }
    zel::SetComputeLevel(level);
    std::vector<int32_t> out(size_t(kWidth) * kHeight);
    std::vector<int32_t> scratch(out.size());
    const int64_t iterations = PlainLoop(limit, scratch); // the same picture, counted once
    for (auto _ : state) {
        WithComputeRow(limit, out, threads);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["iter/s"] =
        benchmark::Counter(double(iterations), benchmark::Counter::kIsIterationInvariantRate);
    state.SetLabel(std::string(zel::ComputeLevelName(level)) + " x" + std::to_string(threads));
}

BENCHMARK(BM_PlainLoop)->Arg(128)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ComputeRow)
    ->ArgsProduct({{128, 1000}, {0, 1, 2, 3}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Keeps each run's rate so that the ratio can be printed at the end.
class RateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto it = run.counters.find("iter/s");
            if (it != run.counters.end() && run.run_type == Run::RT_Iteration)
                rates[run.benchmark_name()] = it->second.value;
        }
    }
    std::map<std::string, double> rates;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* limit : {"128", "1000"}) {
        const double plain = reporter.rates[std::string("BM_PlainLoop/") + limit + "/real_time"];
        for (int level = 0; level < 4; ++level) {
            for (const char* threads : {"1", "0"}) {
                const std::string name = std::string("BM_ComputeRow/") + limit + "/" +
                                         std::to_string(level) + "/" + threads + "/real_time";
                const double rate = reporter.rates[name];
                if (plain > 0 && rate > 0)
                    std::printf("limit %4s, %-6s on %s: %.3g iter/s, %.2fx the plain loop\n", limit,
                                zel::ComputeLevelName(zel::ComputeLevel(level)),
                                threads[0] == '1' ? "one thread " : "all threads", rate,
                                rate / plain);
            }
        }
    }
    benchmark::Shutdown();
    return 0;
}
