#pragma once
// The program-wide word of warning bits, shown after "Internal errors:" by the Info report.
// The render worker sets bits while the window thread reads them, so the word is atomic.

#include <atomic>
#include <cstdint>

namespace zel {

constexpr uint32_t IE_OVER_MAX = 1;       // a value above the maximum was coloured
constexpr uint32_t IE_REBALANCE = 2;      // palette rebalancing missed its target
constexpr uint32_t IE_NO_JOB_TABLE = 4;   // a render was asked for without a job table
constexpr uint32_t IE_ZERO_WEIGHT = 8;    // a colour ramp of length 0 was met

// Bits only accumulate for the whole run; nothing clears them.
inline std::atomic<uint32_t> internalErrors{0};

inline void SetInternalError(uint32_t bit)
{
    internalErrors.fetch_or(bit, std::memory_order_relaxed);
}

}  // namespace zel
