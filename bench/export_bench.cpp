// Whole exports of the Default picture, and the row pipeline's own cost per pixel when the
// values come from a cache (colouring, filters and output, without iterating).

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "cached_values.h"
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

using zel::bench::DefaultPicture;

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
    const zel::Picture picture = DefaultPicture(state.range(0) == 0);
    const zel::PipelineJob job = zel::WholeFrameJob(picture, kWidth, kHeight, true);
    zel::RowPipeline pipeline;
    const zel::bench::CachedValues cache(pipeline, job);
    uint32_t checksum = 0;
    const zel::PipelineHooks cached = cache.Replay(checksum);
    for (auto _ : state) {
        pipeline.DrawJob(job, cached);
        benchmark::DoNotOptimize(checksum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHeight);
    zel::bench::CountNsPerPixel(state, int64_t(kWidth) * kHeight);
    state.counters["row_buffers_kB"] = double(pipeline.BufferBytes()) / 1024.0;
}
BENCHMARK(BM_PipelineOnCachedValues)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
