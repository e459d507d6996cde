// Deep windows in document files: saved in records every reader reads past, read back whole,
// refused clearly when damaged, and absent (today's bytes) when no picture is deep.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "document/deep_records.h"
#include "document/zel_doc.h"
#include "engine/fractal_method.h"
#include "export/export_options.h"
#include "model/app_pictures.h"
#include "model/global_flags.h"
#include "model/picture.h"
#include "temp_folder.h"
#include "test_pictures.h"

namespace zel {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr std::size_t kHeaderBytes = 48;
constexpr uint32_t kKey = 0x7A454C31;
// A document's deep block follows the header, four palette sets and the active palette.
constexpr std::size_t kBlockAt = kHeaderBytes + 5 * 624;
constexpr std::size_t kFirstEntryAt = kBlockAt + 16;

uint32_t WordAt(const Bytes& b, std::size_t at)
{
    return uint32_t(b.at(at)) | uint32_t(b.at(at + 1)) << 8 | uint32_t(b.at(at + 2)) << 16 |
           uint32_t(b.at(at + 3)) << 24;
}

void PutWordAt(Bytes& b, std::size_t at, uint32_t v)
{
    for (std::size_t i = 0; i < 4; ++i)
        b.at(at + i) = uint8_t(v >> (8 * i));
}

void PutDoubleAt(Bytes& b, std::size_t at, double v)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    PutWordAt(b, at, uint32_t(bits));
    PutWordAt(b, at + 4, uint32_t(bits >> 32));
}

// A picture of the template on the window given, as the command line's --centre and --width
// set it for a 4:3 size: its four doubles hold the window's rounding.
Picture DeepPicture(TemplateId id, const std::string& re, const std::string& im,
                    const std::string& width)
{
    MethodTable methods;
    RegisterMethods(methods);
    ExportRequest request;
    EXPECT_EQ(ParseExportArguments({"--export", "x.bmp", "--size", "40x30", "--centre",
                                    re + "," + im, "--width", width},
                                   request),
              "");
    Picture p = TemplatePicture(id);
    EXPECT_EQ(ApplyExportWindow(request, p, methods), "");
    EXPECT_TRUE(DeepWindowMatches(p));
    return p;
}

const std::string kLongRe =
    "-1.99999911758766165543764649311537154663" + std::string(150, '7') + "1";
const std::string kLongIm = "-4.236479216665110599619836e-" + std::string(1, '9');

// What a picture reads back as: the record keeps neither masks nor realParams.
Picture AsRead(Picture p)
{
    p.masks = 0;
    p.realParams = {};
    return p;
}

class DeepDocTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterMethods(methods);
        FillAppPictures(app);
        active.Reset(&BuiltInTemplate(TemplateId::Design));
    }

    Bytes Write(CZelDoc& doc)
    {
        std::ostringstream out(std::ios::binary);
        doc.SetActivePalette(&active);
        EXPECT_EQ(doc.Write(out), 0u);
        const std::string s = out.str();
        return Bytes(s.begin(), s.end());
    }

    // Reads the bytes into a fresh document; messages go to `messages`.
    struct Reader {
        explicit Reader(const MethodTable& methods, uint32_t mode = 0)
            : flags(mode), doc(flags, app, methods)
        {
            FillAppPictures(app);
            doc.SetMessageSink([this](const std::string& text) { messages.push_back(text); });
        }
        uint32_t Read(const Bytes& bytes)
        {
            std::istringstream in(std::string(bytes.begin(), bytes.end()), std::ios::binary);
            return doc.Read(in, "/docs/deep.zel");
        }
        std::atomic<uint32_t> flags;
        AppPictureTable app;
        CZelDoc doc;
        std::vector<std::string> messages;
    };

    // A document of three pictures: deep, shallow, deep.
    std::vector<Picture> Mixed() const
    {
        return {DeepPicture(TemplateId::Dark, kLongRe, kLongIm, "1.5e-120"),
                TemplatePicture(TemplateId::Raised),
                DeepPicture(TemplateId::Set2, "-0.743643887037158704752191506114774",
                            "0.131825904205311970493132056385139", "3.25e-30")};
    }

    Bytes WriteMixed()
    {
        CZelDoc doc(flags, app, methods);
        for (const Picture& p : Mixed()) {
            doc.AddPicture();
            doc.CurrentPicture()->CopyFrom(p);
        }
        return Write(doc);
    }

    std::atomic<uint32_t> flags{0};
    AppPictureTable app;
    MethodTable methods;
    Picture active;
};

TEST_F(DeepDocTest, DeepAndShallowPicturesReadBackWhole)
{
    const std::vector<Picture> pictures = Mixed();
    const Bytes bytes = WriteMixed();
    // One skipped record holds both deep windows, ahead of the three picture records.
    EXPECT_EQ(WordAt(bytes, 4 * 5), 1u);
    EXPECT_EQ(WordAt(bytes, 0), 3u + 4u + 1u + 1u);
    EXPECT_EQ(bytes.size(), kHeaderBytes + 9 * 624);
    EXPECT_EQ(WordAt(bytes, kBlockAt), kDeepBlockIdent);

    Reader reader(methods);
    ASSERT_EQ(reader.Read(bytes), 0u);
    EXPECT_TRUE(reader.messages.empty());
    ASSERT_EQ(reader.doc.PictureCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(*reader.doc.PictureAt(i), AsRead(pictures[std::size_t(i)])) << i;
    EXPECT_TRUE(reader.doc.PictureAt(0)->deep.IsSet());
    EXPECT_FALSE(reader.doc.PictureAt(1)->deep.IsSet());

    // Written again, the same file apart from the mask and check words.
    reader.doc.SetActivePalette(&reader.app[AP_DOC_PALETTE]);
    std::ostringstream again(std::ios::binary);
    ASSERT_EQ(reader.doc.Write(again), 0u);
    const std::string s = again.str();
    const Bytes second(s.begin(), s.end());
    ASSERT_EQ(second.size(), bytes.size());
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        if (at >= 24 && at < 32)
            continue;
        ASSERT_EQ(second[at], bytes[at]) << at;
    }
}

// A reader that knows nothing of deep windows reads past the skipped records: it takes every
// picture with its rounded window and reports nothing.
TEST_F(DeepDocTest, ReadersThatSkipTheRecordsSeeTheRoundedWindows)
{
    Bytes bytes = WriteMixed();
    PutWordAt(bytes, kBlockAt, MakeIdent('O', 't', 'h', 'r'));
    Reader reader(methods);
    ASSERT_EQ(reader.Read(bytes), 0u);
    EXPECT_TRUE(reader.messages.empty());
    ASSERT_EQ(reader.doc.PictureCount(), 3);
    const std::vector<Picture> pictures = Mixed();
    for (int i = 0; i < 3; ++i) {
        Picture rounded = AsRead(pictures[std::size_t(i)]);
        rounded.deep = DeepWindow{};
        EXPECT_EQ(*reader.doc.PictureAt(i), rounded) << i;
    }
}

// A deep window whose doubles were moved afterwards is no longer the picture's window: it is
// not saved, and the file is the one without it.
TEST_F(DeepDocTest, StaleDeepWindowsAreNotSaved)
{
    Picture moved = DeepPicture(TemplateId::Dark, "0.25", "0", "1e-20");
    moved.xmax = 0.5;
    ASSERT_FALSE(DeepWindowMatches(moved));
    CZelDoc doc(flags, app, methods);
    doc.AddPicture();
    doc.CurrentPicture()->CopyFrom(moved);
    const Bytes bytes = Write(doc);
    EXPECT_EQ(WordAt(bytes, 4 * 5), 0u);
    EXPECT_EQ(bytes.size(), kHeaderBytes + 6 * 624);
}

// The settings file keeps the stored announce picture's deep window as well.
TEST_F(DeepDocTest, StoredAnnouncePictureKeepsItsDeepWindow)
{
    app[AP_STORED_ANNOUNCE] = DeepPicture(TemplateId::Sunken, "-1.25", "1e-40", "1e-60");
    flags = GF_SAVE_SETTINGS | GF_SETTINGS_OK;
    CZelDoc doc(flags, app, methods);
    const Bytes bytes = Write(doc);
    EXPECT_EQ(WordAt(bytes, 4 * 4), 1u);  // N
    EXPECT_EQ(WordAt(bytes, 4 * 5), 1u);  // X

    Reader reader(methods, GF_READ_SETTINGS);
    ASSERT_EQ(reader.Read(bytes), 0u);
    EXPECT_EQ(reader.app[AP_STORED_ANNOUNCE].deep, app[AP_STORED_ANNOUNCE].deep);
    EXPECT_TRUE(DeepWindowMatches(reader.app[AP_STORED_ANNOUNCE]));
}

// Documents written before deep windows existed (the fuzz seeds) are written again byte for
// byte, apart from the mask and check words and what reading a record normalises.
TEST_F(DeepDocTest, FilesWithoutDeepPicturesKeepTodaysBytes)
{
    const std::filesystem::path corpus = std::filesystem::path(ZEL_SOURCE_DIR) / "fuzz/corpus";
    for (const char* name : {"empty.zel", "five.zel", "twelve.zel", "settings.zel"}) {
        const std::string text = TempFolder::ReadBytes(corpus / name);
        ASSERT_FALSE(text.empty()) << name;
        const Bytes original(text.begin(), text.end());
        const bool settings = std::string(name) == "settings.zel";
        Reader reader(methods, settings ? GF_READ_SETTINGS : 0);
        ASSERT_EQ(reader.Read(original), 0u) << name;
        reader.doc.SetActivePalette(&reader.app[settings ? AP_LAST_USED : AP_DOC_PALETTE]);
        reader.flags = settings ? GF_SAVE_SETTINGS | GF_SETTINGS_OK : 0;
        std::ostringstream out(std::ios::binary);
        ASSERT_EQ(reader.doc.Write(out), 0u) << name;
        const std::string written = out.str();
        ASSERT_EQ(written.size(), original.size()) << name;

        // Each record as reading normalises it: the seeds of twelve.zel hold values that
        // reading brings within bounds; the others are stored as read.
        Bytes expected = original;
        for (std::size_t at = kHeaderBytes; at < expected.size(); at += kRecordSize) {
            Picture p;
            p.ReadRecord(expected.data() + at, kRecordVersion, methods);
            p.WriteRecord(expected.data() + at);
        }
        if (std::string(name) != "twelve.zel") {
            EXPECT_EQ(expected, original) << name;
        }
        for (std::size_t at = 0; at < expected.size(); ++at) {
            if (at >= 24 && at < 32)
                continue;
            ASSERT_EQ(uint8_t(written[at]), expected[at]) << name << " byte " << at;
        }
        // The check word still matches the mask.
        const Bytes again(written.begin(), written.end());
        EXPECT_EQ(WordAt(again, 28) - WordAt(again, 24) + WordAt(again, 0), kKey) << name;
    }
}

// Every kind of damage to the deep records: the message comes once, every picture is read
// from its own record, and only the damaged deep windows (and those after them in the block)
// are left out.
TEST_F(DeepDocTest, DamagedDeepRecordsAreReportedAndLoseNothingElse)
{
    const Bytes good = WriteMixed();
    const std::size_t first = kFirstEntryAt;
    const std::size_t firstRe = first + 4 + 32;  // length word of the first entry's real part
    const uint32_t reLength = WordAt(good, firstRe);
    const std::size_t firstIm = firstRe + 4 + reLength;
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        bool keepsFirst;  // the first deep window survives
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases = {
        {"block of no records", [](Bytes& b) { PutWordAt(b, kBlockAt + 4, 0); }, false},
        {"block past the skipped records", [](Bytes& b) { PutWordAt(b, kBlockAt + 4, 2); }, false},
        {"block of four billion records",
         [](Bytes& b) { PutWordAt(b, kBlockAt + 4, 0xFFFFFFFF); }, false},
        {"entries past the block", [](Bytes& b) { PutWordAt(b, kBlockAt + 8, 609); }, false},
        {"entries longer than they are",
         [](Bytes& b) { PutWordAt(b, kBlockAt + 8, WordAt(b, kBlockAt + 8) + 1); }, true},
        {"more entries than there are", [](Bytes& b) { PutWordAt(b, kBlockAt + 12, 3); }, true},
        {"a huge count of entries",
         [](Bytes& b) { PutWordAt(b, kBlockAt + 12, 0xFFFFFFFF); }, true},
        {"fewer entries than there are", [](Bytes& b) { PutWordAt(b, kBlockAt + 12, 1); }, true},
        {"a picture past the last", [](Bytes& b) { PutWordAt(b, first, 3); }, false},
        {"the announce picture of a document", [](Bytes& b) { PutWordAt(b, first, 0xFFFFFFFF); },
         false},
        {"a negative picture", [](Bytes& b) { PutWordAt(b, first, 0x80000000); }, false},
        {"one picture twice", [](Bytes& b) { PutWordAt(b, first, 2); }, false},
        {"a width of NaN", [&](Bytes& b) { PutDoubleAt(b, first + 4, nan); }, false},
        {"a width of 0", [](Bytes& b) { PutDoubleAt(b, first + 4, 0.0); }, false},
        {"a negative width", [](Bytes& b) { PutDoubleAt(b, first + 4, -0.75); }, false},
        {"a width mantissa of 1", [](Bytes& b) { PutDoubleAt(b, first + 4, 1.0); }, false},
        {"a height of infinity",
         [](Bytes& b) { PutDoubleAt(b, first + 20, std::numeric_limits<double>::infinity()); },
         false},
        {"a width exponent far below",
         [](Bytes& b) {
             PutWordAt(b, first + 12, 0);
             PutWordAt(b, first + 16, 0x80000000);
         },
         false},
        {"a height exponent far above", [](Bytes& b) { PutWordAt(b, first + 28, 1); }, false},
        {"an empty real part", [&](Bytes& b) { PutWordAt(b, firstRe, 0); }, false},
        {"a real part longer than the block", [&](Bytes& b) { PutWordAt(b, firstRe, 5000); }, false},
        {"a real part of four billion characters",
         [&](Bytes& b) { PutWordAt(b, firstRe, 0xFFFFFFFF); }, false},
        {"a real part that is no number", [&](Bytes& b) { b.at(firstRe + 5) = 'x'; }, false},
        {"an imaginary part of nan",
         [&](Bytes& b) {
             PutWordAt(b, firstIm, 3);
             b.at(firstIm + 4) = 'n';
             b.at(firstIm + 5) = 'a';
             b.at(firstIm + 6) = 'n';
         },
         false},
        {"a centre whose rounding is not the picture's",
         [&](Bytes& b) { b.at(firstRe + 4 + 1) = '0'; }, false},
        {"a width whose rounding is not the picture's",
         [](Bytes& b) { PutWordAt(b, first + 12, WordAt(b, first + 12) + 400); }, false},
    };
    const std::vector<Picture> pictures = Mixed();
    for (const Case& c : cases) {
        Bytes bytes = good;
        c.damage(bytes);
        Reader reader(methods);
        const uint32_t result = reader.Read(bytes);
        EXPECT_EQ(result, DOCIO_DAMAGED_DEEP) << c.what;
        EXPECT_EQ(reader.messages, std::vector<std::string>{"Damaged deep window in document "
                                                            "/docs/deep.zel"})
            << c.what;
        ASSERT_EQ(reader.doc.PictureCount(), 3) << c.what;
        EXPECT_EQ(reader.doc.Current(), 0) << c.what;
        for (int i = 0; i < 3; ++i) {
            const Picture& read = *reader.doc.PictureAt(i);
            Picture expected = AsRead(pictures[std::size_t(i)]);
            // Every record's own fields come through.
            Picture withoutDeep = read;
            withoutDeep.deep = expected.deep;
            EXPECT_EQ(withoutDeep, expected) << c.what << " picture " << i;
            if (read.deep.IsSet()) {
                EXPECT_EQ(read.deep, expected.deep) << c.what << " picture " << i;
            }
        }
        EXPECT_EQ(reader.doc.PictureAt(0)->deep.IsSet(), c.keepsFirst) << c.what;
        for (int k = AP_SET1; k <= AP_SET4; ++k)
            EXPECT_EQ(reader.app[std::size_t(k)], AsRead(app[std::size_t(k)])) << c.what;
    }
}

// Damage to the skipped records is found whatever the read mode, and a truncated block is a
// truncated file.
TEST_F(DeepDocTest, DamageInOtherReadModesAndTruncation)
{
    Bytes bytes = WriteMixed();
    PutWordAt(bytes, kBlockAt + 4, 7);
    for (uint32_t mode : {uint32_t(GF_MERGE), uint32_t(GF_PALETTES_ONLY)}) {
        Reader reader(methods, mode);
        EXPECT_EQ(reader.Read(bytes), DOCIO_DAMAGED_DEEP) << mode;
        EXPECT_EQ(reader.messages.size(), 1u) << mode;
        EXPECT_EQ(reader.flags.load() & GF_READ_MODES, 0u) << mode;
    }
    const Bytes whole = WriteMixed();
    const Bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(kBlockAt + 300));
    Reader reader(methods);
    EXPECT_EQ(reader.Read(cut), DOCIO_TRUNCATED);
    EXPECT_EQ(reader.doc.PictureCount(), 0);
}

// A document whose deep windows would need more records than a header may announce is
// refused with a message, and nothing is written.
TEST_F(DeepDocTest, DeepWindowsTooLargeForAFileAreRefused)
{
    CZelDoc doc(flags, app, methods);
    std::vector<std::string> messages;
    doc.SetMessageSink([&](const std::string& text) { messages.push_back(text); });
    const std::string re = "0.25" + std::string(kMaxCentreText - 10, '1');
    for (int i = 0; i < 4; ++i) {
        doc.AddPicture();
        doc.CurrentPicture()->CopyFrom(DeepPicture(TemplateId::Dark, re, re, "1e-1000"));
    }
    std::ostringstream out(std::ios::binary);
    doc.SetActivePalette(&active);
    EXPECT_EQ(doc.Write(out), DOCIO_TOO_MANY);
    EXPECT_TRUE(out.str().empty());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("deep windows need"), std::string::npos) << messages[0];
    EXPECT_TRUE(doc.Changed());

    // Three of them fit.
    doc.SelectPicture(0);
    doc.DeleteCurrent();
    std::ostringstream fits(std::ios::binary);
    EXPECT_EQ(doc.Write(fits), 0u);
    const std::string s = fits.str();
    Reader reader(methods);
    ASSERT_EQ(reader.Read(Bytes(s.begin(), s.end())), 0u);
    ASSERT_EQ(reader.doc.PictureCount(), 3);
    EXPECT_EQ(reader.doc.PictureAt(2)->deep.centreIm, re);
}

TEST(DeepRecordsTest, BlocksOfOtherIdentsAreReadPast)
{
    DeepEntry entry;
    entry.target = 1;
    entry.window.centreRe = "-0.5";
    entry.window.centreIm = "0.25";
    entry.window.width = WideNumber::Make(0.5, -300);
    entry.window.height = WideNumber::Make(0.75, -301);
    const std::vector<uint8_t> ours = EncodeDeepBlock({entry});
    ASSERT_EQ(ours.size(), kRecordSize);
    EXPECT_TRUE(EncodeDeepBlock({}).empty());

    std::vector<uint8_t> area(kRecordSize, 0xAB);  // a record of another ident
    area.insert(area.end(), ours.begin(), ours.end());
    area.insert(area.end(), kRecordSize, 0);
    const DeepDecodeResult found = DecodeDeepBlocks(area.data(), area.size(), 2, false);
    EXPECT_FALSE(found.damaged) << found.reason;
    EXPECT_EQ(found.entries, std::vector<DeepEntry>{entry});

    // The same entry for a file of one picture names no picture.
    const DeepDecodeResult past = DecodeDeepBlocks(area.data(), area.size(), 1, false);
    EXPECT_TRUE(past.damaged);
    EXPECT_TRUE(past.entries.empty());
}

// What the reader takes back, the writer stores; beyond it a window keeps its rounding only.
TEST(DeepRecordsTest, OnlyWindowsWithinTheBoundsAreStored)
{
    DeepWindow base;
    base.centreRe = "-0.5";
    base.centreIm = "0.25";
    base.width = WideNumber::Make(0.5, -300);
    base.height = WideNumber::Make(0.75, -301);
    ASSERT_TRUE(StorableDeepWindow(base));
    struct Case {
        const char* what;
        std::function<void(DeepWindow&)> change;
        bool storable;
    };
    const std::vector<Case> cases = {
        {"the deepest width", [](DeepWindow& w) { w.width.exponent = kMinDeepExponent; }, true},
        {"deeper", [](DeepWindow& w) { w.width.exponent = kMinDeepExponent - 1; }, false},
        {"a height too large", [](DeepWindow& w) { w.height.exponent = kMaxDeepExponent + 1; },
         false},
        {"a zero width", [](DeepWindow& w) { w.width = WideNumber{}; }, false},
        {"the largest centre", [](DeepWindow& w) { w.centreRe = "1.7976931348623157e308"; }, true},
        {"a centre past doubles", [](DeepWindow& w) { w.centreIm = "-1e309"; }, false},
        {"a centre of a million digits' exponent", [](DeepWindow& w) { w.centreRe = "1e1000000"; },
         false},
        {"a tiny centre", [](DeepWindow& w) { w.centreRe = "1e-1000000"; }, true},
        {"the longest centre",
         [](DeepWindow& w) { w.centreRe = "0." + std::string(kMaxCentreText - 2, '3'); }, true},
        {"a longer one",
         [](DeepWindow& w) { w.centreRe = "0." + std::string(kMaxCentreText - 1, '3'); }, false},
        {"no imaginary part", [](DeepWindow& w) { w.centreIm.clear(); }, false},
    };
    for (const Case& c : cases) {
        DeepWindow w = base;
        c.change(w);
        EXPECT_EQ(StorableDeepWindow(w), c.storable) << c.what;
        // The reader agrees with the writer.
        const std::vector<uint8_t> block = EncodeDeepBlock({DeepEntry{0, w}});
        const DeepDecodeResult read = DecodeDeepBlocks(block.data(), block.size(), 1, false);
        EXPECT_EQ(!read.damaged, c.storable) << c.what << ": " << read.reason;
    }
}

}  // namespace
}  // namespace zel
