// What a poster computed in bands costs, on one thread: the same picture whole and in bands of
// a few heights (the six margin rows each band computes again, and its set-up), a band's PNG
// compression on its rank, and rank 0's share of joining the pieces into the file.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <ostream>
#include <streambuf>
#include <vector>

#include "engine/row_pipeline.h"
#include "export/png_bands.h"
#include "model/app_pictures.h"
#include "model/picture.h"

namespace {

using namespace zel;

constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 768;

// The seahorse view of the other benchmarks: centre -0.745+0.113i, half-range 0.01, limit 2000.
Picture Seahorse()
{
    Picture p;
    p.Reset(&BuiltInTemplate(TemplateId::Default));
    const int32_t topSpan = p.options[OO_ITERAT] * p.options[OO_EXPAND] - p.options[OO_UPPER];
    p.xmin = -0.755;
    p.xmax = -0.735;
    p.ymax = 0.123;
    p.ymin = 0.103;
    p.options[OO_ITERAT] = 2000;
    p.options[OO_UPPER] = 2000 * p.options[OO_EXPAND] - topSpan;
    return p;
}

// Renders rows first .. first + count - 1 of the export (count 0: all) into `rows`.
void RenderRows(RowPipeline& pipeline, const Picture& p, int32_t first, int32_t count,
                std::vector<uint8_t>& rows)
{
    PipelineHooks hooks;
    rows.clear();
    hooks.sink = [&](int32_t, const uint8_t* pixels, int32_t width) {
        rows.insert(rows.end(), pixels, pixels + 3 * width);
        return 0;
    };
    PipelineJob job = WholeFrameJob(p, kWidth, kHeight, true);
    job.firstRow = first;
    job.rowCount = count;
    pipeline.DrawJob(job, hooks);
}

void BM_WholePicture(benchmark::State& state)
{
    const Picture p = Seahorse();
    RowPipeline pipeline(1);
    std::vector<uint8_t> rows;
    for (auto _ : state)
        RenderRows(pipeline, p, 0, 0, rows);
}
BENCHMARK(BM_WholePicture)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole picture again, band by band: the difference to BM_WholePicture is what bands of
// this height cost.
void BM_InBands(benchmark::State& state)
{
    const auto bandRows = int32_t(state.range(0));
    const Picture p = Seahorse();
    RowPipeline pipeline(1);
    std::vector<uint8_t> rows;
    for (auto _ : state) {
        for (int32_t first = 0; first < kHeight; first += bandRows)
            RenderRows(pipeline, p, first, bandRows, rows);
    }
}
BENCHMARK(BM_InBands)->Arg(8)->Arg(32)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CompressPngBand(benchmark::State& state)
{
    const auto bandRows = int32_t(state.range(0));
    RowPipeline pipeline(1);
    std::vector<uint8_t> rows;
    RenderRows(pipeline, Seahorse(), 0, bandRows, rows);
    for (auto _ : state)
        benchmark::DoNotOptimize(CompressPngBand(rows.data(), bandRows, kWidth, false));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(rows.size()));
}
BENCHMARK(BM_CompressPngBand)->Arg(32)->Arg(128)->Unit(benchmark::kMillisecond)->UseRealTime();

// Writes into nothing, counting.
class NullBuffer : public std::streambuf {
protected:
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
    int_type overflow(int_type ch) override { return traits_type::not_eof(ch); }
};

// Rank 0's serial part per band of a PNG: chunking the piece and its checksums.
void BM_JoinPngBand(benchmark::State& state)
{
    constexpr int32_t kBandRows = 128;
    RowPipeline pipeline(1);
    std::vector<uint8_t> rows;
    RenderRows(pipeline, Seahorse(), 0, kBandRows, rows);
    const PngBand band = CompressPngBand(rows.data(), kBandRows, kWidth, false);
    NullBuffer nothing;
    std::ostream out(&nothing);
    PngBandWriter writer(out, kWidth, kHeight);
    writer.WriteHeader();
    for (auto _ : state)
        writer.WriteBand(band);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(rows.size()));
    state.counters["deflated/raw"] = double(band.deflated.size()) / double(rows.size());
}
BENCHMARK(BM_JoinPngBand)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
