// Whether an exact periodicity check would pay: the plain scalar loop against the same loop
// with Brent's cycle check (the orbit returning bit for bit to a saved point can never escape,
// so the pixel takes the limit at once), always on, and adaptive (on for a pixel only when the
// pixel before it in the row reached the limit). Every variant is checked to give the plain
// loop's escape counts. The four standard views at 1024 x 768; CPU time on one thread.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

struct View {
    double xmin, xmax, ymax, ymin;
    int32_t limit;
};

constexpr View kViews[] = {
    {-2.2, 1.1, 1.2, -1.2, 128},
    {-2.2, 1.1, 1.2, -1.2, 1000},
    {-1.84, -1.68, 0.08, -0.08, 1000},
    {-0.755, -0.735, 0.123, 0.103, 2000},
};

// The escape count of one point; with `check`, Brent's check (save z at n = 1, 2, 4, 8 ...,
// compare every step).
template <bool Check>
int32_t Escape(double cx, double cy, int32_t limit)
{
    double x = 0, y = 0, xx = 0, yy = 0;
    double savedX = 0, savedY = 0;
    int32_t n = 0, saveAt = 1;
    while (n < limit) {
        ++n;
        xx = x * x;
        yy = y * y;
        y = 2 * x * y + cy;
        x = xx - yy + cx;
        if (xx + yy >= 4.0)
            break;
        if constexpr (Check) {
            if (x == savedX && y == savedY)
                return limit;
            if (n == saveAt) {
                savedX = x;
                savedY = y;
                saveAt *= 2;
            }
        }
    }
    return n;
}

// mode 0: plain; 1: check always; 2: check after a pixel that reached the limit.
void Render(const View& v, int mode, std::vector<int32_t>& out)
{
    const double width = v.xmax - v.xmin, height = v.ymin - v.ymax;
    for (int r = 0; r < kHeight; ++r) {
        const double cy = v.ymax + r * height / kHeight;
        bool inside = false;
        for (int j = 0; j < kWidth; ++j) {
            const double cx = v.xmin + j * width / kWidth;
            const bool check = mode == 1 || (mode == 2 && inside);
            const int32_t n = check ? Escape<true>(cx, cy, v.limit) : Escape<false>(cx, cy, v.limit);
            inside = n == v.limit;
            out[size_t(r) * kWidth + size_t(j)] = n;
        }
    }
}

void BM_Periodicity(benchmark::State& state)
{
    const View& view = kViews[state.range(0)];
    const int mode = int(state.range(1));
    std::vector<int32_t> want(size_t(kWidth) * kHeight), got(want.size());
    Render(view, 0, want);
    for (auto _ : state) {
        Render(view, mode, got);
        benchmark::DoNotOptimize(got.data());
    }
    if (got != want)
        state.SkipWithError("the check changed an escape count");
    int64_t inside = 0;
    for (int32_t n : want)
        inside += n == view.limit;
    state.counters["inside_percent"] = 100.0 * double(inside) / double(want.size());
}
// Views: 0 whole set at 128, 1 whole set at 1000, 2 needle, 3 seahorse. Modes as above.
BENCHMARK(BM_Periodicity)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
