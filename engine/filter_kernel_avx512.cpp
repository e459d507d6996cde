// The colour filters' inner loops compiled for AVX512; used only where the processor has it.
#define ZEL_FILTER_KERNEL_BODIES
#include "engine/filter_kernels.h"

namespace zel {

const FilterKernels& Avx512FilterKernels()
{
    static const FilterKernels kernels{&ShadeShiftsBody, &SmoothSumsBody, &LookUpBody};
    return kernels;
}

}  // namespace zel
