#pragma once
// The program-wide warning bits shown after "Internal errors:" by the info report.

#include <atomic>
#include <cstdint>

namespace zel { inline std::atomic<uint32_t> internalErrors{0}; constexpr uint32_t IE_VALUE_OVER_MAX = 1, IE_REBALANCE_MISSED = 2, IE_NO_JOB_TABLE = 4, IE_WEIGHT_ZERO = 8; }
