#include "shell/startup_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "model/global_flags.h"
#include "platform/settings_store.h"
#include "fifo_guard.h"
#include "temp_folder.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

struct Read {
    uint32_t flags = GF_INITIAL;
    int32_t announce = 0;
    StoredSettings stored;
    std::string message;
};

Read ReadFrom(MemorySettingsStore& store)
{
    Read r;
    r.message = ReadStoredSettings(store, r.flags, r.announce, r.stored);
    return r;
}

TEST(StoredSettingsTest, NothingStoredGivesTheDefaults)
{
    MemorySettingsStore store;
    Read r = ReadFrom(store);
    EXPECT_EQ(r.flags, 0x800000u);
    EXPECT_EQ(r.announce, 0);
    EXPECT_EQ(r.message, "");
    EXPECT_FALSE(r.stored.windowPositionRead);
}

TEST(StoredSettingsTest, FlagsAreMaskedAndAnnounceSevenReadsZero)
{
    struct Case {
        const char* stored;
        uint32_t flags;
        int32_t announce;
    } cases[] = {
        {"7", 0x40800000u, 0},
        {"3", 0x40800000u, 3},
        {"6", 0x40800000u, 6},
        // Settings-file state and the registered bit of the stored value are ignored.
        {"1343488", 0x40800000u, 0},                 // 0x148000: GF_SETTINGS_READ | 0x40000 | 0x8000
        {"1073741824", 0x40800000u, 0},              // 0x40000000
        {"0x0F017F05", 0x4F817F00u, 5},
        {"4294967295", 0x4F817F00u, 0},
        {"-1", 0x4F817F00u, 0},
        {"0x5400", 0x40805400u, 0},
    };
    for (const Case& c : cases) {
        MemorySettingsStore store;
        store.SetValue("GlobalFlags", c.stored);
        Read r = ReadFrom(store);
        EXPECT_EQ(r.flags, c.flags) << c.stored;
        EXPECT_EQ(r.announce, c.announce) << c.stored;
        EXPECT_EQ(r.message, "") << c.stored;
    }
}

TEST(StoredSettingsTest, RunTimeBitsSurviveTheRead)
{
    MemorySettingsStore store;
    store.SetValue("GlobalFlags", "0");
    Read r;
    r.flags = GF_INITIAL | GF_HELP_MODE | GF_EXPORTING | 0x5;
    r.message = ReadStoredSettings(store, r.flags, r.announce, r.stored);
    EXPECT_EQ(r.flags, GF_INITIAL | GF_HELP_MODE | GF_EXPORTING | 0x5 | GF_REGISTERED);
}

TEST(StoredSettingsTest, NonsenseFlagsOfAnExistingKeyAreReportedAndIgnored)
{
    for (const char* nonsense : {"abc", "", "12x", "99999999999", "0x", "1.5"}) {
        MemorySettingsStore store;
        store.SetValue("GlobalFlags", nonsense);
        Read r = ReadFrom(store);
        EXPECT_EQ(r.flags, 0x800000u) << nonsense;
        EXPECT_EQ(r.announce, 0) << nonsense;
        EXPECT_EQ(r.message, "Can't open key HKEY_CURRENT_USER\\Software\\Quillfen\\Zel") << nonsense;
    }
}

TEST(StoredSettingsTest, UnreadableSectionIsReportedAndRunsUnregistered)
{
    MemorySettingsStore store;
    store.SetValue("GlobalFlags", "1024");
    store.SetValue("ZelIni", "/x");
    store.readable = false;
    Read r = ReadFrom(store);
    EXPECT_EQ(r.flags, 0x800000u);
    EXPECT_EQ(r.stored.zelIni, "");
    EXPECT_EQ(r.message, "Can't open key HKEY_CURRENT_USER\\Software\\Quillfen\\Zel");
}

TEST(StoredSettingsTest, TextsAreReadAndOverlongOnesDropped)
{
    MemorySettingsStore store;
    store.SetValue("GlobalFlags", "0");
    store.SetValue("ZelIni", "${HOME}/Quillfen/Zel/ZelIni.Zel");
    store.SetValue("BitmapFile", std::string(512, 'b'));
    store.SetValue("WindowPosition", "1,2,3,4");
    store.recent = {"a.zel", "b.zel", "c.zel", "d.zel", "e.zel"};
    Read r = ReadFrom(store);
    EXPECT_EQ(r.stored.zelIni, "${HOME}/Quillfen/Zel/ZelIni.Zel");
    EXPECT_EQ(r.stored.bitmapFile, "");
    EXPECT_TRUE(r.stored.windowPositionRead);
    EXPECT_EQ(r.stored.windowPosition, "1,2,3,4");
    EXPECT_EQ(r.stored.recentFiles.size(), 4u);
}

TEST(WindowRectTest, DefaultsForCommonScreens)
{
    EXPECT_EQ(DefaultWindowRect(1024, 768), (PixelRect{112, 34, 912, 734}));
    EXPECT_EQ(DefaultWindowRect(640, 480), (PixelRect{57, 10, 582, 470}));
    EXPECT_EQ(DefaultWindowRect(840, 600), (PixelRect{89, 10, 751, 590}));
    EXPECT_EQ(DefaultWindowRect(1920, 1080), (PixelRect{560, 190, 1360, 890}));
}

TEST(WindowRectTest, StoredRectanglesAcceptedOrRejected)
{
    struct Case {
        const char* text;
        bool stored;
        PixelRect rect;
    } cases[] = {
        {"10,10,50,50", false, {112, 34, 912, 734}},     // 40 wide
        {"100,50,700,600", true, {100, 50, 700, 600}},
        {" 100 , 50 , 700 , 600", true, {100, 50, 700, 600}},
        {"-256,-10,500,500", true, {-256, -10, 500, 500}},
        {"-257,0,500,500", false, {112, 34, 912, 734}},  // too far left
        {"0,-11,500,500", false, {112, 34, 912, 734}},   // too high
        {"924,0,1100,500", true, {924, 0, 1100, 500}},
        {"925,0,1100,500", false, {112, 34, 912, 734}},
        {"0,669,500,800", false, {112, 34, 912, 734}},   // top > H - 100
        {"0,0,1034,500", true, {0, 0, 1034, 500}},        // width W + 10
        {"0,0,1035,500", false, {112, 34, 912, 734}},
        {"0,0,500,788", true, {0, 0, 500, 788}},          // height H + 20
        {"0,0,500,789", false, {112, 34, 912, 734}},
        {"100,50,700", false, {112, 34, 912, 734}},       // a number missing
        {"", false, {112, 34, 912, 734}},
        {"junk", false, {112, 34, 912, 734}},
        {"99999999999,0,99999999999,500", false, {112, 34, 912, 734}},
        // The third comma lies beyond the 40 characters searched.
        {"100,                                  50,700,600", false, {112, 34, 912, 734}},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        WindowPlacement p = ChooseWindowRect(&text, 1024, 768);
        EXPECT_EQ(p.stored, c.stored) << c.text;
        EXPECT_EQ(p.rejected, !c.stored) << c.text;
        EXPECT_EQ(p.rect, c.rect) << c.text;
    }
    WindowPlacement none = ChooseWindowRect(nullptr, 640, 480);
    EXPECT_FALSE(none.stored);
    EXPECT_EQ(none.rect, (PixelRect{57, 10, 582, 470}));
}

TEST(WindowRectTest, StoredFormIsPlainDecimals)
{
    EXPECT_EQ(FormatWindowPosition({-5, 10, 700, 600}), "-5,10,700,600");
}

TEST(FlatBarsTest, RuleByRegistrationAndVersion)
{
    const uint32_t unregistered = GF_INITIAL;
    EXPECT_EQ(ApplyFlatBarsRule(unregistered, 0x40047) & GF_FLAT_BARS, 0u);
    EXPECT_EQ(ApplyFlatBarsRule(unregistered, 0x40048) & GF_FLAT_BARS, GF_FLAT_BARS);
    EXPECT_EQ(ApplyFlatBarsRule(unregistered, 0xFFFFFFFF) & GF_FLAT_BARS, GF_FLAT_BARS);
    const uint32_t registeredFlat = GF_REGISTERED | GF_FLAT_BARS;
    EXPECT_EQ(ApplyFlatBarsRule(registeredFlat, 0x40046) & GF_FLAT_BARS, 0u);
    EXPECT_EQ(ApplyFlatBarsRule(registeredFlat, 0x40047) & GF_FLAT_BARS, GF_FLAT_BARS);
    EXPECT_EQ(ApplyFlatBarsRule(GF_REGISTERED, 0x60000) & GF_FLAT_BARS, 0u);
}

TEST(SettingsPathTest, ExpandsReferencesAndKeepsUnknownOnes)
{
    std::map<std::string, std::string> env = {{"HOME", "/home/u"}, {"X", "x1"}};
    EnvLookup lookup = [&](const std::string& name) -> std::optional<std::string> {
        auto it = env.find(name);
        if (it == env.end()) return std::nullopt;
        return it->second;
    };
    EXPECT_EQ(ExpandPath("${HOME}/.local/share/Quillfen/Zel/ZelIni.Zel", lookup),
              "/home/u/.local/share/Quillfen/Zel/ZelIni.Zel");
    EXPECT_EQ(ExpandPath("$HOME/a$X/$NOPE/${}$", lookup), "/home/u/ax1/$NOPE/${}$");
    env["HOME"] = std::string(600, 'h');
    EXPECT_EQ(ExpandPath("$HOME/ZelIni.Zel", lookup), std::nullopt);
}

TEST(SettingsPathTest, DefaultPathEndsWithTheSettingsFolders)
{
    const std::string path = DefaultSettingsPath();
    EXPECT_NE(path.find("/Quillfen/Zel/ZelIni.Zel"), std::string::npos) << path;
    EXPECT_EQ(path[0], '$');
}

TEST(SpareColourTest, OnlyColourWordsSurviveTheSettingsFile)
{
    EXPECT_EQ(SpareColourFromReal(double(0x00123456)), 0x00123456u);
    EXPECT_EQ(SpareColourFromReal(double(0x00FFFFFF)), 0x00FFFFFFu);
    EXPECT_EQ(SpareColourFromReal(double(0x01000000)), 0u);
    EXPECT_EQ(SpareColourFromReal(double(0xFFFFFFFFu)), 0u);
    EXPECT_EQ(SpareColourFromReal(-1.0), 0u);
    EXPECT_EQ(SpareColourFromReal(1e300), 0u);
    EXPECT_EQ(SpareColourFromReal(std::nan("")), 0u);
    EXPECT_EQ(SpareColourFromReal(1.1), 1u);
}

class PrepareSettingsFileTest : public TempFolderTest {
protected:
    const fs::path& root = folder;
};

TEST_F(PrepareSettingsFileTest, ExistingFileIsToBeRead)
{
    const fs::path file = root / "ZelIni.Zel";
    std::ofstream(file) << "x";
    std::string scratch;
    EXPECT_EQ(PrepareSettingsFile(file.string(), scratch), GF_SETTINGS_OK | GF_READ_SETTINGS);
    EXPECT_EQ(scratch, "");
}

TEST_F(PrepareSettingsFileTest, MissingFoldersAndFileAreCreatedButNotRead)
{
    const fs::path file = root / "Quillfen" / "Zel" / "ZelIni.Zel";
    std::string scratch;
    EXPECT_EQ(PrepareSettingsFile(file.string(), scratch), GF_SETTINGS_OK);
    EXPECT_TRUE(fs::is_regular_file(file));
    EXPECT_EQ(fs::file_size(file), 0u);
    EXPECT_FALSE(fs::is_directory(file));
}

// An empty file holds no settings yet (a start that ended before the first write leaves one):
// it is used, but there is nothing to read from it.
TEST_F(PrepareSettingsFileTest, AnEmptyFileIsUsedButNotRead)
{
    const fs::path file = root / "ZelIni.Zel";
    std::ofstream(file).flush();
    ASSERT_EQ(fs::file_size(file), 0u);
    std::string scratch;
    EXPECT_EQ(PrepareSettingsFile(file.string(), scratch), GF_SETTINGS_OK);
    EXPECT_EQ(scratch, "");
}

TEST_F(PrepareSettingsFileTest, FolderThatCannotBeCreatedIsNamed)
{
    std::ofstream(root / "Quillfen") << "a file in the way";
    const fs::path file = root / "Quillfen" / "Zel" / "ZelIni.Zel";
    std::string scratch;
    EXPECT_EQ(PrepareSettingsFile(file.string(), scratch), 0u);
    EXPECT_EQ(scratch, "Can't create " + (root / "Quillfen").string());
}

TEST_F(PrepareSettingsFileTest, FileThatCannotBeCreatedIsNamed)
{
    fs::create_directories(root / "Zel" / "ZelIni.Zel" / "inner");
    const fs::path file = root / "Zel" / "ZelIni.Zel";
    std::string scratch;
    EXPECT_EQ(PrepareSettingsFile(file.string(), scratch), 0u);
    EXPECT_EQ(scratch, "Can't open " + file.string());
}

TEST_F(PrepareSettingsFileTest, FifoIsRefusedWithoutWaiting)
{
    const fs::path file = root / "ZelIni.Zel";
    ASSERT_TRUE(MakeFifo(file.string()));
    std::string scratch;
    uint32_t result = 1;
    EXPECT_TRUE(EndsWithoutWaitingOn(file.string(),
                                     [&] { result = PrepareSettingsFile(file.string(), scratch); }));
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(scratch, "Can't open " + file.string());
    EXPECT_TRUE(fs::is_fifo(file));
}

TEST_F(PrepareSettingsFileTest, EmptyPathFails)
{
    std::string scratch;
    EXPECT_EQ(PrepareSettingsFile("", scratch), 0u);
    EXPECT_EQ(scratch, "Can't create ");
}

}  // namespace
}  // namespace zel
