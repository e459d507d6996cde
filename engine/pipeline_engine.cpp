#include "engine/pipeline_engine.h"

namespace zel {

namespace {

class PipelineEngine : public RowEngine {
public:
    JobResult DrawJob(const PipelineJob& job, const PipelineHooks& hooks) override
    {
        return pipeline_.DrawJob(job, hooks);
    }
    void ComputeValueRow(ComputeContext& context, bool compute) override
    {
        if (compute) {
            pipeline_.ComputeValueRow(context);
            return;
        }
        context.compute = 0;
        ComputeRow(context);
        context.compute = 1;
    }

private:
    RowPipeline pipeline_;
};

}  // namespace

std::unique_ptr<RowEngine> MakePipelineEngine()
{
    return std::make_unique<PipelineEngine>();
}

}  // namespace zel
