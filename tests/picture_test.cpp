#include "model/picture.h"

#include <climits>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/fractal_method.h"
#include "model/app_pictures.h"

namespace zel {
namespace {

// Offsets of the stored record's palettes.
constexpr std::size_t kMiddleAt = 144;
constexpr std::size_t kTopAt = 272;
constexpr std::size_t kBottomAt = 400;

// A stored record built byte by byte; heap-allocated at its exact size so that any read or
// write past its end is caught by AddressSanitizer.
struct RecordBytes {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(624);

    void Word(std::size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.at(at + i) = uint8_t(v >> (8 * i));
    }
    void Int(std::size_t at, int32_t v) { Word(at, static_cast<uint32_t>(v)); }
    void Option(int index, int32_t v) { Int(16 + 4 * std::size_t(index), v); }
    void Entry(std::size_t palette, int index, uint32_t colour, int32_t weight)
    {
        Word(palette + 8 * std::size_t(index), colour);
        Int(palette + 8 * std::size_t(index) + 4, weight);
    }
    void Ident(const char* text) { std::memcpy(&bytes.at(4), text, 4); }
    const uint8_t* data() const { return bytes.data(); }
};

uint32_t WordAt(const std::vector<uint8_t>& b, std::size_t at)
{
    return uint32_t(b.at(at)) | uint32_t(b.at(at + 1)) << 8 | uint32_t(b.at(at + 2)) << 16 |
           uint32_t(b.at(at + 3)) << 24;
}

// A consistent record: 4 middle entries of weight 2, 4 top and 4 bottom entries of weight 1,
// limit 100 x 1. The stored OO_COLORS, OO_UPPER and OO_LOWER are deliberately wrong.
RecordBytes BaseRecord()
{
    RecordBytes r;
    r.Ident("$Zel");
    r.Word(8, FL_DO_TOP | FL_DO_BOTT);
    const int32_t options[10] = {4, 999, 100, 1, 1, 0, 0, 1, 4, 4};
    for (int i = 0; i < 10; ++i)
        r.Option(i, options[i]);
    for (int i = 0; i < 4; ++i) {
        r.Entry(kMiddleAt, i, 0x10 + uint32_t(i), 2);
        r.Entry(kTopAt, i, 0x20 + uint32_t(i), 1);
        r.Entry(kBottomAt, i, 0x30 + uint32_t(i), 1);
    }
    return r;
}

class PictureRecordTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterMethods(methods); }
    int32_t Read(Picture& p, const RecordBytes& r, int32_t version = 4)
    {
        return p.ReadRecord(r.data(), version, methods);
    }
    MethodTable methods;
};

TEST(PictureResetTest, DefaultsWithoutTemplate)
{
    Picture p;
    p.flags = FL_FILTAA;
    p.options[OO_ITERAT] = 5;
    p.middle[3] = {0x123456, 9};
    p.realParams[2] = 4.5;
    p.tag = 0;
    p.Reset();

    EXPECT_EQ(p.ident, MakeIdent('$', 'Z', 'e', 'l'));
    EXPECT_EQ(p.flags, 0u);
    const std::array<int32_t, 16> options = {16, 16, 128, 128, 0, 0, 0, 1, 4, 4};
    EXPECT_EQ(p.options, options);
    EXPECT_EQ(p.middle[3], (PaletteEntry{0, 1}));
    EXPECT_EQ(p.top[0], (PaletteEntry{0xFFC0C0, 1}));
    EXPECT_EQ(p.top[3], (PaletteEntry{0x400000, 1}));
    EXPECT_EQ(p.top[4], (PaletteEntry{0, 1}));
    EXPECT_EQ(p.bottom[1], (PaletteEntry{0x00C000, 1}));
    EXPECT_EQ(p.bottom[3], (PaletteEntry{0x004000, 1}));
    EXPECT_EQ(p.upperColor, (PaletteEntry{0, 1}));
    EXPECT_EQ(p.xmax, 1.1);
    EXPECT_EQ(p.xmin, -2.2);
    EXPECT_EQ(p.ymax, 1.2);
    EXPECT_EQ(p.ymin, -1.2);
    EXPECT_EQ(p.realParams[2], 0.0);
    EXPECT_EQ(p.tag, MakeIdent('Q', 'U', 'I', 'L'));
}

TEST(PictureResetTest, DesignKeepsDefaultLevelsThatMatchItsOptions)
{
    Picture p;
    p.Reset(&BuiltInTemplate(TemplateId::Design));
    EXPECT_EQ(p.options[OO_UPPER], 124);
    EXPECT_EQ(p.options[OO_LOWER], 4);
    // The middle list overrides the stored cycle length of 32.
    EXPECT_EQ(p.options[OO_PALETT], 16);
    EXPECT_EQ(p.options[OO_COLORS], 16);
    EXPECT_EQ(p.top[0].color, 0xFFC0C0u);
    EXPECT_EQ(p.middle[15], (PaletteEntry{0x466EE1, 1}));
    EXPECT_EQ(p.flags, FL_DO_OFFS);
}

TEST(PictureResetTest, ListsRecomputeTheirOptions)
{
    Picture p;
    p.Reset(&BuiltInTemplate(TemplateId::Set2));
    EXPECT_EQ(p.options[OO_UPPER], 215);
    EXPECT_EQ(p.options[OO_LOWER], 55);
    EXPECT_EQ(p.options[OO_COLORS], 256);
    EXPECT_EQ(p.options[OO_ITERAT], 320);
    EXPECT_EQ(p.options[OO_EXPAND], 2);

    p.Reset(&BuiltInTemplate(TemplateId::Set1));
    EXPECT_EQ(p.options[OO_UPPER], 99);
    EXPECT_EQ(p.options[OO_LOWER], 16);
    EXPECT_EQ(p.options[OO_PALETT], 8);
    EXPECT_EQ(p.options[OO_COLORS], 64);
}

TEST(PictureResetTest, TemplateWindowFilterAndSpecials)
{
    const double window[4] = {0.5, -0.25, 0.75, -1.5};
    const int32_t filter[7] = {9, 10, 11, 12, 13, 14, 15};
    const uint32_t specials[2] = {0xABCDEF, 0x123456};
    const ColourWeight top[] = {{0x111111, 30}, {0x222222, 0}};
    PictureTemplate t;
    t.flags = FL_NOBLACK;
    t.window = window;
    t.filter = filter;
    t.specials = specials;
    t.top = top;

    Picture p;
    p.Reset(&t);
    EXPECT_EQ(p.flags, FL_NOBLACK);
    EXPECT_EQ(p.xmax, 0.5);
    EXPECT_EQ(p.xmin, -0.25);
    EXPECT_EQ(p.ymax, 0.75);
    EXPECT_EQ(p.ymin, -1.5);
    EXPECT_EQ(p.intParams[8], 0);
    EXPECT_EQ(p.intParams[9], 9);
    EXPECT_EQ(p.intParams[15], 15);
    EXPECT_EQ(p.upperColor, (PaletteEntry{0xABCDEF, 1}));
    EXPECT_EQ(p.borderColor, (PaletteEntry{0x123456, 1}));
    EXPECT_EQ(p.options[OO_TOPPAL], 1);
    EXPECT_EQ(p.options[OO_UPPER], 128 - 30);
    EXPECT_EQ(p.top[1].color, 0xC04040u);
}

TEST(PictureLimitTest, LimitAndTopSpanSaturateAtThe32BitBounds)
{
    struct Case {
        int32_t iterat, expand, upper;
        int32_t limit;
        int64_t topSpan;
    };
    const Case cases[] = {
        {500, 1, 495, 500, 5},
        {500, 3, 1400, 1500, 100},
        {100, 0, 0, 0, 0},  // values are colours: no limit value
        {kMaxLimit, kMaxExpand, 2, INT32_MAX, int64_t(INT32_MAX) - 2},
        {-kMaxLimit, kMaxExpand, 0, INT32_MIN, INT32_MIN},
    };
    for (const Case& c : cases) {
        Picture p;
        p.options[OO_ITERAT] = c.iterat;
        p.options[OO_EXPAND] = c.expand;
        p.options[OO_UPPER] = c.upper;
        EXPECT_EQ(LimitValue(p), c.limit) << c.iterat << " x " << c.expand;
        EXPECT_EQ(LimitValue(c.iterat, c.expand), c.limit);
        EXPECT_EQ(TopSpan(p), c.topSpan) << c.iterat << " x " << c.expand;
    }
}

TEST(PictureCopyTest, CopiesEveryField)
{
    Picture source;
    source.Reset(&BuiltInTemplate(TemplateId::Sunken));
    source.ident = MakeIdent('a', 'b', 'c', 'd');
    source.masks = 0x300;
    source.options[12] = 7;
    source.intParams[6] = -3;
    source.realParams = {1.0, 2.0, 3.0, 4.0};
    source.xmin = -0.5;
    source.tag = 0;

    Picture copy;
    copy.CopyFrom(source);
    EXPECT_EQ(copy, source);
    EXPECT_EQ(copy.masks, 0x300u);
    EXPECT_EQ(copy.realParams[3], 4.0);
    EXPECT_EQ(copy.tag, 0u);
}

TEST(PictureWriteTest, FieldsAtTheirOffsets)
{
    Picture p;
    p.flags = 0x00A1B2C3;
    p.masks = 0x400;
    p.options[OO_ITERAT] = 0x01020304;
    p.options[OO_OFFSET] = -2;
    p.intParams[15] = 0x30000003;
    p.middle[0] = {0xBA2E7E, 2};
    p.top[3] = {0x112233, 7};
    p.bottom[15] = {0x445566, 0x7FFFFFFF};
    p.upperColor = {0x460000, 1};
    p.borderColor = {0x320000, -1};
    p.realParams[3] = -2.0;
    p.tag = MakeIdent('x', 'x', 'x', 'x');

    std::vector<uint8_t> b(624, 0xEE);
    p.WriteRecord(b.data());

    EXPECT_EQ(std::memcmp(&b[4], "$Zel", 4), 0);
    EXPECT_EQ(WordAt(b, 8), 0x00A1B2C3u);
    EXPECT_EQ(b[8], 0xC3);
    EXPECT_EQ(WordAt(b, 12), 0x400u);
    EXPECT_EQ(WordAt(b, 16), 16u);                 // OO_PALETT
    EXPECT_EQ(WordAt(b, 24), 0x01020304u);         // OO_ITERAT
    EXPECT_EQ(b[24], 0x04);
    EXPECT_EQ(WordAt(b, 36), 0xFFFFFFFEu);         // OO_OFFSET -2
    EXPECT_EQ(WordAt(b, 140), 0x30000003u);        // intParams[15]
    EXPECT_EQ(WordAt(b, 144), 0xBA2E7Eu);
    EXPECT_EQ(WordAt(b, 148), 2u);
    EXPECT_EQ(WordAt(b, 296), 0x112233u);          // top[3]
    EXPECT_EQ(WordAt(b, 300), 7u);
    EXPECT_EQ(WordAt(b, 272), 0xFFC0C0u);          // top[0]
    EXPECT_EQ(WordAt(b, 400), 0x00FF00u);          // bottom[0]
    EXPECT_EQ(WordAt(b, 520), 0x445566u);          // bottom[15]
    EXPECT_EQ(WordAt(b, 524), 0x7FFFFFFFu);
    EXPECT_EQ(WordAt(b, 528), 0x460000u);
    EXPECT_EQ(WordAt(b, 540), 0xFFFFFFFFu);        // borderColor weight -1
    // 1.1 is 0x3FF199999999999A, -1.2 is 0xBFF3333333333333, -2.0 is 0xC000000000000000.
    EXPECT_EQ(WordAt(b, 544), 0x9999999Au);
    EXPECT_EQ(WordAt(b, 548), 0x3FF19999u);
    EXPECT_EQ(WordAt(b, 568), 0x33333333u);
    EXPECT_EQ(WordAt(b, 572), 0xBFF33333u);
    EXPECT_EQ(WordAt(b, 600), 0u);
    EXPECT_EQ(WordAt(b, 604), 0xC0000000u);
    EXPECT_EQ(std::memcmp(&b[612], "QUIL", 4), 0);
    for (std::size_t at : {0u, 1u, 2u, 3u, 608u, 609u, 610u, 611u, 616u, 620u, 623u})
        EXPECT_EQ(b[at], 0) << "reserved byte " << at;
}

// Every built-in template (and "Desk top" with derived lists) survives a write and a read,
// except the masks and the method reals, which a read drops.
class TemplateRoundTripTest : public PictureRecordTest,
                              public ::testing::WithParamInterface<int> {};

TEST_P(TemplateRoundTripTest, ReadGivesBackTheWrittenPicture)
{
    const TemplateId id = TemplateId(GetParam());
    const DeskTopLists lists = MakeDeskTopLists(0x6E8C3A);
    const PictureTemplate t =
        id == TemplateId::DeskTop ? DeskTopTemplate(lists) : BuiltInTemplate(id);
    Picture written;
    written.Reset(&t);
    written.masks = FL_FILT3X3;
    written.realParams = {0.25, -1.0, 3.0, 1e-300};
    written.xmin = -0.123456789012345678;
    written.intParams[2] = -77;

    RecordBytes r;
    written.WriteRecord(r.bytes.data());
    Picture read;
    read.masks = 5;
    EXPECT_EQ(Read(read, r), 0);

    Picture expected;
    expected.CopyFrom(written);
    expected.masks = 0;
    expected.realParams = {};
    EXPECT_EQ(read, expected) << TemplateName(id);
}

INSTANTIATE_TEST_SUITE_P(AllTemplates, TemplateRoundTripTest, ::testing::Range(0, kTemplateCount));

struct ReadCase {
    const char* name;
    void (*edit)(RecordBytes&);
    int32_t version;
    // Expected options and status after the read.
    int32_t palett, colors, iterat, upper, lower, offset, border, expand, toppal, botpal;
    uint32_t flags;
    int32_t status;
};

constexpr uint32_t kBoth = FL_DO_TOP | FL_DO_BOTT;

const ReadCase kReadCases[] = {
    // name                 edit                                                  ver  PAL COL  ITER UPPER LOW OFF BRD EXP TOP BOT flags status
    {"consistent", [](RecordBytes&) {}, 4, 4, 8, 100, 96, 4, 0, 0, 1, 4, 4, kBoth, 0},
    {"palett0", [](RecordBytes& r) { r.Option(OO_PALETT, 0); }, 4, 2, 2, 100, 96, 4, 0, 0, 1, 4, 4, kBoth, 0},
    {"palett1", [](RecordBytes& r) { r.Option(OO_PALETT, 1); }, 4, 2, 3, 100, 96, 4, 0, 0, 1, 4, 4, kBoth, 0},
    {"zeroMiddleWeights",
     [](RecordBytes& r) { for (int i = 0; i < 4; ++i) r.Entry(kMiddleAt, i, 0, 0); },
     4, 4, 4, 100, 96, 4, 0, 0, 1, 4, 4, kBoth, 0},
    {"negativeMiddleWeight", [](RecordBytes& r) { r.Entry(kMiddleAt, 1, 0, -9); },
     4, 4, 7, 100, 96, 4, 0, 0, 1, 4, 4, kBoth, 0},
    {"expand0", [](RecordBytes& r) { r.Option(OO_EXPAND, 0); }, 4, 4, 8, 100, 96, 4, 0, 0, 1, 4, 4, kBoth, 0},
    {"expandNegative", [](RecordBytes& r) { r.Option(OO_EXPAND, INT_MIN); }, 4, 4, 8, 100, 96, 4, 0, 0, 1, 4, 4, kBoth, 0},
    {"expand250", [](RecordBytes& r) { r.Option(OO_EXPAND, 250); }, 4, 4, 8, 100, 9996, 4, 0, 0, 100, 4, 4, kBoth, 0},
    {"iteratBelowCount",
     [](RecordBytes& r) {
         r.Option(OO_PALETT, 16);
         r.Option(OO_ITERAT, 10);
         for (int i = 0; i < 16; ++i) r.Entry(kMiddleAt, i, 0, 1);
     },
     4, 16, 16, 16, 12, 4, 0, 0, 1, 4, 4, kBoth, 0},
    {"iteratBelowCycle",
     [](RecordBytes& r) {
         r.Option(OO_ITERAT, 16);
         r.Option(OO_EXPAND, 3);
         for (int i = 0; i < 4; ++i) r.Entry(kMiddleAt, i, 0, 25);
     },
     4, 4, 100, 34, 98, 4, 0, 0, 3, 4, 4, kBoth, 0},
    {"iteratNegative",
     [](RecordBytes& r) { r.Option(OO_ITERAT, -7); r.Option(OO_EXPAND, 2); },
     4, 4, 8, 4, 4, 4, 0, 0, 2, 4, 4, kBoth, 0},
    {"iteratOverflow",
     [](RecordBytes& r) { r.Option(OO_ITERAT, INT_MAX); r.Option(OO_EXPAND, 100); },
     4, 4, 8, 10737418, 1073741796, 4, 0, 0, 100, 4, 4, kBoth, 0},
    {"iteratAtLimit",
     [](RecordBytes& r) { r.Option(OO_ITERAT, 1 << 30); },
     4, 4, 8, 1 << 30, (1 << 30) - 4, 4, 0, 0, 1, 4, 4, kBoth, 0},
    {"bottomSum1",
     [](RecordBytes& r) { r.Option(OO_BOTPAL, 1); },
     4, 4, 8, 100, 96, 2, 0, 0, 1, 4, 2, FL_DO_TOP, 0},
    {"bottomSum0",
     [](RecordBytes& r) { for (int i = 0; i < 4; ++i) r.Entry(kBottomAt, i, 0, 0); },
     4, 4, 8, 100, 96, 2, 0, 0, 1, 4, 2, FL_DO_TOP, 0},
    {"bottomZeroWeightKept", [](RecordBytes& r) { r.Entry(kBottomAt, 0, 0, 0); },
     4, 4, 8, 100, 96, 3, 0, 0, 1, 4, 4, kBoth, 0},
    {"bottomNegativeWeights",
     [](RecordBytes& r) { r.Entry(kBottomAt, 0, 0, INT_MIN); r.Entry(kBottomAt, 1, 0, -5); },
     4, 4, 8, 100, 96, 2, 0, 0, 1, 4, 4, kBoth, 0},
    {"topSum0",
     [](RecordBytes& r) { for (int i = 0; i < 4; ++i) r.Entry(kTopAt, i, 0, 0); },
     4, 4, 8, 100, 98, 4, 0, 0, 1, 2, 4, FL_DO_BOTT, 0},
    {"topSum1", [](RecordBytes& r) { r.Option(OO_TOPPAL, 1); },
     4, 4, 8, 100, 98, 4, 0, 0, 1, 2, 4, FL_DO_BOTT, 0},
    {"topSum2", [](RecordBytes& r) { r.Option(OO_TOPPAL, 2); },
     4, 4, 8, 100, 98, 4, 0, 0, 1, 2, 4, kBoth, 0},
    {"countsAbove16",
     [](RecordBytes& r) {
         r.Option(OO_PALETT, 17);
         r.Option(OO_TOPPAL, 1000);
         r.Option(OO_BOTPAL, INT_MAX);
         for (int i = 0; i < 16; ++i) {
             r.Entry(kMiddleAt, i, 0, 2);
             r.Entry(kTopAt, i, 0, 1);
             r.Entry(kBottomAt, i, 0, 1);
         }
     },
     4, 16, 32, 100, 84, 16, 0, 0, 1, 16, 16, kBoth, 0},
    {"negativeCounts",
     [](RecordBytes& r) { r.Option(OO_PALETT, -5); r.Option(OO_TOPPAL, INT_MIN); r.Option(OO_BOTPAL, -1); },
     4, 2, 2, 100, 98, 2, 0, 0, 1, 2, 2, 0, 0},
    {"hugeWeights",
     [](RecordBytes& r) {
         for (int i = 0; i < 4; ++i) {
             r.Entry(kMiddleAt, i, 0, INT_MAX);
             r.Entry(kTopAt, i, 0, INT_MAX);
             r.Entry(kBottomAt, i, 0, INT_MAX);
         }
     },
     4, 4, 1 << 26, 1 << 26, 0, 1 << 26, 0, 0, 1, 4, 4, kBoth, 0},
    {"offsetAndBorderLimited",
     [](RecordBytes& r) { r.Option(OO_OFFSET, INT_MIN); r.Option(OO_BORDER, INT_MAX); },
     4, 4, 8, 100, 96, 4, 0, 100, 1, 4, 4, kBoth, 0},
    {"offsetAndBorderKept",
     [](RecordBytes& r) { r.Option(OO_OFFSET, 152); r.Option(OO_BORDER, 30); },
     4, 4, 8, 100, 96, 4, 152, 30, 1, 4, 4, kBoth, 0},
    {"offsetHuge", [](RecordBytes& r) { r.Option(OO_OFFSET, INT_MAX); r.Option(OO_BORDER, -3); },
     4, 4, 8, 100, 96, 4, 1 << 30, 0, 1, 4, 4, kBoth, 0},
    {"version3", [](RecordBytes&) {}, 3, 4, 8, 100, 96, 4, 0, 0, 1, 4, 4, kBoth, RECORD_BAD_VERSION},
    {"version5", [](RecordBytes&) {}, 5, 4, 8, 100, 96, 4, 0, 0, 1, 4, 4, kBoth, RECORD_BAD_VERSION},
    {"unknownIdent", [](RecordBytes& r) { r.Ident("$Zex"); }, 4, 4, 8, 100, 96, 4, 0, 0, 1, 4, 4, kBoth,
     RECORD_UNKNOWN_METHOD},
    {"unknownIdentAndVersion", [](RecordBytes& r) { r.Ident("ABCD"); }, 0, 4, 8, 100, 96, 4, 0, 0, 1, 4, 4,
     kBoth, 5},
};

void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReadRecordCaseTest : public PictureRecordTest,
                           public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadRecordCaseTest, Normalises)
{
    const ReadCase& c = GetParam();
    RecordBytes r = BaseRecord();
    c.edit(r);
    Picture p;
    EXPECT_EQ(Read(p, r, c.version), c.status);
    const std::array<int32_t, 16> expected = {c.palett, c.colors, c.iterat, c.upper, c.lower,
                                              c.offset, c.border, c.expand, c.toppal, c.botpal};
    EXPECT_EQ(p.options, expected);
    EXPECT_EQ(p.flags, c.flags);
    // Whatever the record, the level relations hold and the limit stays within 32 bits.
    EXPECT_LE(int64_t(p.options[OO_ITERAT]) * p.options[OO_EXPAND], int64_t(1) << 30);
    int32_t colours = 0;
    for (int i = 0; i < p.options[OO_PALETT]; ++i)
        colours += p.middle[i].weight;
    EXPECT_EQ(colours, p.options[OO_COLORS]);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadRecordCaseTest, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PictureRecordTest, ReadTakesFieldsAndDropsStoredExtras)
{
    RecordBytes r = BaseRecord();
    r.Word(8, 0xFFFFFFFF);
    r.Word(12, 0x1234);                 // masks
    r.Option(12, 99);                   // a reserved option
    r.Int(80, -1);                      // intParams[0]
    r.Int(96, 77);                      // intParams[4], the method slot
    r.Int(140, 0x30000003);             // intParams[15]
    r.Entry(kMiddleAt, 5, 0xABCDEF, 3); // beyond OO_PALETT
    r.Entry(kTopAt, 4, 0xABCDEF, 3);
    r.Entry(kBottomAt, 10, 0xABCDEF, 3);
    r.Entry(528, 0, 0x460000, 0);         // upperColor, weight as stored
    r.Entry(536, 0, 0x320000, -4);        // borderColor
    r.Word(544, 0x9999999A);            // xmax 1.1 ... as little-endian halves
    r.Word(548, 0x3FF19999);
    r.Word(572, 0xC0000000);            // ymin -2.0
    r.Word(580, 0x3FF00000);            // realParams[0] 1.0
    r.Word(612, 0);                     // tag not checked

    Picture p;
    EXPECT_EQ(Read(p, r), 0);
    EXPECT_EQ(p.flags, 0xFFFFFFFFu);
    EXPECT_EQ(p.masks, 0u);
    EXPECT_EQ(p.options[12], 0);
    EXPECT_EQ(p.intParams[0], -1);
    EXPECT_EQ(p.intParams[IP_METHOD_INDEX], 0);
    EXPECT_EQ(p.intParams[15], 0x30000003);
    EXPECT_EQ(p.middle[0], (PaletteEntry{0x10, 2}));
    EXPECT_EQ(p.middle[5], (PaletteEntry{0, 1}));
    EXPECT_EQ(p.top[3], (PaletteEntry{0x23, 1}));
    EXPECT_EQ(p.top[4], (PaletteEntry{0, 1}));
    EXPECT_EQ(p.bottom[10], (PaletteEntry{0, 1}));
    EXPECT_EQ(p.upperColor, (PaletteEntry{0x460000, 0}));
    EXPECT_EQ(p.borderColor, (PaletteEntry{0x320000, -4}));
    EXPECT_EQ(p.xmax, 1.1);
    EXPECT_EQ(p.ymin, -2.0);
    EXPECT_EQ(p.xmin, 0.0);
    EXPECT_EQ(p.realParams[0], 0.0);
    EXPECT_EQ(p.ident, MakeIdent('$', 'Z', 'e', 'l'));
    EXPECT_EQ(p.tag, MakeIdent('Q', 'U', 'I', 'L'));
}

TEST_F(PictureRecordTest, FallbackLevelsKeepTheirColours)
{
    RecordBytes r = BaseRecord();
    r.Option(OO_PALETT, 0);
    r.Option(OO_BOTPAL, 1);
    r.Option(OO_TOPPAL, 0);
    Picture p;
    Read(p, r);
    EXPECT_EQ(p.middle[0], (PaletteEntry{0, 1}));
    EXPECT_EQ(p.middle[1], (PaletteEntry{0, 1}));
    EXPECT_EQ(p.bottom[0], (PaletteEntry{0x30, 1}));
    EXPECT_EQ(p.bottom[1], (PaletteEntry{0, 1}));
    EXPECT_EQ(p.top[0], (PaletteEntry{0, 1}));
}

TEST_F(PictureRecordTest, UnknownIdentKeepsTheMandelbrotMethod)
{
    RecordBytes r = BaseRecord();
    r.Ident("$Zex");
    r.Int(96, 3);
    Picture p;
    EXPECT_EQ(Read(p, r), RECORD_UNKNOWN_METHOD);
    EXPECT_EQ(p.ident, MakeIdent('$', 'Z', 'e', 'l'));
    EXPECT_EQ(p.intParams[IP_METHOD_INDEX], 0);
}

TEST_F(PictureRecordTest, IdentFoundInAnotherSlotSetsTheMethodIndex)
{
    FractalMethod other = MandelbrotMethod();
    other.ident = MakeIdent('$', 'T', 's', 't');
    methods.Register(7, other);
    RecordBytes r = BaseRecord();
    r.Ident("$Tst");
    Picture p;
    EXPECT_EQ(Read(p, r), 0);
    EXPECT_EQ(p.ident, MakeIdent('$', 'T', 's', 't'));
    EXPECT_EQ(p.intParams[IP_METHOD_INDEX], 7);
}

TEST(PictureReadTest, EmptyMethodTableKnowsNoIdent)
{
    RecordBytes r = BaseRecord();
    MethodTable empty;
    Picture p;
    EXPECT_EQ(p.ReadRecord(r.data(), 4, empty), RECORD_UNKNOWN_METHOD);
}

}  // namespace
}  // namespace zel
