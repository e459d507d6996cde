// Reads arbitrary bytes as a document (the last byte picks the read mode) and renders every
// picture it holds at a small size, on the screen's path and the export's, once with the plain
// scalar loop and once with the fastest iteration the processor has: the two must agree byte
// for byte, and nothing may crash or touch undefined behaviour on the way.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "document/zel_doc.h"
#include "engine/compute_level.h"
#include "engine/fractal_method.h"
#include "fuzz_support.h"
#include "engine/row_pipeline.h"
#include "model/app_pictures.h"
#include "model/global_flags.h"
#include "model/picture.h"

namespace {

using zel::fuzz::Check;
using zel::fuzz::FuzzMethods;

// Small enough for thousands of inputs a second; the pictures keep everything else.
constexpr int32_t kWidth = 7;
constexpr int32_t kHeight = 5;
constexpr int32_t kIterationCap = 200;
constexpr int32_t kPictureCap = 40;

std::vector<uint8_t> Render(const zel::Picture& picture, bool exportMode, zel::ComputeLevel level)
{
    zel::SetComputeLevel(level);
    std::vector<uint8_t> bytes;
    zel::PipelineHooks hooks;
    hooks.sink = [&](int32_t, const uint8_t* pixels, int32_t width) {
        bytes.insert(bytes.end(), pixels, pixels + size_t(width) * 3);
        return 0;
    };
    // One pipeline on this thread for every input: the pool's threads are the thread tests'
    // business, and starting them for each picture would cost most of the time here.
    static zel::RowPipeline pipeline(1);
    pipeline.DrawJob(zel::WholeFrameJob(picture, kWidth, kHeight, exportMode), hooks);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace zel;
    static const ComputeLevel best = AvailableComputeLevels().back();
    const uint8_t mode = size > 0 ? data[size - 1] : 0;
    uint32_t start = 0;
    if (mode & 1)
        start |= GF_MERGE;
    if (mode & 2)
        start |= GF_PALETTES_ONLY;
    std::atomic<uint32_t> flags{start};
    AppPictureTable app;
    CZelDoc doc(flags, app, FuzzMethods());
    doc.SetMessageSink([](const std::string&) {});
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size), std::ios::binary);
    doc.Read(in, "fuzz.zel");

    const int32_t count = std::min(doc.PictureCount(), kPictureCap);
    for (int32_t i = 0; i < count; ++i) {
        Picture picture;
        picture.CopyFrom(*doc.PictureAt(i));
        picture.options[OO_ITERAT] = std::min(picture.options[OO_ITERAT], kIterationCap);
        const bool exportMode = (i & 1) != 0;
        const std::vector<uint8_t> plain = Render(picture, exportMode, ComputeLevel::Scalar);
        Check(plain.size() == size_t(kWidth) * kHeight * 3);
        Check(Render(picture, exportMode, best) == plain);
    }
    return 0;
}
