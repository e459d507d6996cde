// The window, limit and values options of the command-line export.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "document/zel_doc.h"
#include "engine/fractal_method.h"
#include "engine/row_pipeline.h"
#include "export/export_cli.h"
#include "export/export_options.h"
#include "model/app_pictures.h"
#include "model/big_float.h"
#include "model/picture.h"
#include "tests/export_test_support.h"
#include "test_pictures.h"

namespace zel {
namespace {

// The nearest double to centre + sign x extent / 2, centre given as decimal text, worked out
// at 400 bits.
double ExpectedBound(const std::string& centre, double extent, int sign)
{
    BigFloat c(400), e(400), sum(400);
    EXPECT_TRUE(c.SetDecimal(centre));
    mpfr_set_d(e.get(), extent, MPFR_RNDN);
    mpfr_div_2ui(e.get(), e.get(), 1, MPFR_RNDN);
    if (sign < 0)
        mpfr_sub(sum.get(), c.get(), e.get(), MPFR_RNDN);
    else
        mpfr_add(sum.get(), c.get(), e.get(), MPFR_RNDN);
    return mpfr_get_d(sum.get(), MPFR_RNDN);
}

// The width is the double nearest its decimal text; the height width x rows / columns,
// rounded once.
double HeightOf(double width, int32_t rows, int32_t columns)
{
    BigFloat h(200);
    mpfr_set_d(h.get(), width, MPFR_RNDN);
    mpfr_mul_si(h.get(), h.get(), rows, MPFR_RNDN);
    mpfr_div_si(h.get(), h.get(), columns, MPFR_RNDN);
    return mpfr_get_d(h.get(), MPFR_RNDN);
}

uint32_t Le32(const std::string& s, std::size_t at)
{
    return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 |
           uint32_t(uint8_t(s[at + 2])) << 16 | uint32_t(uint8_t(s[at + 3])) << 24;
}

class ExportWindowTest : public ExportCliFixture {
protected:
    void SetUp() override
    {
        ExportCliFixture::SetUp();
        RegisterMethods(methods_);
        FillAppPictures(app_);
    }

    std::string SaveDocument(const std::string& name, const std::vector<Picture>& pictures)
    {
        std::atomic<uint32_t> flags{0};
        CZelDoc doc(flags, app_, methods_);
        for (const Picture& p : pictures) {
            doc.AddPicture();
            doc.CurrentPicture()->CopyFrom(p);
        }
        const std::string path = PathOf(name);
        EXPECT_EQ(doc.Save(path), 0u);
        return path;
    }

    std::string Export(std::vector<std::string> args, const std::string& name)
    {
        const std::string out = PathOf(name);
        args.insert(args.begin(), {"--export", out});
        EXPECT_EQ(Run(args), kExitOk) << err_.str();
        return ReadBytes(out);
    }

    MethodTable methods_;
    AppPictureTable app_;
};

TEST_F(ExportWindowTest, OptionsAreReadIntoTheRequest)
{
    const std::string longRe = "-0.7436438870371587047522" + std::string(3000, '3');
    ExportRequest r;
    ASSERT_EQ(ParseExportArguments({"--export", "a.bmp", "--centre", longRe + ",+0.1318259",
                                    "--width", "1e-500", "--limit", "1073741824", "--values",
                                    "v.zelv"},
                                   r),
              "");
    EXPECT_EQ(r.centreRe, longRe);
    EXPECT_EQ(r.centreIm, "0.1318259");
    WideNumber w;
    ASSERT_TRUE(ReadWide("1e-500", w));
    EXPECT_EQ(r.planeWidth, w);
    EXPECT_EQ(r.limit, 1 << 30);
    EXPECT_EQ(r.valuesPath, "v.zelv");
    EXPECT_TRUE(r.SetsWindow());

    // A negative number is a value, not the next option; --center is the same option.
    ExportRequest n;
    ASSERT_EQ(ParseExportArguments({"--export", "a.bmp", "--center", "-.5,-1e-3", "--width=2.5",
                                    "--limit=1"},
                                   n),
              "");
    EXPECT_EQ(n.centreRe, "-.5");
    EXPECT_EQ(n.centreIm, "-1e-3");
    EXPECT_EQ(n.planeWidth, WideNumber::FromDouble(2.5));
    EXPECT_EQ(n.limit, 1);

    ExportRequest plain;
    ASSERT_EQ(ParseExportArguments({"--export", "a.bmp"}, plain), "");
    EXPECT_FALSE(plain.SetsWindow());
    EXPECT_EQ(plain.limit, 0);
    EXPECT_TRUE(plain.valuesPath.empty());
}

TEST_F(ExportWindowTest, BadValuesExitWithAReason)
{
    const std::string out = PathOf("out.bmp");
    struct Case {
        std::vector<std::string> args;
        const char* reason;  // a part of the first line
    };
    const std::vector<Case> cases = {
        {{"--centre", "1"}, "bad centre '1'"},
        {{"--centre", "1,2,3"}, "bad centre"},
        {{"--centre", ",1"}, "bad centre"},
        {{"--centre", "a,b"}, "bad centre"},
        {{"--centre", "nan,0"}, "bad centre"},
        {{"--centre", "0,inf"}, "bad centre"},
        {{"--centre", "0x1p3,0"}, "bad centre"},
        {{"--centre", "1e99999999999999999999,0"}, "bad centre"},
        {{"--centre", "-h"}, "--centre needs a value, not '-h'"},
        {{"--centre"}, "--centre needs a value"},
        {{"--centre", "0,0", "--center", "1,1"}, "--centre is given twice"},
        {{"--width", "0"}, "bad width '0'"},
        {{"--width", "-1"}, "bad width '-1'"},
        {{"--width", "-0.0"}, "bad width"},
        {{"--width", "nan"}, "bad width"},
        {{"--width", "inf"}, "bad width"},
        {{"--width", "1e-99999999999999999999"}, "bad width"},
        {{"--width", "3,4"}, "bad width"},
        {{"--width", "--limit"}, "--width needs a value"},
        {{"--limit", "0"}, "bad limit '0'"},
        {{"--limit", "-5"}, "bad limit"},
        {{"--limit", "1073741825"}, "bad limit"},
        {{"--limit", "99999999999"}, "bad limit"},
        {{"--limit", "1.5"}, "bad limit"},
        {{"--limit", "1e3"}, "bad limit"},
        {{"--limit", "+7"}, "bad limit"},
        {{"--values"}, "--values needs a value"},
        {{"--values", ""}, "--values needs a file name"},
        {{"--values", out}, "--values needs a file of its own"},
        {{"--centre", std::string(kMaxCentreText + 1, '1') + ",0"}, "bad centre '111"},
        {{"--centre", "0," + std::string(kMaxCentreText, '1') + "1"}, "bad centre"},
        {{"--width", "1e-40000"}, "width 1e-40000 is finer than the deepest"},
        {{"--centre", "1e400,0"}, "bad centre"},
        {{"--centre", "0,-1e99999999"}, "bad centre"},
        {{"--width", "1e400"}, "reaches past the largest numbers"},
        {{"--centre", "1.7976931348623157e308,0", "--width", "1e300"}, "reaches past"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--export", out};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::string shown;
        for (const auto& a : c.args) {
            shown.push_back('[');
            shown.append(a, 0, 30);
            shown.push_back(']');
        }
        EXPECT_EQ(Run(args), kExitBadArguments) << shown;
        const std::string text = err_.str();
        EXPECT_EQ(text.rfind("zel: ", 0), 0u) << shown;
        EXPECT_NE(text.substr(0, text.find('\n')).find(c.reason), std::string::npos)
            << shown << ": " << text;
    }
    EXPECT_TRUE(Entries().empty());
}

// A window given by centre and width lands on the four doubles worked out independently, and
// exports exactly as a document picture holding those four doubles.
TEST_F(ExportWindowTest, ShallowWindowExportsAsTheSameBoundsInADocument)
{
    struct Case {
        const char* re;
        const char* im;
        const char* width;
        TemplateId id;
    };
    const Case cases[] = {
        {"-0.75", "0.125", "0.5", TemplateId::Dark},
        {"0.1", "-0.2", "0.3", TemplateId::Default},
        {"-0.743643887037151", "0.131825904205330", "2.5e-11", TemplateId::Set2},
        {"0.25000000000000000000000000000000000000001", "-1e-5", "1.0000000000000001e-3",
         TemplateId::Raised},
    };
    for (const Case& c : cases) {
        const std::string centre = std::string(c.re) + "," + c.im;
        const std::string byOptions = Export({"--size", "40x30", "--template",
                                              TemplateName(c.id), "--centre", centre, "--width",
                                              c.width},
                                             "options.bmp");
        Picture picture = TemplatePicture(c.id);
        const double width = std::strtod(c.width, nullptr);
        const double height = HeightOf(width, 30, 40);
        picture.xmin = ExpectedBound(c.re, width, -1);
        picture.xmax = ExpectedBound(c.re, width, +1);
        picture.ymin = ExpectedBound(c.im, height, -1);
        picture.ymax = ExpectedBound(c.im, height, +1);
        const std::string doc = SaveDocument("bounds.zel", {picture});
        EXPECT_EQ(Export({"--size", "40x30", "--document", doc}, "document.bmp"), byOptions)
            << c.re;

        // The request applied to the picture gives those very doubles.
        ExportRequest request;
        ASSERT_EQ(ParseExportArguments({"--export", "x.bmp", "--size", "40x30", "--centre",
                                        centre, "--width", c.width},
                                       request),
                  "");
        Picture applied = TemplatePicture(c.id);
        ASSERT_EQ(ApplyExportWindow(request, applied, methods_), "");
        EXPECT_EQ(applied.xmin, picture.xmin) << c.re;
        EXPECT_EQ(applied.xmax, picture.xmax) << c.re;
        EXPECT_EQ(applied.ymin, picture.ymin) << c.re;
        EXPECT_EQ(applied.ymax, picture.ymax) << c.re;
        EXPECT_TRUE(DeepWindowMatches(applied));
    }
}

// Without --centre and --width the picture keeps its window; with one of them it keeps the
// other part of its own window.
TEST_F(ExportWindowTest, TheMissingPartOfTheWindowIsThePictures)
{
    Picture picture = TemplatePicture(TemplateId::Default);
    picture.xmin = -2.25;
    picture.xmax = 0.75;
    picture.ymin = -1.0;
    picture.ymax = 1.25;

    ExportRequest none;
    Picture untouched = picture;
    ASSERT_EQ(ApplyExportWindow(none, untouched, methods_), "");
    EXPECT_EQ(untouched, picture);

    ExportRequest widthOnly;
    widthOnly.width = 40;
    widthOnly.height = 30;
    widthOnly.planeWidth = WideNumber::FromDouble(1.0);
    Picture w = picture;
    ASSERT_EQ(ApplyExportWindow(widthOnly, w, methods_), "");
    EXPECT_EQ(w.xmin, -1.25);
    EXPECT_EQ(w.xmax, -0.25);
    EXPECT_EQ(w.ymin, 0.125 - 0.375);
    EXPECT_EQ(w.ymax, 0.125 + 0.375);

    ExportRequest centreOnly;
    centreOnly.width = 40;
    centreOnly.height = 20;
    centreOnly.centreRe = "1";
    centreOnly.centreIm = "-1";
    Picture c = picture;
    ASSERT_EQ(ApplyExportWindow(centreOnly, c, methods_), "");
    EXPECT_EQ(c.xmin, -0.5);
    EXPECT_EQ(c.xmax, 2.5);
    EXPECT_EQ(c.ymin, -1.75);
    EXPECT_EQ(c.ymax, -0.25);

    // A centre that only many digits can write is kept exactly.
    Picture odd = picture;
    odd.xmin = 0.1;
    odd.xmax = 1e-300;
    odd.ymin = -3.0;
    odd.ymax = 5e-324;
    std::string re, im;
    PictureCentre(odd, re, im);
    for (const auto& [text, a, b] : {std::tuple{re, odd.xmin, odd.xmax},
                                     std::tuple{im, odd.ymin, odd.ymax}}) {
        BigFloat read(4000), expected(4000), other(4000);
        ASSERT_TRUE(read.SetDecimal(text)) << text.substr(0, 40);
        mpfr_set_d(expected.get(), a, MPFR_RNDN);
        mpfr_set_d(other.get(), b, MPFR_RNDN);
        mpfr_add(expected.get(), expected.get(), other.get(), MPFR_RNDN);
        mpfr_div_2ui(expected.get(), expected.get(), 1, MPFR_RNDN);
        EXPECT_TRUE(mpfr_equal_p(read.get(), expected.get())) << text.substr(0, 40);
    }
}

// --limit is taken as a stored record with that limit would be read: clamped into what the
// palette and the expansion allow, the top palette moved along with it.
TEST_F(ExportWindowTest, LimitKeepsThePaletteWhole)
{
    for (TemplateId id : {TemplateId::Default, TemplateId::Raised, TemplateId::Sunken,
                          TemplateId::Dark, TemplateId::Design, TemplateId::Set1, TemplateId::Set2,
                          TemplateId::Set3, TemplateId::Set4}) {
        const Picture original = TemplatePicture(id);
        // The picture's own limit changes nothing at all.
        ExportRequest same;
        same.limit = original.options[OO_ITERAT];
        Picture kept = original;
        ASSERT_EQ(ApplyExportWindow(same, kept, methods_), "");
        EXPECT_EQ(kept, original) << TemplateName(id);

        const LimitRange range = AllowedLimits(original);
        for (int32_t asked : {1, 7, 5000, 123457, kMaxExportLimit}) {
            ExportRequest request;
            request.limit = asked;
            Picture p = original;
            ASSERT_EQ(ApplyExportWindow(request, p, methods_), "");
            const int32_t limit = std::clamp(asked, range.lowest, range.highest);
            EXPECT_EQ(p.options[OO_ITERAT], limit) << TemplateName(id) << " " << asked;
            // What reading a record with that limit gives.
            Picture stored = original;
            stored.options[OO_ITERAT] = asked;
            std::array<uint8_t, kRecordSize> record{};
            stored.WriteRecord(record.data());
            Picture read;
            ASSERT_EQ(read.ReadRecord(record.data(), kRecordVersion, methods_), 0);
            EXPECT_EQ(p, read) << TemplateName(id) << " " << asked;
            EXPECT_LE(int64_t(p.options[OO_ITERAT]) * p.options[OO_EXPAND], kMaxLimit);
            EXPECT_LE(p.options[OO_UPPER], p.options[OO_ITERAT] * p.options[OO_EXPAND] - 2);
        }
    }

    // A limit that had to change is reported, and the export goes on.
    Picture design = TemplatePicture(TemplateId::Design);
    const LimitRange range = AllowedLimits(design);
    ASSERT_GT(range.lowest, 1);
    Export({"--size", "16x16", "--template", "Design", "--limit", "1"}, "low.bmp");
    EXPECT_NE(err_.str().find("the limit is " + std::to_string(range.lowest) + ", not 1"),
              std::string::npos)
        << err_.str();
    Export({"--size", "16x16", "--template", "Design", "--limit", "300"}, "fine.bmp");
    EXPECT_TRUE(err_.str().empty()) << err_.str();
}

// The values file holds the rows' escape values as the iteration gives them, the bottom row
// first, and the picture's bitmap is the same with or without it.
TEST_F(ExportWindowTest, ValuesFileHoldsTheEscapeValuesBottomRowFirst)
{
    constexpr int32_t kW = 48, kH = 36;
    Picture picture = TemplatePicture(TemplateId::Raised);
    picture.xmin = -1.5;
    picture.xmax = -0.5;
    picture.ymin = -0.05;
    picture.ymax = 0.7;
    picture.options[OO_OFFSET] = 17;  // values are taken before the offset
    const std::string doc = SaveDocument("v.zel", {picture});
    const std::string size = std::to_string(kW) + "x" + std::to_string(kH);
    const std::string valuesPath = PathOf("v.zelv");
    const std::string withValues =
        Export({"--size", size, "--document", doc, "--values", valuesPath}, "with.bmp");
    const std::string without = Export({"--size", size, "--document", doc}, "without.bmp");
    EXPECT_EQ(withValues, without);

    const std::string file = ReadBytes(valuesPath);
    ASSERT_EQ(file.size(), 16u + 4u * kW * kH);
    EXPECT_EQ(file.substr(0, 4), "ZELV");
    EXPECT_EQ(Le32(file, 4), uint32_t(kW));
    EXPECT_EQ(Le32(file, 8), uint32_t(kH));
    EXPECT_EQ(Le32(file, 12), 0u);

    // The same rows computed one at a time on this thread.
    Picture read = picture;
    {
        std::array<uint8_t, kRecordSize> record{};
        picture.WriteRecord(record.data());
        ASSERT_EQ(read.ReadRecord(record.data(), kRecordVersion, methods_), 0);
    }
    std::vector<int32_t> expected;
    PipelineHooks hooks;
    hooks.fetchValues = [&](ComputeContext& c, int32_t v, int32_t* values) {
        const bool ok = RowPipeline::ComputeValues(c, v, values);
        if (v >= kAreaMargin && v < kH + kAreaMargin)
            expected.insert(expected.end(), values + kAreaMargin, values + kAreaMargin + kW);
        return ok;
    };
    RowPipeline pipeline(1);
    pipeline.DrawJob(WholeFrameJob(read, kW, kH, true), hooks);
    ASSERT_EQ(expected.size(), std::size_t(kW) * kH);
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(int32_t(Le32(file, 16 + 4 * i)), expected[i]) << i;

    // The bottom row runs along the real axis through the bulbs; the top row lies outside.
    const int32_t inside = *std::max_element(expected.begin(), expected.end());
    const auto insideOf = [&](int32_t row) {
        return std::count(expected.begin() + row * kW, expected.begin() + (row + 1) * kW, inside);
    };
    EXPECT_GT(insideOf(0), kW / 2);
    EXPECT_EQ(insideOf(kH - 1), 0);
}

TEST_F(ExportWindowTest, ValuesFileIsNeverTheDocumentOrThePicture)
{
    const std::string doc = SaveDocument("d.zel", {TemplatePicture(TemplateId::Dark)});
    const std::string before = ReadBytes(doc);
    EXPECT_EQ(Run({"--export", PathOf("a.bmp"), "--document", doc, "--values", doc}),
              kExitBadArguments);
    EXPECT_NE(err_.str().find("is the document being read"), std::string::npos) << err_.str();
    EXPECT_EQ(Run({"--export", PathOf("a.bmp"), "--values", PathOf("./a.bmp")}),
              kExitBadArguments);
    EXPECT_EQ(ReadBytes(doc), before);
    EXPECT_EQ(Entries(), std::vector<std::string>{"d.zel"});

    // A values file that cannot be written leaves neither file behind.
    EXPECT_EQ(Run({"--export", PathOf("a.bmp"), "--size", "16x16", "--values",
                   PathOf("missing/v.zelv")}),
              kExitIoError);
    EXPECT_NE(err_.str().find("missing/v.zelv"), std::string::npos) << err_.str();
    EXPECT_EQ(Entries(), std::vector<std::string>{"d.zel"});
}

// A deep picture saved in a document exports as the same window given on the command line,
// and its deep window decides the picture, not the rounded doubles of its record.
TEST_F(ExportWindowTest, DeepPictureFromADocumentExportsAsTheCommandLineWindow)
{
    const std::string re = "-0.743643887037158704752191506114774";
    const std::string im = "0.131825904205311970493132056385139";
    const std::vector<std::string> window = {"--size", "32x24", "--limit", "12000", "--centre",
                                             re + "," + im, "--width", "3e-21"};
    std::vector<std::string> byOptions = window;
    byOptions.insert(byOptions.end(), {"--template", "Set2"});
    const std::string expected = Export(byOptions, "options.bmp");

    ExportRequest request;
    std::vector<std::string> args = {"--export", "x.bmp"};
    args.insert(args.end(), byOptions.begin(), byOptions.end());
    ASSERT_EQ(ParseExportArguments(args, request), "");
    Picture deep = TemplatePicture(TemplateId::Set2);
    ASSERT_EQ(ApplyExportWindow(request, deep, methods_), "");
    ASSERT_TRUE(DeepWindowMatches(deep));
    const std::string doc = SaveDocument("deep.zel", {TemplatePicture(TemplateId::Dark), deep});
    EXPECT_EQ(Export({"--size", "32x24", "--document", doc, "--picture", "2"}, "document.bmp"),
              expected);

    // The rounded window alone is one flat colour at this depth.
    Picture rounded = deep;
    rounded.deep = DeepWindow{};
    const std::string flat = SaveDocument("flat.zel", {rounded});
    EXPECT_TRUE(Export({"--size", "32x24", "--document", flat}, "flat.bmp") != expected);

    // A document whose deep window is damaged is refused as a whole, as any damaged file.
    std::string bytes = ReadBytes(doc);
    const std::size_t block = 48 + 5 * 624;
    ASSERT_EQ(bytes.substr(block, 4), "Deep");
    bytes[block + 4] = 9;
    WriteBytes(doc, bytes);
    EXPECT_EQ(Run({"--export", PathOf("damaged.bmp"), "--size", "32x24", "--document", doc}),
              kExitIoError);
    EXPECT_NE(err_.str().find("Damaged deep window in document "), std::string::npos)
        << err_.str();
}

}  // namespace
}  // namespace zel
