#pragma once
// The real row pipeline behind the worker, counting the jobs it draws and the value rows it is
// asked to compute (rows taken from the fast-edit cache are not computed).

#include <atomic>
#include <memory>

#include "engine/pipeline_engine.h"

namespace zel {

class CountingEngine : public RowEngine {
public:
    JobResult DrawJob(const PipelineJob& job, const PipelineHooks& hooks) override
    {
        ++jobs;
        return inner->DrawJob(job, hooks);
    }
    void ComputeValueRow(ComputeContext& context, bool compute) override
    {
        computed += compute ? 1 : 0;
        inner->ComputeValueRow(context, compute);
    }

    std::unique_ptr<RowEngine> inner = MakePipelineEngine();
    std::atomic<int> jobs{0};
    std::atomic<int> computed{0};
};

}  // namespace zel
