// The colour filters' inner loops compiled for AVX2; used only where the processor has it.
#define ZEL_FILTER_KERNEL_BODIES
#include "engine/filter_kernels.h"

namespace zel {

const FilterKernels& Avx2FilterKernels()
{
    static const FilterKernels kernels{&ShadeShiftsBody, &SmoothSumsBody, &LookUpBody};
    return kernels;
}

}  // namespace zel
