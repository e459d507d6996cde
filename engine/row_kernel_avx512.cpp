// The row kernel for processors with AVX-512 (eight doubles per vector). This file alone is
// compiled for AVX-512; ComputeRow calls it only where the processor has it.
#include "engine/row_kernels.h"

#if defined(__x86_64__) && defined(__AVX512F__)
#include <immintrin.h>

namespace zel {
namespace {

struct Lanes {
    using D = __m512d;
    static constexpr int kWidth = 8;
    // Enough registers to watch for cycles (see vector_row_kernel.h).
    static constexpr bool kWatchCycles = true;
    static D Set(double v) { return _mm512_set1_pd(v); }
    static D Load(const double* p) { return _mm512_load_pd(p); }
    static void Store(double* p, D v) { _mm512_store_pd(p, v); }
    static D Add(D a, D b) { return _mm512_add_pd(a, b); }
    static D Sub(D a, D b) { return _mm512_sub_pd(a, b); }
    static D Mul(D a, D b) { return _mm512_mul_pd(a, b); }
    // Lanes where a >= b (false for NaN), one bit per lane.
    static uint32_t AtLeast(D a, D b) { return uint32_t(_mm512_cmp_pd_mask(a, b, _CMP_GE_OQ)); }
    // Lanes where a == b (false for NaN).
    static uint32_t Equal(D a, D b) { return uint32_t(_mm512_cmp_pd_mask(a, b, _CMP_EQ_OQ)); }
};

#include "engine/vector_row_kernel.h"

}  // namespace

bool Avx512RowKernel(RowKernelArgs& args)
{
    return VectorRowKernel<3>(args);
}

}  // namespace zel
#endif
