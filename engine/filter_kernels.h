#pragma once
// The inner loops of the colour filters, written so that the compiler turns them into vector
// code. Each file that includes this header compiles them for its own instruction set, and the
// filters pick the set the processor has (as the row kernels do). Integer arithmetic only: every
// set gives the same results.
//
// Only declarations and functions with internal linkage here, for the reason row_kernels.h
// gives.

#include <cstdint>

namespace zel {

struct FilterKernels {
    // shift[i] = (c * strength) >> 2, where c counts the 20 neighbours at[k][i] holding
    // o[i] + 1 less those holding o[i] - 1 (the differences wrap).
    void (*shadeShifts)(const int32_t* const at[20], const int32_t* o, int32_t n, int32_t strength,
                        int32_t* shift);
    // Per channel c (0 blue, 1 green, 2 red) of pixels 0 .. n - 1 of the row `here` (with the
    // rows above and below, all readable from -1 to n): centre * own, plus the eight neighbours'
    // sum << smoothShift when smoothing; and the packed output bytes (acc >> 7 of each channel,
    // blue lowest).
    void (*smoothSums)(const uint32_t* above, const uint32_t* here, const uint32_t* below,
                       int32_t n, bool smooth, int32_t centre, int32_t smoothShift,
                       int32_t* const acc[3], uint32_t* packed);
    // out[i] = colours[o[i]] (shift null) or colours[o[i] * 41 + shift[i] held to -20 .. 20,
    // + 20] for o[i] in 0 .. limit; true when some o[i] lies outside, whose out[i] the caller
    // must then work out.
    bool (*lookUp)(const int32_t* o, const int32_t* shift, int32_t n, int32_t limit,
                   const uint32_t* colours, uint32_t* out);
};

const FilterKernels& Sse2FilterKernels();
const FilterKernels& Avx2FilterKernels();
const FilterKernels& Avx512FilterKernels();
// The kernels of the active compute level.
const FilterKernels& ActiveFilterKernels();

#ifdef ZEL_FILTER_KERNEL_BODIES

// Restricted pointers and a local copy of the neighbour rows tell the compiler that the
// results overlap none of the inputs, which it needs to vectorise.
static void ShadeShiftsBody(const int32_t* const at[20], const int32_t* __restrict o, int32_t n,
                            int32_t strength, int32_t* __restrict shift)
{
    const int32_t* __restrict p[20];
    for (int k = 0; k < 20; ++k)
        p[k] = at[k];
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t own = uint32_t(o[i]);
        int32_t c = 0;
#pragma GCC unroll 20
        for (int k = 0; k < 20; ++k) {
            const uint32_t d = uint32_t(p[k][i]) - own;
            c += int32_t(d == 1u) - int32_t(d == 0xFFFFFFFFu);
        }
        shift[i] = (c * strength) >> 2;
    }
}

static void SmoothSumsBody(const uint32_t* __restrict above, const uint32_t* __restrict here,
                           const uint32_t* __restrict below, int32_t n, bool smooth, int32_t centre,
                           int32_t s, int32_t* const acc[3], uint32_t* __restrict packed)
{
    int32_t* __restrict const a0 = acc[0];
    int32_t* __restrict const a1 = acc[1];
    int32_t* __restrict const a2 = acc[2];
    if (!smooth) {
        for (int32_t i = 0; i < n; ++i) {
            const uint32_t h = here[i];
            a0[i] = centre * int32_t((h >> 16) & 0xFF);
            a1[i] = centre * int32_t((h >> 8) & 0xFF);
            a2[i] = centre * int32_t(h & 0xFF);
        }
    } else {
        for (int32_t i = 0; i < n; ++i) {
            const uint32_t u0 = above[i - 1], u1 = above[i], u2 = above[i + 1];
            const uint32_t m0 = here[i - 1], m1 = here[i], m2 = here[i + 1];
            const uint32_t d0 = below[i - 1], d1 = below[i], d2 = below[i + 1];
            auto ring = [&](int shift) {
                return int32_t(((u0 >> shift) & 0xFF) + ((u1 >> shift) & 0xFF) +
                               ((u2 >> shift) & 0xFF) + ((m0 >> shift) & 0xFF) +
                               ((m2 >> shift) & 0xFF) + ((d0 >> shift) & 0xFF) +
                               ((d1 >> shift) & 0xFF) + ((d2 >> shift) & 0xFF));
            };
            a0[i] = centre * int32_t((m1 >> 16) & 0xFF) + (ring(16) << s);
            a1[i] = centre * int32_t((m1 >> 8) & 0xFF) + (ring(8) << s);
            a2[i] = centre * int32_t(m1 & 0xFF) + (ring(0) << s);
        }
    }
    for (int32_t i = 0; i < n; ++i)
        packed[i] = (uint32_t(a0[i] >> 7) & 0xFF) | ((uint32_t(a1[i] >> 7) & 0xFF) << 8) |
                    ((uint32_t(a2[i] >> 7) & 0xFF) << 16);
}

static bool LookUpBody(const int32_t* __restrict o, const int32_t* __restrict shift, int32_t n,
                       int32_t limit, const uint32_t* __restrict colours, uint32_t* __restrict out)
{
    int32_t outside = 0;
    if (shift == nullptr) {
        for (int32_t i = 0; i < n; ++i) {
            const int32_t v = o[i];
            const bool in = uint32_t(v) <= uint32_t(limit);
            outside |= in ? 0 : 1;
            out[i] = colours[in ? v : 0];
        }
    } else {
        for (int32_t i = 0; i < n; ++i) {
            const int32_t v = o[i];
            const bool in = uint32_t(v) <= uint32_t(limit);
            const int32_t s = shift[i] < -20 ? 0 : (shift[i] > 20 ? 40 : shift[i] + 20);
            outside |= in ? 0 : 1;
            out[i] = colours[in ? v * 41 + s : 0];
        }
    }
    return outside != 0;
}

#endif

}  // namespace zel
