// The row kernel for processors with AVX2 (four doubles per vector). This file alone is
// compiled for AVX2 (without fused multiply-add); ComputeRow calls it only where the processor
// has it.
#include "engine/row_kernels.h"

#if defined(__x86_64__) && defined(__AVX2__)
#include <immintrin.h>

namespace zel {
namespace {

struct Lanes {
    using D = __m256d;
    static constexpr int kWidth = 4;
    // Watching for cycles pays only with registers to hold the saved z's of every group.
    static constexpr bool kWatchCycles = false;
    static D Set(double v) { return _mm256_set1_pd(v); }
    static D Load(const double* p) { return _mm256_load_pd(p); }
    static void Store(double* p, D v) { _mm256_store_pd(p, v); }
    static D Add(D a, D b) { return _mm256_add_pd(a, b); }
    static D Sub(D a, D b) { return _mm256_sub_pd(a, b); }
    static D Mul(D a, D b) { return _mm256_mul_pd(a, b); }
    // Lanes where a >= b (false for NaN), one bit per lane.
    static uint32_t AtLeast(D a, D b)
    {
        return uint32_t(_mm256_movemask_pd(_mm256_cmp_pd(a, b, _CMP_GE_OQ)));
    }
    // Lanes where a == b (false for NaN).
    static uint32_t Equal(D a, D b)
    {
        return uint32_t(_mm256_movemask_pd(_mm256_cmp_pd(a, b, _CMP_EQ_OQ)));
    }
};

#include "engine/vector_row_kernel.h"

}  // namespace

bool Avx2RowKernel(RowKernelArgs& args)
{
    return VectorRowKernel<3>(args);
}

}  // namespace zel
#endif
