#pragma once
// Which instruction set ComputeRow iterates with. The best one the processor offers is chosen
// at the first row; the environment variable ZEL_COMPUTE_LEVEL (scalar, sse2, avx2, avx512)
// or SetComputeLevel chooses a lower one, for tests and benchmarks. Every level gives the same
// values bit for bit.

#include <vector>

namespace zel {

struct RowKernelArgs;

enum class ComputeLevel { Scalar = 0, Sse2 = 1, Avx2 = 2, Avx512 = 3 };

const char* ComputeLevelName(ComputeLevel level);
// Whether this build and this processor can run the level.
bool ComputeLevelAvailable(ComputeLevel level);
// Every level available here, lowest first.
std::vector<ComputeLevel> AvailableComputeLevels();
// The level in use.
ComputeLevel ActiveComputeLevel();
// Chooses a level (the highest available one not above it); returns the level now in use.
ComputeLevel SetComputeLevel(ComputeLevel level);

// Runs the active level's kernel; false when a stop request gave the row up.
bool RunRowKernel(RowKernelArgs& args);

}  // namespace zel
