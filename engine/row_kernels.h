#pragma once
// The iteration kernels behind ComputeRow, one per instruction set. Every kernel gives each
// pixel exactly the value of the plain scalar loop: the same operations in the same order, in
// double precision, without fused multiply-adds.
//
// The vector kernels live in files compiled for their own instruction set, so this header
// holds only declarations and functions with internal linkage: an inline function with
// external linkage could be merged with a copy compiled for a newer processor.

#include <atomic>
#include <cstdint>
#include <limits>

namespace zel {

struct RowKernelArgs {
    double left = 0.0;   // real coordinate of pixel 0
    double width = 0.0;  // the area's width in plane units
    double cy = 0.0;     // the row's imaginary coordinate
    int32_t count = 0;   // pixels in the row
    int32_t limit = 0;   // iteration limit, at least 1 for the vector kernels
    int32_t scale = 1;
    int32_t* out = nullptr;
    int32_t minCount = 0, maxCount = 0;  // lowered and raised by the kernel
    const std::atomic<int32_t>* stop = nullptr;
};

// Iterations between two looks at the stop request.
constexpr int32_t kStopCheckIterations = 4096;

// Each returns false when a stop request made it give the row up (out then holds a part of
// the row, and minCount and maxCount are not to be used).
bool ScalarRowKernel(RowKernelArgs& args);
bool Sse2RowKernel(RowKernelArgs& args);
bool Avx2RowKernel(RowKernelArgs& args);
bool Avx512RowKernel(RowKernelArgs& args);

// Out of line on purpose: the vector kernels call it rarely and must not inline atomics.
bool RowStopRequested(const std::atomic<int32_t>* stop);

// Real coordinate of pixel j: recomputed from the left edge so that rounding never accumulates.
static inline double PixelX(const RowKernelArgs& a, int32_t j)
{
    return j == 0 ? a.left : a.left + j * a.width / a.count;
}

// The value of a pixel that left the loop after n steps with |z|^2 = s, prev the |z|^2 before.
static inline int32_t PixelValue(RowKernelArgs& a, int32_t n, double s, double prev)
{
    if (n < a.minCount)
        a.minCount = n;
    if (n == a.limit)
        return a.limit * a.scale;
    if (n > a.maxCount)
        a.maxCount = n;
    double t = (s - 4.0) * a.scale / (s - prev);
    // prev < 4 <= s puts t in 0 .. scale. A square that overflowed gives inf / inf or a
    // product that overflowed: the term's limit, scale - 1, stands in for it.
    if (!(t >= 0.0 && t <= a.scale))
        t = a.scale - 1;
    return n * a.scale - static_cast<int32_t>(t);
}

}  // namespace zel
