// Bands of a poster and their PNG pieces, and the frames of a zoom sequence: what zel-mpi and
// zel --sequence are built from, tested in one process.

#include "export/band_plan.h"

#include <png.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "export/export_cli.h"
#include "export/png_bands.h"
#include "export/png_writer.h"
#include "export/sequence.h"
#include "model/big_float.h"
#include "model/deep_window.h"
#include "model/app_pictures.h"
#include "model/picture.h"
#include "temp_folder.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

TEST(BandPlanTest, BandsCoverTheRowsInTheFilesOrder)
{
    struct Case {
        ImageFormat format;
        int32_t height, bandRows;
        std::vector<std::pair<int32_t, int32_t>> bands;  // first export row, rows
    } const cases[] = {
        {ImageFormat::Bitmap, 10, 4, {{0, 4}, {4, 4}, {8, 2}}},
        {ImageFormat::Png, 10, 4, {{6, 4}, {2, 4}, {0, 2}}},
        {ImageFormat::Bitmap, 8, 8, {{0, 8}}},
        {ImageFormat::Png, 3, 1, {{2, 1}, {1, 1}, {0, 1}}},
    };
    for (const Case& k : cases) {
        const BandPlan plan = PlanBands(20, k.height, k.format, 4, k.bandRows);
        ASSERT_EQ(plan.bandCount, int32_t(k.bands.size()));
        for (int32_t b = 0; b < plan.bandCount; ++b) {
            EXPECT_EQ(plan.FirstExportRow(b), k.bands[size_t(b)].first) << b;
            EXPECT_EQ(plan.RowCount(b), k.bands[size_t(b)].second) << b;
        }
    }
}

TEST(BandPlanTest, DefaultBandHeightFollowsTheProcessesWithinLimits)
{
    // Sixteen bands per process, but never under 64 rows, nor over 64 MiB of pixels.
    EXPECT_EQ(PlanBands(1000, 20000, ImageFormat::Bitmap, 4, 0).bandRows, 313);
    EXPECT_EQ(PlanBands(1000, 20000, ImageFormat::Bitmap, 1024, 0).bandRows, kMinBandRows);
    EXPECT_EQ(PlanBands(20000, 20000, ImageFormat::Png, 1, 0).bandRows, 1118);
    EXPECT_EQ(PlanBands(100, 20, ImageFormat::Png, 1, 0).bandRows, 20);
}

TEST(BandOrderTest, BandsAreWrittenInOrderWithinTheBudget)
{
    BandOrder order(4, 10);
    std::vector<std::pair<int32_t, std::vector<uint8_t>>> ready;
    for (int32_t b = 0; b < 4; ++b) {
        ASSERT_TRUE(order.MayHandOut());
        EXPECT_EQ(order.NextBand(), b);
    }
    EXPECT_FALSE(order.MayHandOut());
    EXPECT_EQ(order.NextBand(), -1);
    order.Finished(2, std::vector<uint8_t>(3, 2));
    order.Finished(1, std::vector<uint8_t>(3, 1));
    order.TakeReady(ready);
    EXPECT_TRUE(ready.empty());
    EXPECT_EQ(order.WaitingBytes(), 6);
    order.Finished(0, std::vector<uint8_t>(3, 0));
    order.TakeReady(ready);
    ASSERT_EQ(ready.size(), 3u);
    for (int32_t b = 0; b < 3; ++b)
        EXPECT_EQ(ready[size_t(b)].first, b);
    EXPECT_FALSE(order.AllWritten());
    order.Finished(3, {});
    order.TakeReady(ready);
    EXPECT_TRUE(order.AllWritten());
}

TEST(BandOrderTest, OverTheBudgetOnlyTheAwaitedBandIsHandedOut)
{
    BandOrder order(5, 4);
    EXPECT_EQ(order.NextBand(), 0);
    EXPECT_EQ(order.NextBand(), 1);
    order.Finished(1, std::vector<uint8_t>(8));
    // Band 0 is slow and band 1 waits with more than the budget: no band 2 for now.
    EXPECT_FALSE(order.MayHandOut());
    std::vector<std::pair<int32_t, std::vector<uint8_t>>> ready;
    order.Finished(0, {});
    order.TakeReady(ready);
    EXPECT_TRUE(order.MayHandOut());
    EXPECT_EQ(order.NextBand(), 2);
}

// Rows of a test pattern: width x height pixels, blue, green, red, top row first.
std::vector<uint8_t> Pattern(int32_t width, int32_t height)
{
    std::vector<uint8_t> rows(3 * size_t(width) * size_t(height));
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = uint8_t((i * 7 + i / 97 * 13) ^ (i / 3 % 5 == 0 ? 0xFF : 0));
    return rows;
}

std::vector<uint8_t> DecodeTopDown(const std::string& path, int32_t& width, int32_t& height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return {};
    image.format = PNG_FORMAT_BGR;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return {};
    width = int32_t(image.width);
    height = int32_t(image.height);
    return pixels;
}

class PngBandsTest : public TempFolderTest {};

TEST_F(PngBandsTest, BandsCompressedApartMakeOnePicture)
{
    for (int32_t bandRows : {1, 3, 7, 40}) {
        constexpr int32_t kWidth = 23, kHeight = 19;
        const std::vector<uint8_t> rows = Pattern(kWidth, kHeight);
        const std::string path = PathOf("bands.png");
        {
            std::ofstream out(path, std::ios::binary);
            PngBandWriter writer(out, kWidth, kHeight);
            ASSERT_TRUE(writer.WriteHeader());
            for (int32_t first = 0; first < kHeight; first += bandRows) {
                const int32_t count = std::min(bandRows, kHeight - first);
                const PngBand band = CompressPngBand(rows.data() + 3 * size_t(kWidth) * size_t(first),
                                                     count, kWidth, first + count == kHeight);
                PngBand sent;
                ASSERT_TRUE(UnpackPngBand(PackPngBand(band), sent));
                ASSERT_TRUE(writer.WriteBand(sent));
            }
            ASSERT_TRUE(writer.Finish());
        }
        int32_t w = 0, h = 0;
        EXPECT_EQ(DecodeTopDown(path, w, h), rows) << "bands of " << bandRows;
        EXPECT_EQ(w, kWidth);
        EXPECT_EQ(h, kHeight);
        EXPECT_TRUE(PngFileComplete(path, kWidth, kHeight));
        EXPECT_FALSE(PngFileComplete(path, kWidth, kHeight + 1));
    }
}

TEST_F(PngBandsTest, DamagedOrCutFilesAreNotComplete)
{
    const std::string path = PathOf("whole.png");
    {
        std::ofstream out(path, std::ios::binary);
        PngWriter writer(out, 20, 20, PathOf("scratch"));
        ASSERT_TRUE(writer.WriteHeader());
        const std::vector<uint8_t> rows = Pattern(20, 20);
        for (int32_t y = 0; y < 20; ++y)
            ASSERT_TRUE(writer.WriteRow(rows.data() + 60 * size_t(y)));
        ASSERT_TRUE(writer.Finish());
    }
    ASSERT_TRUE(PngFileComplete(path, 20, 20));
    const std::string bytes = ReadBytes(path);
    WriteBytes(path, bytes.substr(0, bytes.size() - 5));
    EXPECT_FALSE(PngFileComplete(path, 20, 20));
    std::string flipped = bytes;
    flipped[bytes.size() / 2] = char(flipped[bytes.size() / 2] ^ 0x10);
    WriteBytes(path, flipped);
    EXPECT_FALSE(PngFileComplete(path, 20, 20));
    WriteBytes(path, bytes + "x");
    EXPECT_FALSE(PngFileComplete(path, 20, 20));
    EXPECT_FALSE(PngFileComplete(PathOf("none.png"), 20, 20));
}

Picture Window(TemplateId id, double cx, double cy, double w, double h)
{
    Picture p;
    p.Reset(&BuiltInTemplate(id));
    p.xmin = cx - w / 2;
    p.xmax = cx + w / 2;
    p.ymin = cy - h / 2;
    p.ymax = cy + h / 2;
    return p;
}

TEST(SequenceTest, WidthsShrinkByOneFactorAboutAFixedPoint)
{
    const Picture a = Window(TemplateId::Default, -0.5, 0.0, 3.0, 2.0);
    const Picture b = Window(TemplateId::Default, -0.75, 0.1, 3e-6, 2e-6);
    constexpr int32_t kFrames = 7;
    const Picture first = SequenceFrame(a, b, 0, kFrames);
    const Picture last = SequenceFrame(a, b, kFrames - 1, kFrames);
    EXPECT_EQ(first.xmin, a.xmin);
    EXPECT_EQ(first.ymax, a.ymax);
    EXPECT_EQ(last.xmin, b.xmin);
    EXPECT_EQ(last.ymax, b.ymax);
    const double factor = std::pow(1e-6, 1.0 / (kFrames - 1));
    // The point that stays put: where A's and B's windows map the same screen position.
    const double fixedX = (-0.75 * 3.0 - -0.5 * 3e-6) / (3.0 - 3e-6);
    const double screenX = (fixedX - a.xmin) / (a.xmax - a.xmin);
    for (int32_t k = 1; k < kFrames; ++k) {
        const Picture before = SequenceFrame(a, b, k - 1, kFrames);
        const Picture p = SequenceFrame(a, b, k, kFrames);
        EXPECT_NEAR((p.xmax - p.xmin) / (before.xmax - before.xmin), factor, 1e-9) << k;
        EXPECT_NEAR((p.ymax - p.ymin) / (before.ymax - before.ymin), factor, 1e-9) << k;
        EXPECT_NEAR((fixedX - p.xmin) / (p.xmax - p.xmin), screenX, 1e-6) << k;
    }
}

TEST(SequenceTest, ColoursBlendOnlyWhenThePalettesAreShared)
{
    Picture a = Window(TemplateId::Default, 0, 0, 2, 2);
    Picture b = Window(TemplateId::Default, 0, 0, 1, 1);
    a.middle[0].color = 0x000000;
    b.middle[0].color = 0x0A1408;
    b.options[OO_ITERAT] = a.options[OO_ITERAT] * 2;
    ASSERT_TRUE(PalettesShared(a, b));
    // Halfway: each channel halfway, with the limit and everything else B's.
    const Picture half = SequenceFrame(a, b, 2, 5);
    EXPECT_EQ(half.middle[0].color, 0x050A04u);
    EXPECT_EQ(half.options[OO_ITERAT], b.options[OO_ITERAT]);
    EXPECT_EQ(SequenceFrame(a, b, 0, 5).middle[0].color, 0x000000u);
    EXPECT_EQ(SequenceFrame(a, b, 4, 5).middle[0].color, 0x0A1408u);

    // Different weights: B's palette throughout, from the first frame.
    a.middle[0].weight = b.middle[0].weight + 1;
    ASSERT_FALSE(PalettesShared(a, b));
    const Picture first = SequenceFrame(a, b, 0, 5);
    EXPECT_EQ(first.middle, b.middle);
    EXPECT_EQ(first.xmin, a.xmin);
}

TEST(SequenceTest, FramesAreNamedForEncoders)
{
    EXPECT_EQ(FrameFileName(0), "frame00001.png");
    EXPECT_EQ(FrameFileName(41), "frame00042.png");
    EXPECT_EQ(FrameFileName(kMaxSequenceFrames - 1), "frame99999.png");
}

TEST(SequenceTest, ArgumentsAreChecked)
{
    struct Case {
        std::vector<std::string> args;
        const char* reason;  // a part of the message, "" for none
    } const cases[] = {
        {{"--sequence", "d", "--from", "Default", "--to", "Dark", "--frames", "3"}, ""},
        {{"--sequence", "d", "--from", "Default", "--to", "Dark", "--frames", "1"}, "bad frame count"},
        {{"--sequence", "d", "--from", "Default", "--to", "Dark", "--frames", "100000"}, "bad frame count"},
        {{"--sequence", "d", "--from", "Default", "--frames", "3"}, "--from and --to are required"},
        {{"--sequence", "d", "--from", "Nope", "--to", "Dark", "--frames", "3"}, "unknown template"},
        {{"--sequence", "d", "--from", "Default", "--to", "Dark"}, "--frames N is required"},
        {{"--sequence", "d", "--from", "Default", "--to", "Dark", "--frames", "3", "--size", "9x9"}, "bad size"},
        {{"--sequence", "d", "--sequence", "e", "--from", "Default", "--to", "Dark", "--frames", "3"}, "given twice"},
        {{"--sequence", "d", "--from", "1", "--to", "2", "--frames", "3", "--document", "/nonexistent.zel"}, "cannot be used"},
        {{"--sequence", "d", "--from", "Default", "--to", "Dark", "--frames", "3", "--limit"}, "needs a value"},
        {{"--sequence", "d", "--from", "Default", "--to", "Dark", "--frames", "3", "--values", "v"}, "not an option of a sequence"},
        {{"--sequence", "d", "--from", "Default", "--to", "Dark", "--frames", "3", "--bogus"}, "unknown option"},
        {{"--sequence", "d", "--from", "Default", "--to", "Dark", "--frames", "3", "--centre",
          "-0.7436,0.1318", "--width", "2.5e-5", "--limit", "5000", "--size", "64x48"}, ""},
    };
    for (const Case& k : cases) {
        SequenceRequest request;
        std::ostringstream err;
        const std::string reason = ParseSequenceArguments(k.args, request, err);
        if (*k.reason == '\0')
            EXPECT_EQ(reason, "") << err.str();
        else
            EXPECT_NE(reason.find(k.reason), std::string::npos) << reason;
    }
}

TEST(SequenceTest, WindowAndLimitOptionsMoveTheEndOnly)
{
    SequenceRequest request;
    std::ostringstream err;
    ASSERT_EQ(ParseSequenceArguments({"--sequence", "d", "--from", "Default", "--to", "Default",
                                      "--frames", "3", "--centre", "-0.75,0.125", "--width",
                                      "0.5", "--size", "40x20"}, request, err), "") << err.str();
    Picture plain;
    plain.Reset(&BuiltInTemplate(TemplateId::Default));
    EXPECT_EQ(request.from.xmin, plain.xmin);
    EXPECT_EQ(request.from.ymax, plain.ymax);
    EXPECT_DOUBLE_EQ(request.to.xmin, -1.0);
    EXPECT_DOUBLE_EQ(request.to.xmax, -0.5);
    // Square pixels: 40 x 20 pixels make the height half the width.
    EXPECT_DOUBLE_EQ(request.to.ymax - request.to.ymin, 0.25);
    EXPECT_EQ(request.width, 40);
    EXPECT_EQ(request.height, 20);
}

TEST(SequenceTest, DeepEndGivesDeepFramesOnTheSamePath)
{
    // From the whole set to a window of width 1e-40: far below what doubles can tell apart
    // around -0.74, so every frame carries its window in full.
    SequenceRequest request;
    std::ostringstream err;
    const std::string centreRe = "-0.7436438870371587047522637543940213785";
    const std::string centreIm = "0.1318259042053119715816201108001305834";
    ASSERT_EQ(ParseSequenceArguments({"--sequence", "d", "--from", "Default", "--to", "Default",
                                      "--frames", "9", "--size", "64x48", "--centre",
                                      centreRe + "," + centreIm, "--width", "1e-40"},
                                     request, err), "") << err.str();
    ASSERT_TRUE(DeepWindowMatches(request.to));
    double lastLog = 0;
    for (int32_t k = 0; k < 9; ++k) {
        const Picture p = SequenceFrame(request.from, request.to, k, 9);
        if (k == 0) {
            EXPECT_EQ(p.xmin, request.from.xmin);
            EXPECT_FALSE(p.deep.IsSet());
            lastLog = std::log2(request.from.xmax - request.from.xmin);
            continue;
        }
        ASSERT_TRUE(DeepWindowMatches(p)) << k;
        // Each width a constant factor (2^(log2(1e-40 / 3.3) / 8)) of the one before.
        const double log = std::log2(p.deep.width.mantissa) + double(p.deep.width.exponent);
        EXPECT_NEAR(log - lastLog, (std::log2(1e-40) - std::log2(3.3)) / 8, 1e-9) << k;
        lastLog = log;
        // The frame's centre text holds digits down to well below its width.
        EXPECT_GT(p.deep.centreRe.size(), size_t(-p.deep.width.exponent / 3.33)) << k;
    }
    const Picture last = SequenceFrame(request.from, request.to, 8, 9);
    EXPECT_EQ(last.deep, request.to.deep);
    // Just before the end the centre is off B's by (A's centre - B's) x (w - wB) / (wA - wB):
    // the zoom keeps its fixed point in place.
    const Picture before = SequenceFrame(request.from, request.to, 7, 9);
    BigFloat c7(400), cb(400), w7(400);
    ASSERT_TRUE(c7.SetDecimal(before.deep.centreRe));
    ASSERT_TRUE(cb.SetDecimal(centreRe));
    mpfr_sub(c7.get(), c7.get(), cb.get(), MPFR_RNDN);
    mpfr_set_d(w7.get(), before.deep.width.mantissa, MPFR_RNDN);
    mpfr_mul_2si(w7.get(), w7.get(), long(before.deep.width.exponent), MPFR_RNDN);
    mpfr_div(c7.get(), c7.get(), w7.get(), MPFR_RNDN);
    const double wa = request.from.xmax - request.from.xmin;
    const double ca = (request.from.xmax + request.from.xmin) / 2;
    const double factor = std::exp2((std::log2(1e-40) - std::log2(wa)) / 8);
    EXPECT_NEAR(mpfr_get_d(c7.get(), MPFR_RNDN), (ca - -0.7436438870371587) / wa * (1 - factor), 1e-9);
}

class SequenceRunTest : public TempFolderTest {
protected:
    int Run(const std::vector<std::string>& args)
    {
        err_.str("");
        CommandLineIo io{out_, err_, false, {}};
        io.pngWriter = MakePngWriter;
        io.pngComplete = PngFileComplete;
        return RunCommandLine(args, io);
    }
    std::ostringstream out_, err_;
};

TEST_F(SequenceRunTest, RerunMakesOnlyMissingAndDamagedFrames)
{
    const std::string frames = PathOf("frames");
    const std::vector<std::string> args = {"--sequence", frames, "--from", "Default", "--to",
                                           "Dark", "--frames", "4", "--size", "32x24"};
    ASSERT_EQ(Run(args), 0) << err_.str();
    EXPECT_NE(err_.str().find("4 of 4 frames to make"), std::string::npos);
    for (int32_t k = 0; k < 4; ++k)
        EXPECT_TRUE(PngFileComplete(frames + "/" + FrameFileName(k), 32, 24));

    // The last frame cut short, the second one gone: those two are made again, the others
    // are left as they are.
    const std::string last = frames + "/" + FrameFileName(3);
    const std::string good = ReadBytes(last);
    WriteBytes(last, good.substr(0, good.size() / 2));
    fs::remove(frames + "/" + FrameFileName(1));
    struct stat before {};
    ::stat((frames + "/" + FrameFileName(0)).c_str(), &before);
    ASSERT_EQ(Run(args), 0) << err_.str();
    EXPECT_NE(err_.str().find("2 of 4 frames to make"), std::string::npos) << err_.str();
    EXPECT_EQ(ReadBytes(last), good);
    EXPECT_TRUE(fs::exists(frames + "/" + FrameFileName(1)));
    struct stat after {};
    ::stat((frames + "/" + FrameFileName(0)).c_str(), &after);
    EXPECT_EQ(before.st_ino, after.st_ino);
    ASSERT_EQ(Run(args), 0);
    EXPECT_NE(err_.str().find("0 of 4 frames to make"), std::string::npos);
}

TEST_F(SequenceRunTest, AFileWhereTheFolderShouldBeIsRefused)
{
    WriteBytes(PathOf("plain"), "x");
    EXPECT_EQ(Run({"--sequence", PathOf("plain"), "--from", "Default", "--to", "Dark",
                   "--frames", "2"}), kExitIoError);
    EXPECT_NE(err_.str().find("cannot make the folder"), std::string::npos) << err_.str();
}

}  // namespace
}  // namespace zel
