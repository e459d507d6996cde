// The row kernel for any x86-64 processor (SSE2, two doubles per vector).
#include "engine/row_kernels.h"

#if defined(__x86_64__)
#include <emmintrin.h>

namespace zel {
namespace {

struct Lanes {
    using D = __m128d;
    static constexpr int kWidth = 2;
    // Watching for cycles pays only with registers to hold the saved z's of every group.
    static constexpr bool kWatchCycles = false;
    static D Set(double v) { return _mm_set1_pd(v); }
    static D Load(const double* p) { return _mm_load_pd(p); }
    static void Store(double* p, D v) { _mm_store_pd(p, v); }
    static D Add(D a, D b) { return _mm_add_pd(a, b); }
    static D Sub(D a, D b) { return _mm_sub_pd(a, b); }
    static D Mul(D a, D b) { return _mm_mul_pd(a, b); }
    // Lanes where a >= b (false for NaN), one bit per lane.
    static uint32_t AtLeast(D a, D b) { return uint32_t(_mm_movemask_pd(_mm_cmpge_pd(a, b))); }
    // Lanes where a == b (false for NaN).
    static uint32_t Equal(D a, D b) { return uint32_t(_mm_movemask_pd(_mm_cmpeq_pd(a, b))); }
};

#include "engine/vector_row_kernel.h"

}  // namespace

bool Sse2RowKernel(RowKernelArgs& args)
{
    return VectorRowKernel<3>(args);
}

}  // namespace zel
#endif
