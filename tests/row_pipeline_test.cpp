#include "engine/row_pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "model/deep_window.h"
#include "model/picture.h"
#include "test_pictures.h"

namespace zel {
namespace {

constexpr uint32_t kUpper = kTestUpper;

// Limit 64, red and blue, over the default window.
Picture PlainPicture()
{
    return RedBluePicture(64);
}

uint32_t PixelColour(const std::vector<uint8_t>& row, int x)
{
    return uint32_t(row[3 * x]) << 16 | uint32_t(row[3 * x + 1]) << 8 | row[3 * x + 2];
}

TEST(RowPipelineTest, AreaIsComputedWithThreePixelMargins)
{
    const Picture p = PlainPicture();
    std::vector<int32_t> fetchedRows, fetchedWidths, outputRows, outputWidths;
    PipelineHooks hooks;
    hooks.fetchValues = [&](ComputeContext& c, int32_t v, int32_t* values) {
        fetchedRows.push_back(v);
        fetchedWidths.push_back(c.areaRight - c.areaLeft);
        EXPECT_EQ(*c.row, v);
        EXPECT_EQ(c.out, values);
        return RowPipeline::ComputeValues(c, v, values);
    };
    hooks.sink = [&](int32_t y, const uint8_t*, int32_t width) {
        outputRows.push_back(y);
        outputWidths.push_back(width);
        return 0;
    };
    RowPipeline pipeline;
    const JobResult result = pipeline.DrawJob(WholeFrameJob(p, 300, 200, false), hooks);

    EXPECT_EQ(result.stopCode, 0);
    EXPECT_EQ(result.valueRows, 206);
    EXPECT_EQ(result.outputRows, 200);
    ASSERT_EQ(fetchedRows.size(), 206u);
    ASSERT_EQ(outputRows.size(), 200u);
    for (int32_t v = 0; v < 206; ++v) {
        EXPECT_EQ(fetchedRows[v], v);
        EXPECT_EQ(fetchedWidths[v], 306);
    }
    for (int32_t y = 0; y < 200; ++y) {
        EXPECT_EQ(outputRows[y], y);
        EXPECT_EQ(outputWidths[y], 300);
    }
    EXPECT_EQ(result.minCount, 2);  // the corners escape at the second step
    EXPECT_LT(result.maxCount, 64);
}

TEST(RowPipelineTest, PartOfTheFrameIsComputedWithItsOwnMargins)
{
    const Picture p = PlainPicture();
    PipelineJob job = WholeFrameJob(p, 300, 200, false);
    job.area = PixelRect{100, 50, 200, 150};
    int32_t fetches = 0, outputs = 0;
    PipelineHooks hooks;
    hooks.fetchValues = [&](ComputeContext& c, int32_t v, int32_t* values) {
        EXPECT_EQ(c.areaLeft, 97);
        EXPECT_EQ(c.areaRight, 203);
        EXPECT_EQ(c.areaTop, 47);
        // Frame row 50 of a window from 1.2 down to -1.2 over 200 rows lies at 0.6.
        if (v == 3) {
            EXPECT_NEAR(*c.rowY, 0.6, 1e-12);
        }
        ++fetches;
        return RowPipeline::ComputeValues(c, v, values);
    };
    hooks.sink = [&](int32_t, const uint8_t*, int32_t width) {
        EXPECT_EQ(width, 100);
        ++outputs;
        return 0;
    };
    RowPipeline pipeline;
    pipeline.DrawJob(job, hooks);
    EXPECT_EQ(fetches, 106);
    EXPECT_EQ(outputs, 100);
}

// The imaginary coordinate of every picture row, as the fetch hook sees it.
std::vector<double> RowCoordinates(const Picture& p, bool exportMode)
{
    std::vector<double> rows;
    PipelineHooks hooks;
    hooks.fetchValues = [&](ComputeContext& c, int32_t v, int32_t* values) {
        if (v >= 3 && v < 3 + 40)
            rows.push_back(*c.rowY);
        return RowPipeline::ComputeValues(c, v, values);
    };
    RowPipeline pipeline;
    pipeline.DrawJob(WholeFrameJob(p, 30, 40, exportMode), hooks);
    return rows;
}

TEST(RowPipelineTest, OutputPixelComesFromTheValueThreeRowsAndColumnsIn)
{
    // Flat colours by value modulo 4; value row v, column i (from the left margin) holds v + i,
    // so picture pixel (x, y) must show the colour of x + y + 6.
    Picture p = PlainPicture();
    p.flags = FL_NOI_PAL;
    p.options[OO_ITERAT] = 1000;
    p.options[OO_PALETT] = 4;
    p.options[OO_COLORS] = 4;
    const uint32_t colours[4] = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF};
    for (int i = 0; i < 4; ++i)
        p.middle[i] = {colours[i], 1};
    PipelineHooks hooks;
    hooks.fetchValues = [](ComputeContext& c, int32_t v, int32_t* values) {
        for (int32_t i = 0; i < c.areaRight - c.areaLeft; ++i)
            values[i] = v + i;
        c.compute = 0;
        ComputeRow(c);
        return true;
    };
    int32_t mismatches = 0;
    hooks.sink = [&](int32_t y, const uint8_t* pixels, int32_t width) {
        const std::vector<uint8_t> row(pixels, pixels + 3 * width);
        for (int32_t x = 0; x < width; ++x)
            mismatches += PixelColour(row, x) != colours[(x + y + 6) % 4];
        return 0;
    };
    RowPipeline pipeline;
    EXPECT_EQ(pipeline.DrawJob(WholeFrameJob(p, 13, 11, false), hooks).outputRows, 11);
    EXPECT_EQ(mismatches, 0);
}

TEST(RowPipelineTest, ExportRowsRunUpwardsFromTheLowestRow)
{
    const Picture p = PlainPicture();
    const std::vector<double> up = RowCoordinates(p, true);
    const std::vector<double> down = RowCoordinates(p, false);
    ASSERT_EQ(up.size(), 40u);
    ASSERT_EQ(down.size(), 40u);
    EXPECT_NEAR(up.front(), -1.2, 1e-12);
    EXPECT_NEAR(up[20], 0.0, 1e-12);
    EXPECT_NEAR(down.front(), 1.2, 1e-12);
    for (int i = 1; i < 40; ++i) {
        EXPECT_GT(up[i], up[i - 1]);
        EXPECT_LT(down[i], down[i - 1]);
    }
}

// Values all 0 lifted by a sunken bowl centred on the frame's top-left corner: a 10 x 10 frame
// on a square window gives R2 = 200 and k = 1 for M = 200 and Z 100 %, so the value at a
// pixel is its squared distance in pixels from the centre. With OO_EXPAND 0 the red byte
// of each output pixel is that value.
std::vector<std::vector<int32_t>> BaseBowlRows(bool exportMode)
{
    Picture p = PlainPicture();
    p.options[OO_EXPAND] = 0;
    p.options[OO_ITERAT] = 200;
    p.xmin = -1.0;
    p.xmax = 1.0;
    p.ymin = -1.0;
    p.ymax = 1.0;
    p.flags |= FL_FILTBS;
    p.intParams[IP_BASE_X] = 0;
    p.intParams[IP_BASE_Y] = 0;
    p.intParams[IP_BASE_Z] = 100;
    std::vector<std::vector<int32_t>> rows;
    PipelineHooks hooks;
    hooks.fetchValues = [](ComputeContext& c, int32_t, int32_t* values) {
        c.compute = 0;
        ComputeRow(c);
        std::fill(values, values + (c.areaRight - c.areaLeft), 0);
        return true;
    };
    hooks.sink = [&](int32_t, const uint8_t* pixels, int32_t width) {
        std::vector<int32_t> reds;
        for (int x = 0; x < width; ++x)
            reds.push_back(pixels[3 * x + 2]);
        rows.push_back(reds);
        return 0;
    };
    RowPipeline pipeline;
    pipeline.DrawJob(WholeFrameJob(p, 10, 10, exportMode), hooks);
    return rows;
}

TEST(RowPipelineTest, ExportKeepsTheBaseCentreWhereTheScreenHasIt)
{
    // Screen row p sits at the plane row of export row 10 - p: both see x^2 + p^2.
    struct Case {
        bool exportMode;
        int row;  // in the order produced
        int x;
        int32_t value;
    };
    const Case cases[] = {
        {false, 0, 0, 0},   {false, 0, 3, 9},    {false, 9, 0, 81},  {false, 9, 9, 162},
        {true, 0, 0, 100},  {true, 0, 9, 181},   {true, 9, 0, 1},    {true, 9, 2, 5},
        {true, 5, 4, 41},
    };
    const auto screen = BaseBowlRows(false);
    const auto exported = BaseBowlRows(true);
    ASSERT_EQ(screen.size(), 10u);
    ASSERT_EQ(exported.size(), 10u);
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << (k.exportMode ? "export" : "screen") << " row " << k.row
                                        << " x " << k.x);
        EXPECT_EQ((k.exportMode ? exported : screen)[size_t(k.row)][size_t(k.x)], k.value);
    }
}

TEST(RowPipelineTest, FirstExportRowIsTheBottomOfThePicture)
{
    // Only the bottom of this window touches the set (around 0 + 0i).
    Picture p = PlainPicture();
    p.xmin = -0.1;
    p.xmax = 0.1;
    p.ymin = -0.1;
    p.ymax = 3.9;
    for (bool exportMode : {true, false}) {
        std::vector<std::vector<uint8_t>> rows;
        PipelineHooks hooks;
        hooks.sink = [&](int32_t, const uint8_t* pixels, int32_t width) {
            rows.emplace_back(pixels, pixels + 3 * width);
            return 0;
        };
        RowPipeline pipeline;
        pipeline.DrawJob(WholeFrameJob(p, 20, 40, exportMode), hooks);
        ASSERT_EQ(rows.size(), 40u);
        const auto& first = rows.front();
        const auto& last = rows.back();
        EXPECT_EQ(PixelColour(exportMode ? first : last, 10), kUpper) << exportMode;
        EXPECT_NE(PixelColour(exportMode ? last : first, 10), kUpper) << exportMode;
    }
}

struct StopCase {
    const char* what;
    int32_t stopOnCall;    // stop point call that returns 16; 0: never
    int32_t sinkStopRow;   // output row whose sink returns 16; -1: never
    int32_t valueRows, outputRows;
};

// The export's rows of a job, whole or in bands of `bandRows`, joined in order.
std::vector<uint8_t> ExportBytes(const Picture& p, int32_t width, int32_t height, int32_t bandRows,
                                 std::vector<int32_t>* rowNumbers = nullptr)
{
    std::vector<uint8_t> bytes;
    PipelineHooks hooks;
    hooks.sink = [&](int32_t y, const uint8_t* pixels, int32_t w) {
        if (rowNumbers != nullptr)
            rowNumbers->push_back(y);
        bytes.insert(bytes.end(), pixels, pixels + 3 * w);
        return 0;
    };
    RowPipeline pipeline(2);
    PipelineJob job = WholeFrameJob(p, width, height, true);
    if (bandRows == 0) {
        pipeline.DrawJob(job, hooks);
        return bytes;
    }
    for (int32_t first = 0; first < height; first += bandRows) {
        job.firstRow = first;
        job.rowCount = bandRows;
        const JobResult result = pipeline.DrawJob(job, hooks);
        EXPECT_EQ(result.outputRows, std::min(bandRows, height - first));
        EXPECT_EQ(result.valueRows, std::min(bandRows, height - first) + 6);
    }
    return bytes;
}

TEST(RowPipelineTest, BandsMakeTheSameBytesAsTheWholeExport)
{
    // Every template (filters, Base, border and shading among them), bands of one row, of a
    // few rows and a last band that is cut short, at odd sizes.
    struct Case {
        TemplateId id;
        int32_t width, height, bandRows;
    } const cases[] = {
        {TemplateId::Default, 37, 29, 1},  {TemplateId::Raised, 41, 33, 5},
        {TemplateId::Sunken, 23, 47, 7},   {TemplateId::Dark, 50, 31, 16},
        {TemplateId::Design, 33, 35, 4},   {TemplateId::Set1, 29, 19, 3},
        {TemplateId::Set2, 31, 45, 11},    {TemplateId::Set3, 17, 23, 2},
        {TemplateId::Set4, 45, 27, 30},
    };
    for (const Case& k : cases) {
        const Picture p = TemplatePicture(k.id);
        std::vector<int32_t> rows;
        const std::vector<uint8_t> whole = ExportBytes(p, k.width, k.height, 0);
        const std::vector<uint8_t> bands = ExportBytes(p, k.width, k.height, k.bandRows, &rows);
        EXPECT_EQ(whole, bands) << TemplateName(k.id) << " in bands of " << k.bandRows;
        ASSERT_EQ(rows.size(), size_t(k.height));
        for (int32_t y = 0; y < k.height; ++y)
            EXPECT_EQ(rows[size_t(y)], y);
    }
}

TEST(RowPipelineTest, BandsOfADeepPictureMakeTheWholeExport)
{
    // Perturbation from one reference orbit: every band's rows are its rows of the whole.
    Picture p = TemplatePicture(TemplateId::Raised);
    p.deep.centreRe = "-1.0000000000000000000001";
    p.deep.centreIm = "0.00000000000000000000013";
    ReadWide("1e-30", p.deep.width);
    p.deep.height = WideNumber::Make(p.deep.width.mantissa * 27 / 37, p.deep.width.exponent);
    const PlaneBounds b = RoundedBounds(p.deep);
    p.xmin = b.xmin;
    p.xmax = b.xmax;
    p.ymin = b.ymin;
    p.ymax = b.ymax;
    p.options[OO_ITERAT] = 3000;
    ASSERT_TRUE(DeepWindowMatches(p));
    EXPECT_EQ(ExportBytes(p, 37, 27, 0), ExportBytes(p, 37, 27, 5));
}

TEST(RowPipelineTest, BandPastTheEndDrawsNothing)
{
    const Picture p = PlainPicture();
    PipelineJob job = WholeFrameJob(p, 40, 30, true);
    job.firstRow = 30;
    job.rowCount = 8;
    int32_t rows = 0;
    PipelineHooks hooks;
    hooks.sink = [&](int32_t, const uint8_t*, int32_t) { return ++rows, 0; };
    RowPipeline pipeline(1);
    const JobResult result = pipeline.DrawJob(job, hooks);
    EXPECT_EQ(result.outputRows, 0);
    EXPECT_EQ(rows, 0);
}

TEST(RowPipelineTest, StopsWithinOneRow)
{
    // Stop points: before each value row, before each colour row (v >= 4), and after each
    // output row outside export mode. Calls for v = 0..3: 4; v = 4, 5: 2 each; then 3 per row.
    const StopCase cases[] = {
        {"first stop point", 1, -1, 0, 0},
        {"before value row 4", 5, -1, 4, 0},
        {"before the colour row of value row 4", 6, -1, 5, 0},
        {"after output row 0", 11, -1, 7, 1},
        {"sink of row 10", 0, 10, 17, 11},
        {"sink of the last row", 0, 19, 26, 20},
    };
    const Picture p = PlainPicture();
    for (const StopCase& c : cases) {
        int32_t calls = 0;
        PipelineHooks hooks;
        hooks.stop = [&]() { return ++calls == c.stopOnCall ? 16 : 0; };
        hooks.sink = [&](int32_t y, const uint8_t*, int32_t) { return y == c.sinkStopRow ? 16 : 0; };
        RowPipeline pipeline;
        const JobResult result = pipeline.DrawJob(WholeFrameJob(p, 20, 20, false), hooks);
        EXPECT_EQ(result.stopCode, 16) << c.what;
        EXPECT_EQ(result.valueRows, c.valueRows) << c.what;
        EXPECT_EQ(result.outputRows, c.outputRows) << c.what;
    }
}

TEST(RowPipelineTest, CompleteJobEndsAtAFinalStopPoint)
{
    const Picture p = PlainPicture();
    int32_t calls = 0;
    PipelineHooks hooks;
    hooks.stop = [&]() { ++calls; return 0; };
    RowPipeline pipeline;
    pipeline.DrawJob(WholeFrameJob(p, 20, 20, false), hooks);
    // 26 value rows, 22 colour rows, 20 output rows, one after the last row.
    EXPECT_EQ(calls, 26 + 22 + 20 + 1);
    calls = 0;
    pipeline.DrawJob(WholeFrameJob(p, 20, 20, true), hooks);
    EXPECT_EQ(calls, 26 + 22 + 1);
}

TEST(RowPipelineTest, AreasUnderFourByFourAreSkipped)
{
    const Picture p = PlainPicture();
    int32_t fetches = 0;
    PipelineHooks hooks;
    hooks.fetchValues = [&](ComputeContext& c, int32_t v, int32_t* values) {
        ++fetches;
        return RowPipeline::ComputeValues(c, v, values);
    };
    RowPipeline pipeline;
    const JobResult small = pipeline.DrawJob(WholeFrameJob(p, 3, 40, false), hooks);
    EXPECT_TRUE(small.skipped);
    EXPECT_EQ(fetches, 0);
    const JobResult flat = pipeline.DrawJob(WholeFrameJob(p, 40, 3, false), hooks);
    EXPECT_TRUE(flat.skipped);
    const JobResult four = pipeline.DrawJob(WholeFrameJob(p, 4, 4, false), hooks);
    EXPECT_FALSE(four.skipped);
    EXPECT_EQ(four.valueRows, 10);
    EXPECT_EQ(four.outputRows, 4);
}

TEST(RowPipelineTest, PrepareAndFetchHooksCanEndTheJob)
{
    const Picture p = PlainPicture();
    RowPipeline pipeline;

    PipelineHooks stopAtPrepare;
    int32_t fetches = 0;
    stopAtPrepare.prepare = [](ComputeContext&) { return 2; };
    stopAtPrepare.fetchValues = [&](ComputeContext&, int32_t, int32_t*) { ++fetches; return true; };
    EXPECT_EQ(pipeline.DrawJob(WholeFrameJob(p, 20, 20, false), stopAtPrepare).stopCode, 2);
    EXPECT_EQ(fetches, 0);

    PipelineHooks placeholder;
    placeholder.fetchValues = [](ComputeContext& c, int32_t v, int32_t* values) {
        return v < 5 && RowPipeline::ComputeValues(c, v, values);
    };
    const JobResult ended = pipeline.DrawJob(WholeFrameJob(p, 20, 20, false), placeholder);
    EXPECT_EQ(ended.stopCode, 0);
    EXPECT_TRUE(ended.endedEarly);
    EXPECT_EQ(ended.outputRows, 0);
}

TEST(RowPipelineTest, MemoryDoesNotGrowWithHeight)
{
    const Picture p = PlainPicture();
    PipelineHooks zeros;
    zeros.fetchValues = [](ComputeContext& c, int32_t, int32_t* values) {
        std::memset(values, 0, sizeof(int32_t) * (c.areaRight - c.areaLeft));
        c.compute = 0;
        ComputeRow(c);
        return true;
    };
    RowPipeline shortRun, tallRun;
    shortRun.DrawJob(WholeFrameJob(p, 64, 16, false), zeros);
    tallRun.DrawJob(WholeFrameJob(p, 64, 20000, false), zeros);
    EXPECT_EQ(shortRun.BufferBytes(), tallRun.BufferBytes());
    EXPECT_LT(tallRun.BufferBytes(), 10u * 4u * 70u * 2u);
}

TEST(RowPipelineTest, SevenValueRowsRotate)
{
    const Picture p = PlainPicture();
    std::vector<const int32_t*> buffers;
    PipelineHooks hooks;
    hooks.fetchValues = [&](ComputeContext& c, int32_t v, int32_t* values) {
        buffers.push_back(values);
        return RowPipeline::ComputeValues(c, v, values);
    };
    RowPipeline pipeline;
    pipeline.DrawJob(WholeFrameJob(p, 20, 20, false), hooks);
    EXPECT_EQ(std::set<const int32_t*>(buffers.begin(), buffers.end()).size(), 7u);
    for (std::size_t v = 7; v < buffers.size(); ++v)
        EXPECT_EQ(buffers[v], buffers[v - 7]) << v;
}

TEST(RowPipelineTest, CachedValuesRepaintTheSamePicture)
{
    Picture p = PlainPicture();
    p.flags = FL_FILT3X3 | FL_FILT5X5 | FL_DO_BORD | FL_DO_OFFS;
    p.options[OO_BORDER] = 3;
    p.options[OO_OFFSET] = 1;
    p.borderColor = {0x804020, 1};

    std::vector<std::vector<int32_t>> cache;
    std::vector<std::vector<uint8_t>> computed, repainted;
    auto collect = [](std::vector<std::vector<uint8_t>>& into) {
        return [&into](int32_t, const uint8_t* pixels, int32_t width) {
            into.emplace_back(pixels, pixels + 3 * width);
            return 0;
        };
    };

    PipelineHooks store;
    store.fetchValues = [&](ComputeContext& c, int32_t v, int32_t* values) {
        RowPipeline::ComputeValues(c, v, values);
        cache.emplace_back(values, values + (c.areaRight - c.areaLeft));
        return true;
    };
    store.sink = collect(computed);
    RowPipeline pipeline;
    pipeline.DrawJob(WholeFrameJob(p, 40, 30, false), store);

    int32_t computedRows = 0;
    PipelineHooks reuse;
    reuse.fetchValues = [&](ComputeContext& c, int32_t v, int32_t* values) {
        c.compute = 0;
        ComputeRow(c);
        computedRows += c.compute;
        std::memcpy(values, cache[v].data(), cache[v].size() * sizeof(int32_t));
        return true;
    };
    reuse.sink = collect(repainted);
    pipeline.DrawJob(WholeFrameJob(p, 40, 30, false), reuse);

    EXPECT_EQ(computedRows, 0);
    ASSERT_EQ(repainted.size(), 30u);
    EXPECT_EQ(repainted, computed);
}

TEST(RowPipelineTest, ExpandZeroPaintsValuesAsColours)
{
    Picture p = PlainPicture();
    p.options[OO_EXPAND] = 0;
    PipelineHooks hooks;
    hooks.fetchValues = [](ComputeContext& c, int32_t, int32_t* values) {
        for (int32_t i = 0; i < c.areaRight - c.areaLeft; ++i)
            values[i] = 0x123456;
        c.compute = 0;
        ComputeRow(c);
        return true;
    };
    std::vector<uint32_t> colours;
    hooks.sink = [&](int32_t, const uint8_t* pixels, int32_t width) {
        for (int32_t x = 0; x < width; ++x)
            colours.push_back(uint32_t(pixels[3 * x]) << 16 | uint32_t(pixels[3 * x + 1]) << 8 |
                              pixels[3 * x + 2]);
        return 0;
    };
    RowPipeline pipeline;
    pipeline.DrawJob(WholeFrameJob(p, 10, 10, false), hooks);
    ASSERT_EQ(colours.size(), 100u);
    for (uint32_t c : colours)
        EXPECT_EQ(c, 0x123456u);
}

}  // namespace
}  // namespace zel
