#include "shell/options_rules.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/global_flags.h"
#include "model/picture.h"
#include "platform/settings_store.h"
#include "shell/app_state.h"
#include "temp_folder.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

TEST(OptionsStateTest, SetAndClearedBitsAreRelativeToTheStart)
{
    struct Case {
        uint32_t initial, checked, set, cleared;
    };
    const Case cases[] = {
        {0, 0, 0, 0},
        {0, GF_MISC | GF_FLAT_BARS, GF_MISC | GF_FLAT_BARS, 0},
        {GF_FAST_EDIT | GF_SETUP_FILE, GF_FAST_EDIT | GF_SETUP_FILE, 0, 0},
        {GF_FAST_EDIT | GF_SETUP_FILE, GF_SETUP_FILE | GF_LARGE_DIALOG, GF_LARGE_DIALOG, GF_FAST_EDIT},
        // Bits of the start that no box shows are never cleared.
        {GF_INFO_MENU | GF_MISC2 | GF_MISC, 0, 0, GF_MISC},
    };
    for (const Case& c : cases) {
        OptionsState state;
        state.initial = c.initial;
        state.Recompute(c.checked);
        EXPECT_EQ(state.setBits, c.set) << std::hex << c.initial << " " << c.checked;
        EXPECT_EQ(state.clearedBits, c.cleared) << std::hex << c.initial << " " << c.checked;
    }
}

TEST(OptionsStateTest, RegisterIsOfferedUnlessNothingWouldChange)
{
    OptionsState state;
    state.choice = 2;
    EXPECT_TRUE(state.RegisterEnabled(false, 2));  // an unregistered program can always register
    EXPECT_FALSE(state.RegisterEnabled(true, 2));
    EXPECT_TRUE(state.RegisterEnabled(true, 3));
    state.sizeAndPosition = true;
    EXPECT_TRUE(state.RegisterEnabled(true, 2));
    state.sizeAndPosition = false;
    state.clearedBits = GF_FAST_EDIT;
    EXPECT_TRUE(state.RegisterEnabled(true, 2));
    state.clearedBits = 0;
    state.setBits = GF_BASE_OPTION;
    EXPECT_TRUE(state.RegisterEnabled(true, 2));
}

TEST(OptionsStateTest, ThisNeedsAMandelbrotPictureHoldingTheDefaultWindow)
{
    struct Case {
        const char* name;
        bool gallery;
        uint32_t ident;
        double xmax, xmin, ymax, ymin;
        bool allowed;
    };
    const Case cases[] = {
        {"default window", false, kZelIdent, 1.1, -2.2, 1.2, -1.2, true},
        {"wider", false, kZelIdent, 3, -3, 3, -3, true},
        {"zoomed in", false, kZelIdent, 1.0, -2.2, 1.2, -1.2, false},
        {"cut at the bottom", false, kZelIdent, 1.1, -2.2, 1.2, -1.1, false},
        {"in the gallery", true, kZelIdent, 1.1, -2.2, 1.2, -1.2, false},
        {"another method", false, MakeIdent('$', 'J', 'u', 'l'), 1.1, -2.2, 1.2, -1.2, false},
    };
    for (const Case& c : cases) {
        Picture picture;
        picture.ident = c.ident;
        picture.xmax = c.xmax;
        picture.xmin = c.xmin;
        picture.ymax = c.ymax;
        picture.ymin = c.ymin;
        EXPECT_EQ(ThisAllowed(c.gallery, &picture), c.allowed) << c.name;
    }
    EXPECT_FALSE(ThisAllowed(false, nullptr));
}

TEST(OptionsStateTest, StoredValueCarriesChoiceAndRegistrationButNoOneShotState)
{
    const uint32_t initial = GF_FAST_EDIT | GF_NO_MODIFIED | GF_CUR_OBJECT | GF_SETUP_FILE | 0x5;
    const uint32_t value = RegisterValue(initial, GF_MISC, GF_FAST_EDIT, 3);
    EXPECT_EQ(value, GF_MISC | GF_SETUP_FILE | GF_REGISTERED | 3u);
    EXPECT_EQ(value & (GF_NO_MODIFIED | GF_CUR_OBJECT), 0u);
}

class RecordingHost : public OptionsHost {
public:
    void RegisterShell() override { ++registered; }
    void UnregisterShell() override { ++unregistered; }
    void RunFastEdit() override { ++fastEdits; }
    bool WriteSettingsFile() override
    {
        ++settingsWrites;
        return true;
    }
    PixelRect WindowRectNow() override { return {10, 20, 610, 470}; }
    std::string BitmapPath() override { return "/pictures/Zel.Bmp"; }
    void AddMessage(const std::string& text, bool newLine) override
    {
        EXPECT_TRUE(newLine);
        messages.push_back(text);
    }
    int registered = 0, unregistered = 0, fastEdits = 0, settingsWrites = 0;
    std::vector<std::string> messages;
};

// A settings store and a data folder of our own; the settings file goes below it.
class RegisterTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        App().Reset();
        const char* old = std::getenv("XDG_DATA_HOME");
        if (old) oldDataHome = old;
        hadDataHome = old != nullptr;
        setenv("XDG_DATA_HOME", root.c_str(), 1);
        file = root / "Quillfen" / "Zel" / "ZelIni.Zel";
    }
    void TearDown() override
    {
        if (hadDataHome)
            setenv("XDG_DATA_HOME", oldDataHome.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        App().Reset();
    }
    uint32_t StoredFlags() { return store.ReadNumber(kValueGlobalFlags).value_or(0); }
    // The settings file in use, as after a start-up with "Setup file" on.
    void UseSettingsFile()
    {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "settings";
        App().stored.zelIni = DefaultSettingsPath();
        SetFlags(GF_SETUP_FILE | GF_SETTINGS_OK | GF_SETTINGS_READ | GF_REGISTERED);
    }

    const fs::path& root = folder;
    fs::path file;
    std::string oldDataHome;
    bool hadDataHome = false;
    MemorySettingsStore store;
    RecordingHost host;
};

TEST_F(RegisterTest, MiscellaneousStoresItsTwoCompanions)
{
    OptionsState before;
    RegisterOptions(before, store, host);
    const uint32_t plain = StoredFlags();
    App().Reset();
    OptionsState misc;
    misc.setBits = GF_MISC;
    RegisterOptions(misc, store, host);
    EXPECT_EQ(StoredFlags() - plain, 0x5400u);
    EXPECT_TRUE(GlobalFlags.load() & GF_INFO_MENU);
}

TEST_F(RegisterTest, FirstRegisterStoresEverything)
{
    SetFlags(GF_NO_MODIFIED | GF_CUR_OBJECT);
    OptionsState state;
    state.choice = 3;
    state.setBits = GF_FLAT_BARS | GF_LARGE_DIALOG | GF_FAST_EDIT;
    state.sizeAndPosition = true;
    RegisterOptions(state, store, host);
    EXPECT_EQ(host.registered, 1);
    EXPECT_EQ(host.fastEdits, 1);
    EXPECT_EQ(StoredFlags(), GF_FLAT_BARS | GF_LARGE_DIALOG | GF_FAST_EDIT | GF_REGISTERED | 3u);
    const uint32_t flags = GlobalFlags.load();
    // Large palette dialog at once; flat bars only at the next start.
    EXPECT_TRUE(flags & GF_LARGE_DIALOG);
    EXPECT_FALSE(flags & GF_FLAT_BARS);
    EXPECT_TRUE(flags & GF_REGISTERED);
    EXPECT_EQ(flags & (GF_NO_MODIFIED | GF_CUR_OBJECT), 0u);
    // The choice is kept beside the flags, not in their low bits.
    EXPECT_EQ(flags & GF_SETS_COUNT_MASK, 0u);
    EXPECT_EQ(App().announceChoice, 3);
    EXPECT_EQ(store.values[kValueWindowPosition], "10,20,610,470");
    EXPECT_EQ(App().window.rect, (PixelRect{10, 20, 610, 470}));
    EXPECT_EQ(store.values[kValueBitmapFile], "/pictures/Zel.Bmp");
    EXPECT_TRUE(host.messages.empty());
    EXPECT_FALSE(fs::exists(file));

    // Registered already: the desktop is not asked again, and the rectangle stays unless asked.
    store.values.erase(kValueWindowPosition);
    RegisterOptions(OptionsState{}, store, host);
    EXPECT_EQ(host.registered, 1);
    EXPECT_EQ(store.values.count(kValueWindowPosition), 0u);
}

TEST_F(RegisterTest, SetupFileCreatesTheSettingsFile)
{
    OptionsState state;
    state.setBits = GF_SETUP_FILE;
    RegisterOptions(state, store, host);
    EXPECT_EQ(store.values[kValueZelIni], DefaultSettingsPath());
    EXPECT_TRUE(fs::is_regular_file(file));
    EXPECT_TRUE(GlobalFlags.load() & GF_SETTINGS_OK);
    EXPECT_TRUE(GlobalFlags.load() & GF_SETUP_FILE);
    EXPECT_TRUE(StoredFlags() & GF_SETUP_FILE);
    // Read at the next start, not now; written in full at once, so it is never left empty.
    EXPECT_FALSE(GlobalFlags.load() & GF_READ_SETTINGS);
    EXPECT_EQ(host.settingsWrites, 1);
}

// A settings file that is already there keeps what it holds for the next start.
TEST_F(RegisterTest, SetupFileKeepsAnExistingSettingsFile)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "settings";
    OptionsState state;
    state.setBits = GF_SETUP_FILE;
    RegisterOptions(state, store, host);
    EXPECT_TRUE(GlobalFlags.load() & GF_SETTINGS_OK);
    EXPECT_EQ(host.settingsWrites, 0);
}

TEST_F(RegisterTest, SettingsFileThatCannotBeMadeIsNotStored)
{
    std::ofstream(root / "Quillfen") << "a file where the folder should be";
    OptionsState state;
    state.setBits = GF_SETUP_FILE | GF_BASE_OPTION;
    RegisterOptions(state, store, host);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].rfind("Can't create ", 0), 0u) << host.messages[0];
    EXPECT_EQ(store.values.count(kValueZelIni), 0u);
    EXPECT_EQ(GlobalFlags.load() & kSettingsFileBits, 0u);
    EXPECT_EQ(StoredFlags() & GF_SETUP_FILE, 0u);
    EXPECT_TRUE(StoredFlags() & GF_BASE_OPTION);
}

TEST_F(RegisterTest, UnwritableStoreIsReportedAndChangesNoFlags)
{
    store.writable = false;
    SetFlags(GF_NO_MODIFIED);
    OptionsState state;
    state.setBits = GF_BASE_OPTION;
    RegisterOptions(state, store, host);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], "Can't open key HKEY_CURRENT_USER\\Software\\Quillfen\\Zel");
    EXPECT_FALSE(GlobalFlags.load() & GF_BASE_OPTION);
    EXPECT_FALSE(GlobalFlags.load() & GF_NO_MODIFIED);
}

TEST_F(RegisterTest, UncheckingSetupFileRemovesFileFoldersAndPath)
{
    UseSettingsFile();
    store.SetValue(kValueZelIni, DefaultSettingsPath());
    OptionsState state;
    state.initial = GF_SETUP_FILE;
    state.clearedBits = GF_SETUP_FILE;
    RegisterOptions(state, store, host);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(root / "Quillfen"));
    EXPECT_EQ(store.values.count(kValueZelIni), 0u);
    EXPECT_EQ(GlobalFlags.load() & kSettingsFileBits, 0u);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(RegisterTest, UnregisterRemovesEverything)
{
    UseSettingsFile();
    SetFlags(GF_BASE_OPTION | GF_EXPORTING);
    store.SetValue(kValueGlobalFlags, "1");
    UnregisterOptions(store, host);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(root / "Quillfen"));
    EXPECT_FALSE(store.keyExists);
    EXPECT_TRUE(store.values.empty());
    EXPECT_EQ(host.unregistered, 1);
    const uint32_t flags = GlobalFlags.load();
    EXPECT_EQ(flags & (GF_BASE_OPTION | GF_REGISTERED | kSettingsFileBits), 0u);
    EXPECT_TRUE(flags & GF_EXPORTING);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(RegisterTest, AFolderWithOtherFilesStays)
{
    UseSettingsFile();
    std::ofstream(file.parent_path() / "mine.txt") << "keep";
    UnregisterOptions(store, host);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(fs::exists(file.parent_path() / "mine.txt"));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], "Can't delete " + file.parent_path().string());
}

TEST_F(RegisterTest, OnlyOurOwnFileAndFoldersAreEverDeleted)
{
    struct Case {
        const char* name;
        fs::path target;
        bool fileDeleted;
        bool messages;
    };
    // The stored path is the user's to edit: it may name anything.
    const Case cases[] = {
        {"another file", root / "Quillfen" / "Zel" / "notes.txt", false, true},
        {"our name in another folder", root / "Other" / "ZelIni.Zel", true, false},
        {"our name under another company", root / "Else" / "Zel" / "ZelIni.Zel", true, false},
        {"a folder named like the file", root / "Quillfen" / "Zel" / "ZelIni.Zel" / "", false, true},
    };
    for (const Case& c : cases) {
        App().Reset();
        host.messages.clear();
        fs::remove_all(root);
        const fs::path target = c.target.has_filename() ? c.target : c.target.parent_path();
        fs::create_directories(target.parent_path());
        if (c.target.has_filename())
            std::ofstream(target) << "x";
        else
            fs::create_directories(target);
        std::ofstream(root / "sibling.txt") << "x";
        App().stored.zelIni = target.string();
        SetFlags(GF_SETUP_FILE | GF_SETTINGS_OK | GF_REGISTERED);
        UnregisterOptions(store, host);
        EXPECT_EQ(!fs::exists(target), c.fileDeleted) << c.name;
        EXPECT_EQ(!host.messages.empty(), c.messages) << c.name;
        // Folders with other names, and the data folder itself, are left alone.
        EXPECT_TRUE(fs::exists(root / "sibling.txt")) << c.name;
        EXPECT_TRUE(fs::exists(target.parent_path().parent_path())) << c.name;
        if (c.fileDeleted && target.parent_path().filename() != "Zel") {
            EXPECT_TRUE(fs::exists(target.parent_path())) << c.name;
        }
        EXPECT_EQ(GlobalFlags.load() & kSettingsFileBits, 0u) << c.name;
    }
}

}  // namespace
}  // namespace zel
