// The colour filters' inner loops compiled for the build's own instruction set (SSE2 on x86-64).
#define ZEL_FILTER_KERNEL_BODIES
#include "engine/filter_kernels.h"

namespace zel {

const FilterKernels& Sse2FilterKernels()
{
    static const FilterKernels kernels{&ShadeShiftsBody, &SmoothSumsBody, &LookUpBody};
    return kernels;
}

}  // namespace zel
