#pragma once
// Below-normal priority for the calling thread, so that the window stays responsive while the
// render worker computes.

namespace zel {

void LowerCurrentThreadPriority();

}  // namespace zel
