#include "document/zel_doc.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/fractal_method.h"
#include "model/app_pictures.h"
#include "model/global_flags.h"
#include "temp_folder.h"
#include "test_pictures.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

constexpr size_t kHeaderBytes = 48;
constexpr uint32_t kKey = 0x7A454C31;

using Bytes = std::vector<uint8_t>;

uint32_t WordAt(const Bytes& b, size_t word)
{
    const size_t at = 4 * word;
    return uint32_t(b.at(at)) | uint32_t(b.at(at + 1)) << 8 | uint32_t(b.at(at + 2)) << 16 |
           uint32_t(b.at(at + 3)) << 24;
}

void SetWord(Bytes& b, size_t word, uint32_t v)
{
    for (size_t i = 0; i < 4; ++i)
        b.at(4 * word + i) = uint8_t(v >> (8 * i));
}

// Rewrites the sum word and keeps the check word consistent with it.
void SetSum(Bytes& b, uint32_t sum)
{
    SetWord(b, 0, sum);
    SetWord(b, 7, WordAt(b, 6) - sum + kKey);
}

size_t RecordAt(int record)
{
    return kHeaderBytes + 624 * size_t(record);
}

// A picture from a template, marked by its window so that it can be told apart.
Picture Marked(TemplateId id, double mark)
{
    Picture p = TemplatePicture(id);
    p.xmax = mark;
    return p;
}

// What a picture reads back as: the record keeps neither masks nor realParams.
Picture AsRead(Picture p)
{
    p.masks = 0;
    p.realParams = {};
    return p;
}

class ZelDocTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterMethods(methods);
        FillAppPictures(app);
        doc.SetMessageSink([this](const std::string& text) { messages.push_back(text); });
        active.Reset(&BuiltInTemplate(TemplateId::Design));
        active.xmin = -3.5;
        doc.SetActivePalette(&active);
    }

    // Adds pictures marked 1, 2, ... n; the document counts as unchanged afterwards.
    void AddPictures(int n)
    {
        for (int i = 0; i < n; ++i) {
            doc.AddPicture();
            doc.CurrentPicture()->xmax = PictureCount() + 0.0;
        }
        doc.SetChanged(false);
    }
    int PictureCount() const { return doc.PictureCount(); }
    std::vector<double> Marks() const
    {
        std::vector<double> marks;
        for (int i = 0; i < doc.PictureCount(); ++i)
            marks.push_back(doc.PictureAt(i)->xmax);
        return marks;
    }
    std::vector<double> DeletedMarks() const
    {
        std::vector<double> marks;
        for (int i = 0; i < doc.DeletedCount(); ++i)
            marks.push_back(doc.DeletedAt(i).xmax);
        return marks;
    }

    Bytes WriteImage(CZelDoc& from)
    {
        std::ostringstream out(std::ios::binary);
        EXPECT_EQ(from.Write(out), 0u);
        const std::string s = out.str();
        return Bytes(s.begin(), s.end());
    }
    Bytes WriteImage() { return WriteImage(doc); }
    uint32_t ReadImage(CZelDoc& into, const Bytes& bytes, const std::string& path = "/docs/a.zel")
    {
        std::istringstream in(std::string(bytes.begin(), bytes.end()), std::ios::binary);
        return into.Read(in, path);
    }
    uint32_t ReadImage(const Bytes& bytes) { return ReadImage(doc, bytes); }

    std::atomic<uint32_t> flags{0x800000};
    AppPictureTable app;
    MethodTable methods;
    Picture active;
    CZelDoc doc{flags, app, methods};
    std::vector<std::string> messages;
};

// ---------------------------------------------------------------------------------------------
// List operations and the status word

TEST_F(ZelDocTest, EmptyDocumentHasNoCurrentPicture)
{
    EXPECT_EQ(doc.Current(), -1);
    EXPECT_EQ(doc.CurrentPicture(), nullptr);
    EXPECT_EQ(doc.PictureAt(0), nullptr);
    EXPECT_EQ(doc.Status(0), DOC_AT_END | DOC_AT_START);
    EXPECT_FALSE(doc.Changed());
}

struct StatusCase {
    int pictures, current, span, deleted, erased;
    bool changed;
    uint32_t expected;
};

TEST_F(ZelDocTest, StatusWord)
{
    const StatusCase cases[] = {
        {0, -1, 0, 0, 0, false, 0xC0000},
        {0, -1, 1, 0, 0, false, 0xC0000},
        {3, 0, 0, 0, 0, false, 0x300000},
        {3, 0, 1, 0, 0, false, 0x380000},
        {3, 1, 1, 0, 0, false, 0x300000},
        {3, 2, 1, 0, 0, false, 0x340000},
        {3, 2, 0, 0, 0, false, 0x340000},
        {10, 3, 6, 0, 0, false, 0x300000},
        {10, 4, 6, 0, 0, false, 0x340000},
        {10, 0, 12, 0, 0, false, 0x3C0000},
        {3, -1, 0, 0, 0, false, 0x80000},
        {1, 0, 0, 1, 0, false, 0x740000},
        {1, 0, 0, 0, 2, false, 0xB40000},
        {1, 0, 0, 1, 1, true, 0xF50000},
    };
    for (const StatusCase& c : cases) {
        CZelDoc d(flags, app, methods);
        for (int i = 0; i < c.pictures + c.deleted + c.erased; ++i)
            d.AddPicture();
        for (int i = 0; i < c.deleted; ++i) {
            d.SelectPicture(0);
            d.DeleteCurrent();
        }
        for (int i = 0; i < c.erased; ++i) {
            d.SelectPicture(0);
            d.EraseCurrent();
        }
        d.SetChanged(c.changed);
        d.SelectPicture(c.current);
        EXPECT_EQ(d.Status(c.span), c.expected)
            << c.pictures << " pictures, current " << c.current << ", span " << c.span;
    }
}

struct MoveCase {
    int pictures, start, step, span;
    int current;
    uint32_t status;
};

TEST_F(ZelDocTest, MoveCurrent)
{
    const MoveCase cases[] = {
        {3, 0, -1, 1, -1, DOC_AT_START},
        {3, 2, 1, 1, 2, DOC_AT_END | DOC_HAS_CURRENT},
        {3, 0, 1, 1, 1, DOC_HAS_CURRENT},
        {3, 0, 5, 0, 2, DOC_AT_END | DOC_HAS_CURRENT},
        {3, 2, -5, 0, -1, DOC_AT_START},
        {3, 2, -2, 0, 0, DOC_HAS_CURRENT},
        {3, -1, 1, 1, 0, DOC_AT_START | DOC_HAS_CURRENT},
        {3, 1, 0, 0, 1, DOC_HAS_CURRENT},
        {0, -1, 1, 0, -1, DOC_AT_END | DOC_AT_START},
        {3, 1, 2147483647, 0, 2, DOC_AT_END | DOC_HAS_CURRENT},
        {3, 1, -2147483647 - 1, 0, -1, DOC_AT_START},
    };
    for (const MoveCase& c : cases) {
        CZelDoc d(flags, app, methods);
        for (int i = 0; i < c.pictures; ++i)
            d.AddPicture();
        d.SetChanged(false);
        d.SelectPicture(c.start);
        EXPECT_EQ(d.MoveCurrent(c.step, c.span), c.status) << c.start << " + " << c.step;
        EXPECT_EQ(d.Current(), c.current) << c.start << " + " << c.step;
    }
}

TEST_F(ZelDocTest, SelectFindAndPictureAt)
{
    AddPictures(3);
    EXPECT_EQ(doc.SelectPicture(1)->xmax, 2.0);
    EXPECT_EQ(doc.Current(), 1);
    EXPECT_EQ(doc.SelectPicture(3), nullptr);
    EXPECT_EQ(doc.Current(), -1);
    EXPECT_EQ(doc.SelectPicture(-2), nullptr);
    EXPECT_EQ(doc.PictureAt(-1), nullptr);
    EXPECT_EQ(doc.PictureAt(3), nullptr);

    const Picture* second = doc.PictureAt(1);
    EXPECT_EQ(doc.FindPicture(second), 1);
    int32_t index = 7;
    EXPECT_EQ(doc.CurrentPicture(&index), second);
    EXPECT_EQ(index, 1);
    const Picture stranger;
    EXPECT_EQ(doc.FindPicture(&stranger), -1);
    EXPECT_EQ(doc.Current(), -1);
}

TEST_F(ZelDocTest, RestoreRememberedStaysInsideTheList)
{
    AddPictures(3);
    const int cases[][2] = {{1, 1}, {2, 2}, {9, 2}, {-1, -1}, {-5, -1}};
    for (const auto& c : cases) {
        doc.SetRemembered(c[0]);
        EXPECT_EQ(doc.RestoreRemembered(), c[1]) << c[0];
        EXPECT_EQ(doc.Current(), c[1]);
    }
}

TEST_F(ZelDocTest, AddPictureAppendsAResetPictureAndMarksChanged)
{
    AddPictures(2);
    EXPECT_EQ(doc.AddPicture(), DOC_CHANGED | DOC_AT_END | DOC_HAS_CURRENT);
    EXPECT_EQ(doc.Current(), 2);
    EXPECT_EQ(*doc.CurrentPicture(), Picture());
    EXPECT_TRUE(doc.Changed());
    EXPECT_TRUE(doc.IsModified());
}

struct DeleteCase {
    int pictures, current;
    int currentAfter;
    std::vector<double> left;
};

TEST_F(ZelDocTest, DeleteCurrentKeepsTheIndexWithinTheList)
{
    const DeleteCase cases[] = {
        {3, 2, 1, {1, 2}},
        {3, 1, 1, {1, 3}},
        {3, 0, 0, {2, 3}},
        {1, 0, -1, {}},
    };
    for (const DeleteCase& c : cases) {
        for (bool erase : {false, true}) {
            CZelDoc d(flags, app, methods);
            for (int i = 0; i < c.pictures; ++i) {
                d.AddPicture();
                d.CurrentPicture()->xmax = i + 1.0;
            }
            d.SetChanged(false);
            d.SelectPicture(c.current);
            if (erase)
                d.EraseCurrent();
            else
                d.DeleteCurrent();
            EXPECT_EQ(d.Current(), c.currentAfter);
            std::vector<double> left;
            for (int i = 0; i < d.PictureCount(); ++i)
                left.push_back(d.PictureAt(i)->xmax);
            EXPECT_EQ(left, c.left);
            const Picture& moved = erase ? d.ErasedAt(0) : d.DeletedAt(0);
            EXPECT_EQ(moved.xmax, c.current + 1.0);
            EXPECT_EQ(d.DeletedCount(), erase ? 0 : 1);
            EXPECT_EQ(d.ErasedCount(), erase ? 1 : 0);
            EXPECT_TRUE(d.Changed());
        }
    }
}

TEST_F(ZelDocTest, DeleteWithoutCurrentPictureDoesNothing)
{
    AddPictures(2);
    doc.SelectPicture(-1);
    EXPECT_EQ(doc.DeleteCurrent(), DOC_AT_START);
    EXPECT_EQ(doc.EraseCurrent(), DOC_AT_START);
    EXPECT_EQ(doc.PictureCount(), 2);
    EXPECT_FALSE(doc.Changed());
}

TEST_F(ZelDocTest, UndeleteAllRestoresInDeletionOrderOrReversed)
{
    const struct {
        int fromFirst;
        std::vector<double> expected;
    } cases[] = {{1, {1, 2, 3}}, {0, {3, 2, 1}}};
    for (const auto& c : cases) {
        CZelDoc d(flags, app, methods);
        for (int i = 0; i < 3; ++i) {
            d.AddPicture();
            d.CurrentPicture()->xmax = i + 1.0;
        }
        for (int i = 0; i < 3; ++i) {
            d.SelectPicture(0);
            d.DeleteCurrent();
        }
        d.SetChanged(false);
        EXPECT_EQ(d.UndeleteAll(c.fromFirst), DOC_CHANGED | DOC_AT_END | DOC_HAS_CURRENT);
        std::vector<double> marks;
        for (int i = 0; i < d.PictureCount(); ++i)
            marks.push_back(d.PictureAt(i)->xmax);
        EXPECT_EQ(marks, c.expected);
        EXPECT_EQ(d.Current(), 2);
        EXPECT_EQ(d.DeletedCount(), 0);
    }
}

TEST_F(ZelDocTest, UndeleteOneTakesFirstOrLastAndMakesItCurrent)
{
    AddPictures(4);
    doc.SelectPicture(0);
    doc.DeleteCurrent();  // 1
    doc.DeleteCurrent();  // 2
    doc.DeleteCurrent();  // 3
    EXPECT_EQ(DeletedMarks(), (std::vector<double>{1, 2, 3}));
    doc.UndeleteOne(0);
    EXPECT_EQ(Marks(), (std::vector<double>{4, 3}));
    EXPECT_EQ(doc.Current(), 1);
    doc.UndeleteOne(1);
    EXPECT_EQ(Marks(), (std::vector<double>{4, 3, 1}));
    EXPECT_EQ(doc.Current(), 2);
    EXPECT_EQ(DeletedMarks(), (std::vector<double>{2}));
}

TEST_F(ZelDocTest, OperationsOnEmptyListsChangeNothing)
{
    AddPictures(1);
    EXPECT_EQ(doc.UndeleteOne(1), DOC_AT_END | DOC_HAS_CURRENT);
    EXPECT_EQ(doc.UndeleteAll(0), DOC_AT_END | DOC_HAS_CURRENT);
    EXPECT_EQ(doc.UneraseLast(), DOC_AT_END | DOC_HAS_CURRENT);
    EXPECT_EQ(doc.PictureCount(), 1);
    EXPECT_FALSE(doc.Changed());
}

TEST_F(ZelDocTest, AddPictureRecyclesTheLastErasedPicture)
{
    AddPictures(2);
    doc.SelectPicture(1);
    Picture* erasedObject = doc.CurrentPicture();
    doc.EraseCurrent();
    ASSERT_EQ(doc.ErasedCount(), 1);
    doc.AddPicture();
    EXPECT_EQ(doc.CurrentPicture(), erasedObject);
    EXPECT_EQ(*doc.CurrentPicture(), Picture());
    EXPECT_EQ(doc.ErasedCount(), 0);
    EXPECT_EQ(doc.UneraseLast(), DOC_CHANGED | DOC_AT_END | DOC_HAS_CURRENT);
    EXPECT_EQ(doc.PictureCount(), 2);
}

TEST_F(ZelDocTest, UneraseLastBringsBackTheLastErased)
{
    AddPictures(3);
    doc.SelectPicture(0);
    doc.EraseCurrent();  // 1
    doc.EraseCurrent();  // 2
    doc.SetChanged(false);
    doc.UneraseLast();
    EXPECT_EQ(Marks(), (std::vector<double>{3, 2}));
    EXPECT_EQ(doc.Current(), 1);
    EXPECT_TRUE(doc.Changed());
    EXPECT_EQ(doc.ErasedCount(), 1);
}

TEST_F(ZelDocTest, DeleteAllLeavesTheDocumentUnchanged)
{
    AddPictures(3);
    doc.SetChanged(true);
    EXPECT_EQ(doc.DeleteAll(), DOC_AT_END | DOC_AT_START | DOC_HAS_DELETED);
    EXPECT_EQ(doc.Current(), -1);
    EXPECT_FALSE(doc.Changed());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(DeletedMarks(), (std::vector<double>{1, 2, 3}));
}

TEST_F(ZelDocTest, EraseAllKeepsTheChangedState)
{
    for (bool changed : {false, true}) {
        CZelDoc d(flags, app, methods);
        d.AddPicture();
        d.AddPicture();
        d.SetChanged(changed);
        d.EraseAll();
        EXPECT_EQ(d.Current(), -1);
        EXPECT_EQ(d.ErasedCount(), 2);
        EXPECT_EQ(d.Changed(), changed == 1);
    }
}

TEST_F(ZelDocTest, EraseAllDeletedMovesInOrder)
{
    AddPictures(3);
    doc.SelectPicture(2);
    doc.EraseCurrent();  // 3
    doc.SelectPicture(0);
    doc.DeleteCurrent();  // 1
    doc.DeleteCurrent();  // 2
    doc.SetChanged(false);
    EXPECT_EQ(doc.EraseAllDeleted(), DOC_AT_END | DOC_AT_START | DOC_HAS_ERASED);
    ASSERT_EQ(doc.ErasedCount(), 3);
    EXPECT_EQ(doc.ErasedAt(0).xmax, 3.0);
    EXPECT_EQ(doc.ErasedAt(1).xmax, 1.0);
    EXPECT_EQ(doc.ErasedAt(2).xmax, 2.0);
    EXPECT_FALSE(doc.Changed());
}

TEST_F(ZelDocTest, NoModifiedFlagKeepsTheSavePromptAway)
{
    flags |= GF_NO_MODIFIED;
    doc.AddPicture();
    EXPECT_TRUE(doc.Changed());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.Status(0) & DOC_CHANGED, DOC_CHANGED);
}

TEST_F(ZelDocTest, NewDocumentIsUnchanged)
{
    doc.AddPicture();
    doc.EraseAll();
    doc.OnNewDocument();
    EXPECT_FALSE(doc.Changed());
    EXPECT_FALSE(doc.IsModified());
}

// ---------------------------------------------------------------------------------------------
// Writing and reading

TEST_F(ZelDocTest, EmptyDocumentWritesFiveRecords)
{
    const Bytes b = WriteImage();
    ASSERT_EQ(b.size(), kHeaderBytes + 5 * 624);
    const uint32_t expected[] = {5, 0, 4, 1, 0, 0};
    for (size_t w = 0; w < 6; ++w)
        EXPECT_EQ(WordAt(b, w), expected[w]) << "word " << w;
    const uint32_t mask = WordAt(b, 6);
    EXPECT_LT(mask, 1u << 26);
    EXPECT_EQ(WordAt(b, 7), mask - 5 + kKey);
    EXPECT_EQ(WordAt(b, 8), 156u);
    EXPECT_EQ(WordAt(b, 9), 4u);
    EXPECT_EQ(WordAt(b, 10), 4u);
    EXPECT_EQ(WordAt(b, 11), 0u);

    CZelDoc fresh(flags, app, methods);
    fresh.AddPicture();
    EXPECT_EQ(ReadImage(fresh, b), 0u);
    EXPECT_EQ(fresh.PictureCount(), 0);
    EXPECT_EQ(fresh.Current(), -1);
    EXPECT_TRUE(messages.empty());
}

TEST_F(ZelDocTest, RecordsFollowInTheirOrder)
{
    app[AP_SET1].xmax = 31;
    app[AP_SET4].xmax = 34;
    doc.AddPicture();
    doc.CurrentPicture()->xmax = 77;
    const Bytes b = WriteImage();
    ASSERT_EQ(b.size(), kHeaderBytes + 6 * 624);
    auto xmaxOf = [&](int record) {
        double x;
        std::memcpy(&x, &b.at(RecordAt(record) + 544), 8);
        return x;
    };
    EXPECT_EQ(xmaxOf(0), 31.0);
    EXPECT_EQ(xmaxOf(3), 34.0);
    double xmin;
    std::memcpy(&xmin, &b.at(RecordAt(4) + 552), 8);
    EXPECT_EQ(xmin, -3.5);  // the active palette
    EXPECT_EQ(xmaxOf(5), 77.0);
}

TEST_F(ZelDocTest, FullDocumentReadsBackIdentical)
{
    const TemplateId ids[] = {TemplateId::Default, TemplateId::Raised, TemplateId::Sunken,
                              TemplateId::Dark, TemplateId::Set2};
    std::vector<Picture> originals;
    for (int i = 0; i < 5; ++i) {
        Picture p = Marked(ids[i], 10.0 + i);
        p.masks = 0x100;
        p.realParams = {1.5, 2.5, 3.5, 4.5};
        p.intParams[0] = 7 + i;
        originals.push_back(p);
        doc.AddPicture();
        doc.CurrentPicture()->CopyFrom(p);
    }
    for (int k = 0; k < 4; ++k)
        app[size_t(AP_SET1 + k)] = Marked(ids[k], 100.0 + k);
    EXPECT_TRUE(doc.Changed());
    const Bytes b = WriteImage();
    EXPECT_FALSE(doc.Changed());
    EXPECT_FALSE(doc.IsModified());

    std::atomic<uint32_t> otherFlags{0};
    AppPictureTable otherApp;
    FillAppPictures(otherApp);
    CZelDoc other(otherFlags, otherApp, methods);
    other.AddPicture();
    EXPECT_EQ(ReadImage(other, b), 0u);
    ASSERT_EQ(other.PictureCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(*other.PictureAt(i), AsRead(originals[size_t(i)])) << "picture " << i;
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(otherApp[size_t(AP_SET1 + k)], AsRead(app[size_t(AP_SET1 + k)])) << "set " << k;
    EXPECT_EQ(otherApp[AP_DOC_PALETTE], AsRead(active));
    EXPECT_EQ(other.Current(), 0);
    EXPECT_FALSE(other.Changed());
    EXPECT_FALSE(other.IsModified());
    // The previous picture went to the erased list and was recycled for the first record.
    EXPECT_EQ(other.ErasedCount(), 0);
    EXPECT_EQ(otherFlags.load(), GF_SETS_LOADED);
    EXPECT_TRUE(messages.empty());
}

TEST_F(ZelDocTest, WrittenAgainGivesTheSameRecords)
{
    for (int i = 0; i < 3; ++i) {
        doc.AddPicture();
        doc.CurrentPicture()->CopyFrom(Marked(TemplateId::Dark, i));
    }
    const Bytes first = WriteImage();
    CZelDoc other(flags, app, methods);
    other.SetActivePalette(&active);
    ReadImage(other, first);
    const Bytes second = WriteImage(other);
    ASSERT_EQ(first.size(), second.size());
    // Headers differ only in the mask and check words; records must be byte-identical apart
    // from the reserved stretches.
    for (int r = 0; r < 8; ++r) {
        for (size_t at = 4; at < 608; ++at)
            ASSERT_EQ(first[RecordAt(r) + at], second[RecordAt(r) + at]) << r << ":" << at;
    }
}

TEST_F(ZelDocTest, MasksDifferBetweenFiles)
{
    const Bytes a = WriteImage();
    const Bytes b = WriteImage();
    EXPECT_NE(WordAt(a, 6), WordAt(b, 6));
}

TEST_F(ZelDocTest, SettingsFileHoldsNoPictures)
{
    AddPictures(2);
    doc.SetChanged(true);
    app[AP_STORED_ANNOUNCE] = Marked(TemplateId::Sunken, 99);
    flags |= GF_SAVE_SETTINGS | GF_SETTINGS_OK;
    const Bytes b = WriteImage();
    ASSERT_EQ(b.size(), kHeaderBytes + 6 * 624);
    const uint32_t expected[] = {6, 0, 4, 1, 1, 0};
    for (size_t w = 0; w < 6; ++w)
        EXPECT_EQ(WordAt(b, w), expected[w]) << "word " << w;
    EXPECT_EQ(flags & GF_SAVE_SETTINGS, 0u);
    // Writing the settings file does not save the document.
    EXPECT_TRUE(doc.Changed());

    // Read back at start-up: the active palette lands in slot 1, the announce picture in 9.
    std::atomic<uint32_t> startFlags{0x800000 | GF_SETTINGS_OK | GF_READ_SETTINGS};
    AppPictureTable startApp;
    FillAppPictures(startApp);
    CZelDoc start(startFlags, startApp, methods);
    start.AddPicture();
    start.SetChanged(true);
    EXPECT_EQ(ReadImage(start, b, "/home/u/ZelIni.Zel"), 0u);
    EXPECT_EQ(startApp[AP_LAST_USED], AsRead(active));
    EXPECT_EQ(startApp[AP_STORED_ANNOUNCE], AsRead(app[AP_STORED_ANNOUNCE]));
    EXPECT_EQ(startApp[AP_SET1], AsRead(app[AP_SET1]));
    EXPECT_EQ(start.PictureCount(), 1);
    EXPECT_TRUE(start.Changed());
    EXPECT_EQ(startFlags.load(), 0x800000 | GF_SETTINGS_OK | GF_SETTINGS_READ | GF_SETS_LOADED);
}

TEST_F(ZelDocTest, SettingsFileKeepsPaletteSetsThatADocumentSupplied)
{
    flags |= GF_SAVE_SETTINGS | GF_SETTINGS_OK;
    app[AP_SET2].xmax = 42;
    const Bytes b = WriteImage();

    AppPictureTable startApp;
    FillAppPictures(startApp);
    const Picture setBefore = startApp[AP_SET2];
    std::atomic<uint32_t> startFlags{GF_SETS_LOADED | GF_READ_SETTINGS | GF_SETTINGS_OK};
    CZelDoc start(startFlags, startApp, methods);
    EXPECT_EQ(ReadImage(start, b), 0u);
    EXPECT_EQ(startApp[AP_SET2], setBefore);
    EXPECT_EQ(startApp[AP_LAST_USED], AsRead(active));
}

TEST_F(ZelDocTest, SaveSettingsWithoutSettingsFileWritesTheDocument)
{
    AddPictures(2);
    flags |= GF_SAVE_SETTINGS;
    const Bytes b = WriteImage();
    EXPECT_EQ(WordAt(b, 1), 2u);
    EXPECT_EQ(WordAt(b, 4), 0u);
    EXPECT_EQ(flags & GF_SAVE_SETTINGS, 0u);
}

TEST_F(ZelDocTest, MergeAppendsPictures)
{
    AddPictures(3);
    const Bytes b = WriteImage();
    CZelDoc other(flags, app, methods);
    for (int i = 0; i < 2; ++i) {
        other.AddPicture();
        other.CurrentPicture()->xmax = 50.0 + i;
    }
    flags |= GF_MERGE;
    EXPECT_EQ(ReadImage(other, b), 0u);
    std::vector<double> marks;
    for (int i = 0; i < other.PictureCount(); ++i)
        marks.push_back(other.PictureAt(i)->xmax);
    EXPECT_EQ(marks, (std::vector<double>{50, 51, 1, 2, 3}));
    EXPECT_EQ(other.Current(), 0);
    EXPECT_EQ(flags & GF_MERGE, 0u);
}

TEST_F(ZelDocTest, PalettesOnlyLeavesTheListsAlone)
{
    Picture sunken = Marked(TemplateId::Sunken, 5);
    CZelDoc source(flags, app, methods);
    source.SetActivePalette(&sunken);
    source.AddPicture();
    const Bytes b = WriteImage(source);

    AddPictures(3);
    doc.SelectPicture(2);
    doc.SetChanged(true);
    flags |= GF_PALETTES_ONLY;
    EXPECT_EQ(ReadImage(b), 0u);
    EXPECT_EQ(doc.PictureCount(), 3);
    EXPECT_EQ(doc.Current(), 2);
    EXPECT_TRUE(doc.Changed());
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(app[AP_DOC_PALETTE], AsRead(sunken));
    EXPECT_EQ(flags & GF_PALETTES_ONLY, 0u);
}

TEST_F(ZelDocTest, PlainReadMovesThePreviousPicturesToErased)
{
    CZelDoc source(flags, app, methods);
    const Bytes b = WriteImage(source);
    AddPictures(2);
    EXPECT_EQ(ReadImage(b), 0u);
    EXPECT_EQ(doc.PictureCount(), 0);
    EXPECT_EQ(doc.ErasedCount(), 2);
    EXPECT_EQ(doc.Current(), -1);
}

struct HeaderCase {
    const char* name;
    void (*damage)(Bytes&);
};

TEST_F(ZelDocTest, InvalidHeadersReadNothing)
{
    const HeaderCase cases[] = {
        {"check word", [](Bytes& b) { SetWord(b, 7, WordAt(b, 7) + 1); }},
        {"mask word", [](Bytes& b) { SetWord(b, 6, WordAt(b, 6) ^ 0x10); }},
        {"sum 0", [](Bytes& b) { SetSum(b, 0); }},
        {"sum 1001", [](Bytes& b) { SetSum(b, 1001); }},
        {"sum negative", [](Bytes& b) { SetSum(b, uint32_t(-3)); }},
        {"record size 155", [](Bytes& b) { SetWord(b, 8, 155); }},
        {"record size 0", [](Bytes& b) { SetWord(b, 8, 0); }},
        {"sum not the counts", [](Bytes& b) { SetSum(b, 9); }},
        {"more pictures than summed", [](Bytes& b) { SetWord(b, 1, 900); }},
        {"negative count",
         [](Bytes& b) {
             SetWord(b, 1, uint32_t(-4));
             SetWord(b, 2, 11);
         }},
        {"short header", [](Bytes& b) { b.resize(20); }},
        {"empty file", [](Bytes& b) { b.clear(); }},
    };
    CZelDoc source(flags, app, methods);
    for (int i = 0; i < 3; ++i)
        source.AddPicture();
    const Bytes good = WriteImage(source);

    for (const HeaderCase& c : cases) {
        CZelDoc d(flags, app, methods);
        std::vector<std::string> seen;
        d.SetMessageSink([&](const std::string& text) { seen.push_back(text); });
        for (int i = 0; i < 2; ++i) {
            d.AddPicture();
            d.CurrentPicture()->xmax = 20.0 + i;
        }
        d.SelectPicture(1);
        Bytes b = good;
        c.damage(b);
        AppPictureTable appBefore = app;
        flags |= GF_MERGE;
        EXPECT_EQ(ReadImage(d, b), DOCIO_INVALID_FORMAT) << c.name;
        EXPECT_EQ(d.PictureCount(), 2) << c.name;
        EXPECT_EQ(d.ErasedCount(), 0) << c.name;
        EXPECT_EQ(d.Current(), 0) << c.name;
        EXPECT_TRUE(d.Changed()) << c.name;
        EXPECT_EQ(app, appBefore) << c.name;
        EXPECT_EQ(seen, std::vector<std::string>{"Invalid document format /docs/a.zel"}) << c.name;
        EXPECT_EQ(flags.load(), 0x800000u) << c.name;
    }
}

TEST_F(ZelDocTest, HeaderWithinLimitsIsAccepted)
{
    // Nine extra records to skip bring the sum to 15; the skipped records are not read.
    CZelDoc source(flags, app, methods);
    source.AddPicture();
    Bytes b = WriteImage(source);
    Bytes skipped(624 * 9, 0xEE);
    b.insert(b.begin() + std::ptrdiff_t(RecordAt(5)), skipped.begin(), skipped.end());
    SetWord(b, 5, 9);
    SetSum(b, 15);
    EXPECT_EQ(ReadImage(b), 0u);
    EXPECT_EQ(doc.PictureCount(), 1);
}

TEST_F(ZelDocTest, VersionThreeFileKeepsPalettesAndErasesPictures)
{
    CZelDoc source(flags, app, methods);
    for (int i = 0; i < 10; ++i)
        source.AddPicture();
    Picture dark = Marked(TemplateId::Dark, 3);
    source.SetActivePalette(&dark);
    app[AP_SET3].xmax = 33;
    Bytes b = WriteImage(source);
    SetWord(b, 9, 3);

    AppPictureTable otherApp;
    FillAppPictures(otherApp);
    CZelDoc other(flags, otherApp, methods);
    other.SetMessageSink([this](const std::string& text) { messages.push_back(text); });
    EXPECT_EQ(ReadImage(other, b), DOCIO_BAD_VERSION);
    EXPECT_EQ(other.PictureCount(), 0);
    EXPECT_EQ(other.ErasedCount(), 10);
    EXPECT_EQ(other.Current(), -1);
    EXPECT_EQ(otherApp[AP_SET3].xmax, 33.0);
    EXPECT_EQ(otherApp[AP_DOC_PALETTE].xmax, 3.0);
    EXPECT_EQ(messages, std::vector<std::string>{"Unsupported document version "});
}

TEST_F(ZelDocTest, UnknownMethodGoesToErased)
{
    AddPictures(3);
    Bytes b = WriteImage();
    std::memcpy(&b.at(RecordAt(5 + 1) + 4), "Jul!", 4);

    CZelDoc other(flags, app, methods);
    other.SetMessageSink([this](const std::string& text) { messages.push_back(text); });
    EXPECT_EQ(ReadImage(other, b), DOCIO_UNKNOWN_METHOD);
    std::vector<double> marks;
    for (int i = 0; i < other.PictureCount(); ++i)
        marks.push_back(other.PictureAt(i)->xmax);
    EXPECT_EQ(marks, (std::vector<double>{1, 3}));
    ASSERT_EQ(other.ErasedCount(), 1);
    EXPECT_EQ(other.ErasedAt(0).xmax, 2.0);
    EXPECT_EQ(messages, std::vector<std::string>{"Unknown document item "});
}

TEST_F(ZelDocTest, BothRecordProblemsAreReportedOnceEachInOrder)
{
    AddPictures(3);
    Bytes b = WriteImage();
    SetWord(b, 9, 5);
    std::memcpy(&b.at(RecordAt(5) + 4), "Jul!", 4);
    std::memcpy(&b.at(RecordAt(7) + 4), "Jul?", 4);
    CZelDoc other(flags, app, methods);
    other.SetMessageSink([this](const std::string& text) { messages.push_back(text); });
    EXPECT_EQ(ReadImage(other, b), DOCIO_BAD_VERSION | DOCIO_UNKNOWN_METHOD);
    EXPECT_EQ(messages,
              (std::vector<std::string>{"Unsupported document version ", "Unknown document item "}));
}

TEST_F(ZelDocTest, TruncatedFileKeepsWhatWasReadBeforeTheEnd)
{
    AddPictures(3);
    Bytes b = WriteImage();
    b.resize(RecordAt(5 + 2) + 100);

    CZelDoc other(flags, app, methods);
    other.SetMessageSink([this](const std::string& text) { messages.push_back(text); });
    flags |= GF_MERGE;
    EXPECT_EQ(ReadImage(other, b), DOCIO_TRUNCATED);
    std::vector<double> marks;
    for (int i = 0; i < other.PictureCount(); ++i)
        marks.push_back(other.PictureAt(i)->xmax);
    EXPECT_EQ(marks, (std::vector<double>{1, 2}));
    EXPECT_EQ(other.Current(), 0);
    // The document is not its file: closing it asks to save.
    EXPECT_TRUE(other.Changed());
    EXPECT_EQ(messages, std::vector<std::string>{"Unexpected end of document /docs/a.zel"});
    EXPECT_EQ(flags.load(), 0x800000u | GF_SETS_LOADED);
}

TEST_F(ZelDocTest, EveryTruncationReadsOnlyWholeRecords)
{
    AddPictures(3);
    const Bytes full = WriteImage();
    for (size_t size = 0; size < full.size(); size += 13) {
        Bytes b(full.begin(), full.begin() + std::ptrdiff_t(size));
        CZelDoc other(flags, app, methods);
        const uint32_t result = ReadImage(other, b);
        const int64_t whole = (int64_t(size) - int64_t(RecordAt(5))) / 624;
        EXPECT_EQ(result, size < kHeaderBytes ? DOCIO_INVALID_FORMAT : DOCIO_TRUNCATED) << size;
        EXPECT_EQ(other.PictureCount(), size < RecordAt(5) ? 0 : whole) << size;
        EXPECT_EQ(flags & GF_READ_MODES, 0u);
    }
}

TEST_F(ZelDocTest, OneShotModesAreClearedEvenByABadFile)
{
    for (uint32_t mode : {GF_MERGE, GF_PALETTES_ONLY, GF_READ_SETTINGS}) {
        flags = 0x800000 | mode;
        EXPECT_EQ(ReadImage(Bytes(10, 0)), DOCIO_INVALID_FORMAT);
        EXPECT_EQ(flags.load(), 0x800000u) << mode;
    }
}

TEST_F(ZelDocTest, BadSettingsFileLeavesTheDocumentAlone)
{
    AddPictures(2);
    doc.SelectPicture(1);
    doc.SetChanged(true);
    flags |= GF_READ_SETTINGS;
    EXPECT_EQ(ReadImage(Bytes(48, 0)), DOCIO_INVALID_FORMAT);
    EXPECT_EQ(doc.Current(), 1);
    EXPECT_TRUE(doc.Changed());
    EXPECT_EQ(flags & (GF_SETTINGS_READ | GF_SETS_LOADED), 0u);
}

TEST_F(ZelDocTest, TheLargestDocumentFitsAndALargerOneIsRefused)
{
    for (int i = 0; i < 995; ++i)
        doc.AddPicture();
    const Bytes b = WriteImage();
    EXPECT_EQ(WordAt(b, 0), 1000u);
    CZelDoc other(flags, app, methods);
    EXPECT_EQ(ReadImage(other, b), 0u);
    EXPECT_EQ(other.PictureCount(), 995);

    doc.AddPicture();
    std::ostringstream out(std::ios::binary);
    EXPECT_EQ(doc.Write(out), DOCIO_TOO_MANY);
    EXPECT_TRUE(out.str().empty());
    EXPECT_TRUE(doc.Changed());
    EXPECT_EQ(messages,
              std::vector<std::string>{"Too many pictures for one document (at most 995): 996"});
}

TEST_F(ZelDocTest, SettingsFileIsWrittenWhateverTheNumberOfPictures)
{
    for (int i = 0; i < 996; ++i)
        doc.AddPicture();
    flags |= GF_SAVE_SETTINGS | GF_SETTINGS_OK;
    std::ostringstream out(std::ios::binary);
    EXPECT_EQ(doc.Write(out), 0u);
    EXPECT_EQ(out.str().size(), kHeaderBytes + 6 * 624);
}

// ---------------------------------------------------------------------------------------------
// Files

class ZelDocFileTest : public ZelDocTest {
protected:
    std::string PathOf(const char* name) const { return temp.PathOf(name); }
    static Bytes Contents(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    static void Put(const std::string& path, const Bytes& b)
    {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }
    size_t FilesInDir() const { return temp.Entries().size(); }

    TempFolder temp;
    const fs::path& dir = temp.Path();
};

TEST_F(ZelDocFileTest, SaveThenOpen)
{
    AddPictures(2);
    doc.SetChanged(true);
    const std::string path = PathOf("two.zel");
    EXPECT_EQ(doc.Save(path), 0u);
    EXPECT_EQ(doc.PathName(), path);
    EXPECT_FALSE(doc.Changed());
    EXPECT_EQ(Contents(path).size(), kHeaderBytes + 7 * 624);
    EXPECT_EQ(FilesInDir(), 1u);

    CZelDoc other(flags, app, methods);
    EXPECT_EQ(other.Open(path), 0u);
    EXPECT_EQ(other.PathName(), path);
    EXPECT_EQ(other.PictureCount(), 2);
}

TEST_F(ZelDocFileTest, SaveReplacesTheOldFile)
{
    const std::string path = PathOf("doc.zel");
    Put(path, Bytes(5000, 0xAB));
    AddPictures(1);
    EXPECT_EQ(doc.Save(path), 0u);
    EXPECT_EQ(Contents(path).size(), kHeaderBytes + 6 * 624);
    EXPECT_EQ(FilesInDir(), 1u);
}

TEST_F(ZelDocFileTest, RefusedSaveLeavesTheOldFile)
{
    const std::string path = PathOf("big.zel");
    const Bytes old(300, 0x5A);
    Put(path, old);
    for (int i = 0; i < 996; ++i)
        doc.AddPicture();
    EXPECT_EQ(doc.Save(path), DOCIO_TOO_MANY);
    EXPECT_EQ(Contents(path), old);
    EXPECT_EQ(FilesInDir(), 1u);
    EXPECT_TRUE(doc.PathName().empty());
    EXPECT_TRUE(doc.Changed());
}

TEST_F(ZelDocFileTest, FailedSaveKeepsTheDocumentChanged)
{
    AddPictures(1);
    doc.SetChanged(true);
    doc.SetPathName("/somewhere/old.zel");
    flags |= GF_SAVE_SETTINGS;
    const std::string path = PathOf("missing/folder/doc.zel");
    EXPECT_EQ(doc.Save(path), DOCIO_WRITE_FAILED);
    EXPECT_TRUE(doc.Changed());
    EXPECT_EQ(doc.PathName(), "/somewhere/old.zel");
    EXPECT_EQ(messages, std::vector<std::string>{"Can't create " + path});
    EXPECT_EQ(flags & GF_SAVE_SETTINGS, 0u);
}

TEST_F(ZelDocFileTest, SettingsSaveKeepsTheDocumentName)
{
    doc.SetPathName("/docs/mine.zel");
    flags |= GF_SAVE_SETTINGS | GF_SETTINGS_OK;
    const std::string path = PathOf("ZelIni.Zel");
    EXPECT_EQ(doc.Save(path), 0u);
    EXPECT_EQ(doc.PathName(), "/docs/mine.zel");
    EXPECT_EQ(Contents(path).size(), kHeaderBytes + 6 * 624);
}

TEST_F(ZelDocFileTest, OpenOfAMissingFile)
{
    doc.SetPathName("/docs/mine.zel");
    flags |= GF_MERGE;
    const std::string path = PathOf("nothing.zel");
    EXPECT_EQ(doc.Open(path), DOCIO_CANT_OPEN);
    EXPECT_EQ(messages, std::vector<std::string>{"Can't open " + path + ": No such file or directory"});
    EXPECT_EQ(doc.PathName(), "/docs/mine.zel");
    EXPECT_EQ(flags & GF_MERGE, 0u);
}

TEST_F(ZelDocFileTest, OpenOfAnInvalidFileKeepsTheDocumentName)
{
    const std::string path = PathOf("picture.bmp");
    Put(path, Bytes(700, 0x42));
    AddPictures(2);
    doc.SetPathName("/docs/mine.zel");
    EXPECT_EQ(doc.Open(path), DOCIO_INVALID_FORMAT);
    EXPECT_EQ(doc.PathName(), "/docs/mine.zel");
    EXPECT_EQ(doc.PictureCount(), 2);
}

TEST_F(ZelDocFileTest, OpenOfATruncatedFileLeavesTheDocumentUntitled)
{
    AddPictures(3);
    const std::string path = PathOf("cut.zel");
    ASSERT_EQ(doc.Save(path), 0u);
    Bytes b = Contents(path);
    b.resize(b.size() - 1);
    Put(path, b);

    CZelDoc other(flags, app, methods);
    other.SetPathName("/docs/mine.zel");
    EXPECT_EQ(other.Open(path), DOCIO_TRUNCATED);
    EXPECT_TRUE(other.PathName().empty());
    EXPECT_EQ(other.PictureCount(), 2);
}

TEST_F(ZelDocFileTest, NamesAreFullPaths)
{
    const fs::path before = fs::current_path();
    fs::current_path(dir);
    const uint32_t saved = doc.Save("relative.zel");
    const std::string savedName = doc.PathName();
    const uint32_t opened = doc.Open("missing.zel");
    fs::current_path(before);
    EXPECT_EQ(saved, 0u);
    EXPECT_EQ(savedName, PathOf("relative.zel"));
    EXPECT_EQ(opened, DOCIO_CANT_OPEN);
    EXPECT_EQ(messages, std::vector<std::string>{"Can't open " + PathOf("missing.zel") + ": No such file or directory"});
}

TEST_F(ZelDocFileTest, PalettesOnlyOpenKeepsTheDocumentName)
{
    CZelDoc source(flags, app, methods);
    const std::string path = PathOf("palettes.zel");
    ASSERT_EQ(source.Save(path), 0u);
    doc.SetPathName("/docs/mine.zel");
    flags |= GF_PALETTES_ONLY;
    EXPECT_EQ(doc.Open(path), 0u);
    EXPECT_EQ(doc.PathName(), "/docs/mine.zel");
}

}  // namespace
}  // namespace zel
