#pragma once
// The render worker's row engine over the real row pipeline.

#include <memory>

#include "engine/render_worker.h"

namespace zel {

std::unique_ptr<RowEngine> MakePipelineEngine();

}  // namespace zel
