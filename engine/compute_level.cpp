#include "engine/compute_level.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "engine/row_kernels.h"

namespace zel {

namespace {

constexpr const char* kLevelNames[] = {"scalar", "sse2", "avx2", "avx512"};
constexpr const char* kLevelVariable = "ZEL_COMPUTE_LEVEL";

using KernelFn = bool (*)(RowKernelArgs&);

KernelFn KernelOf(ComputeLevel level)
{
    switch (level) {
#if defined(ZEL_ROW_KERNELS_X86)
    case ComputeLevel::Avx512:
        return &Avx512RowKernel;
    case ComputeLevel::Avx2:
        return &Avx2RowKernel;
    case ComputeLevel::Sse2:
        return &Sse2RowKernel;
#endif
    default:
        return &ScalarRowKernel;
    }
}

bool ProcessorHas(ComputeLevel level)
{
#if defined(ZEL_ROW_KERNELS_X86)
    switch (level) {
    case ComputeLevel::Avx512:
        return __builtin_cpu_supports("avx512f");
    case ComputeLevel::Avx2:
        return __builtin_cpu_supports("avx2");
    case ComputeLevel::Sse2:
        return true;
    case ComputeLevel::Scalar:
        return true;
    }
    return false;
#else
    return level == ComputeLevel::Scalar;
#endif
}

ComputeLevel HighestAvailable(ComputeLevel wanted)
{
    int level = int(wanted);
    while (level > 0 && !ProcessorHas(ComputeLevel(level)))
        --level;
    return ComputeLevel(level);
}

ComputeLevel InitialLevel()
{
    ComputeLevel wanted = ComputeLevel::Avx512;
    if (const char* text = std::getenv(kLevelVariable)) {
        for (int i = 0; i < 4; ++i) {
            if (std::strcmp(text, kLevelNames[i]) == 0)
                wanted = ComputeLevel(i);
        }
    }
    return HighestAvailable(wanted);
}

struct ActiveKernel {
    std::atomic<int> level{-1};
    std::atomic<KernelFn> kernel{nullptr};
};

ActiveKernel& Active()
{
    static ActiveKernel active;
    return active;
}

void Install(ComputeLevel level)
{
    Active().kernel.store(KernelOf(level), std::memory_order_relaxed);
    Active().level.store(int(level), std::memory_order_relaxed);
}

}  // namespace

const char* ComputeLevelName(ComputeLevel level)
{
    return kLevelNames[int(level) & 3];
}

bool ComputeLevelAvailable(ComputeLevel level)
{
    return ProcessorHas(level);
}

std::vector<ComputeLevel> AvailableComputeLevels()
{
    std::vector<ComputeLevel> levels;
    for (int i = 0; i < 4; ++i) {
        if (ProcessorHas(ComputeLevel(i)))
            levels.push_back(ComputeLevel(i));
    }
    return levels;
}

ComputeLevel ActiveComputeLevel()
{
    int level = Active().level.load(std::memory_order_relaxed);
    if (level < 0) {
        Install(InitialLevel());
        level = Active().level.load(std::memory_order_relaxed);
    }
    return ComputeLevel(level);
}

ComputeLevel SetComputeLevel(ComputeLevel level)
{
    Install(HighestAvailable(level));
    return ActiveComputeLevel();
}

bool RunRowKernel(RowKernelArgs& args)
{
    KernelFn kernel = Active().kernel.load(std::memory_order_relaxed);
    if (kernel == nullptr) {
        ActiveComputeLevel();
        kernel = Active().kernel.load(std::memory_order_relaxed);
    }
    // The vector kernels start every pixel with one step; a limit below 1 takes no step at all.
    if (args.limit < 1)
        kernel = &ScalarRowKernel;
    return kernel(args);
}

bool RowStopRequested(const std::atomic<int32_t>* stop)
{
    return stop != nullptr && stop->load(std::memory_order_relaxed) != 0;
}

bool ScalarRowKernel(RowKernelArgs& a)
{
    const int32_t limit = a.limit;
    int32_t budget = kStopCheckIterations;
    for (int32_t col = 0; col < a.count; ++col) {
        const double cx = PixelX(a, col);
        const double cy = a.cy;
        double x = 0.0, y = 0.0, xx = 0.0, yy = 0.0, prev = 0.0;
        int32_t n = 0;
        for (;;) {
            // The plain loop, in stretches of at most `budget` steps between stop checks.
            const int32_t stretchEnd = limit - n > budget ? n + budget : limit;
            const int32_t first = n;
            bool escaped = false;
            while (n < stretchEnd) {
                prev = xx + yy;
                ++n;
                xx = x * x;
                yy = y * y;
                y = 2.0 * x * y + cy;
                x = xx - yy + cx;
                if (xx + yy >= 4.0) {
                    escaped = true;
                    break;
                }
            }
            budget -= n - first;
            if (escaped || n >= limit)
                break;
            budget = kStopCheckIterations;
            if (RowStopRequested(a.stop))
                return false;
        }
        a.out[col] = PixelValue(a, n, xx + yy, prev);
    }
    return true;
}

}  // namespace zel
