// Whole exports of the Default picture, and the row pipeline's own cost per pixel when the
// values come from a cache (colouring, filters and output, without iterating).

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/row_pipeline.h"
#include "export/bitmap_writer.h"
#include "export/export_cli.h"
#include "export/png_writer.h"
#include "model/app_pictures.h"
#include "model/picture.h"

namespace {

long PeakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

zel::Picture DefaultPicture()
{
    zel::Picture p;
    p.Reset(&zel::BuiltInTemplate(zel::TemplateId::Default));
    return p;
}

void BM_ExportDefault(benchmark::State& state)
{
    const auto width = int32_t(state.range(0));
    const auto height = int32_t(state.range(1));
    const zel::Picture picture = DefaultPicture();
    const auto path = std::filesystem::temp_directory_path() / "zel_export_bench.bmp";
    const long before = PeakRssKb();
    for (auto _ : state) {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        const zel::ExportResult result = zel::RenderBitmap(picture, width, height, file);
        file.close();
        if (result.status != zel::ExportStatus::Done)
            state.SkipWithError("export failed");
    }
    std::filesystem::remove(path);
    state.SetItemsProcessed(state.iterations() * int64_t(width) * height);
    state.counters["peak_rss_MB"] = double(PeakRssKb()) / 1024.0;
    state.counters["rss_growth_kB"] = double(PeakRssKb() - before);
    state.counters["file_MB"] = double(zel::BitmapFileSize(width, height)) / 1e6;
}
BENCHMARK(BM_ExportDefault)
    ->Args({1024, 768})
    ->Args({4000, 3000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same exports as PNG files: the rows wait in a scratch file, so memory stays that of one
// row whatever the height (compare rss_growth_kB of a short and a tall picture).
void BM_ExportDefaultPng(benchmark::State& state)
{
    const auto width = int32_t(state.range(0));
    const auto height = int32_t(state.range(1));
    const zel::Picture picture = DefaultPicture();
    const auto path = std::filesystem::temp_directory_path() / "zel_export_bench.png";
    const long before = PeakRssKb();
    for (auto _ : state) {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        zel::PngWriter writer(file, width, height, path.string());
        const zel::ExportResult result = zel::RenderImage(picture, width, height, writer);
        file.close();
        if (result.status != zel::ExportStatus::Done)
            state.SkipWithError("export failed");
    }
    state.counters["file_MB"] = double(std::filesystem::file_size(path)) / 1e6;
    std::filesystem::remove(path);
    state.SetItemsProcessed(state.iterations() * int64_t(width) * height);
    state.counters["peak_rss_MB"] = double(PeakRssKb()) / 1024.0;
    state.counters["rss_growth_kB"] = double(PeakRssKb() - before);
}
BENCHMARK(BM_ExportDefaultPng)
    ->Args({1024, 768})
    ->Args({1024, 6144})
    ->Args({4000, 3000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Colouring and filtering alone: every value row is copied from a cache filled once, as the
// fast-edit path does. Argument 0: Default's filters (smoothing, shading, border); 1: none.
void BM_PipelineOnCachedValues(benchmark::State& state)
{
    constexpr int32_t kWidth = 1024, kHeight = 768;
    zel::Picture picture = DefaultPicture();
    if (state.range(0) == 1)
        picture.flags &= ~(zel::FL_FILTAA | zel::FL_FILT3X3 | zel::FL_FILT5X5 | zel::FL_DO_BORD);
    const zel::PipelineJob job = zel::WholeFrameJob(picture, kWidth, kHeight, true);

    std::vector<std::vector<int32_t>> cache;
    zel::PipelineHooks fill;
    fill.fetchValues = [&](zel::ComputeContext& c, int32_t v, int32_t* values) {
        zel::RowPipeline::ComputeValues(c, v, values);
        cache.emplace_back(values, values + (c.areaRight - c.areaLeft));
        return true;
    };
    zel::RowPipeline pipeline;
    pipeline.DrawJob(job, fill);

    zel::PipelineHooks cached;
    cached.fetchValues = [&](zel::ComputeContext& c, int32_t v, int32_t* values) {
        c.compute = 0;
        zel::ComputeRow(c);
        std::memcpy(values, cache[v].data(), cache[v].size() * sizeof(int32_t));
        return true;
    };
    uint32_t checksum = 0;
    cached.sink = [&](int32_t, const uint8_t* pixels, int32_t) {
        checksum += pixels[0];
        return 0;
    };
    for (auto _ : state) {
        pipeline.DrawJob(job, cached);
        benchmark::DoNotOptimize(checksum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHeight);
    state.counters["ns_per_pixel"] = benchmark::Counter(
        double(state.iterations()) * kWidth * kHeight,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["row_buffers_kB"] = double(pipeline.BufferBytes()) / 1024.0;
}
BENCHMARK(BM_PipelineOnCachedValues)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
