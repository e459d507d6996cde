#include "export/export_rules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "temp_folder.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

class ExportRulesTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        fs::create_directories(dir_ / "sub");
        fs::create_directories(dir_ / "with space");
        std::ofstream(dir_ / "exists.bmp") << "old";
        std::ofstream(dir_ / "file") << "a file, not a folder";
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::permissions(dir_ / "locked", fs::perms::owner_all, ec);
    }

    const fs::path& dir_ = folder;

    // A folder this process cannot create anything in, or "" when there is none to be had.
    fs::path LockedFolder()
    {
        if (::geteuid() != 0) {
            fs::create_directory(dir_ / "locked");
            fs::permissions(dir_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
            return dir_ / "locked";
        }
        // The superuser passes every permission check, but not the kernel's own folders.
        return fs::is_directory("/sys") ? fs::path("/sys") : fs::path();
    }
};

TEST_F(ExportRulesTest, TargetsAreClassified)
{
    struct Case {
        std::string name;
        TargetState state;
        fs::path path;    // expected absolute target, empty: not checked
        fs::path volume;  // expected folder asked for free space, empty: not checked
    };
    const std::string abs = dir_.string();
    const Case cases[] = {
        {"", TargetState::Invalid, {}, {}},
        {"exists.bmp", TargetState::Exists, dir_ / "exists.bmp", dir_},
        {abs + "/exists.bmp", TargetState::Exists, dir_ / "exists.bmp", dir_},
        {"new.bmp", TargetState::Creatable, dir_ / "new.bmp", dir_},
        {abs + "/new.png", TargetState::Creatable, dir_ / "new.png", dir_},
        {"sub/new.bmp", TargetState::Creatable, dir_ / "sub/new.bmp", dir_ / "sub"},
        // ':' and spaces are ordinary characters.
        {"C:pic.bmp", TargetState::Creatable, dir_ / "C:pic.bmp", dir_},
        {"with space/pic 1.bmp", TargetState::Creatable, dir_ / "with space/pic 1.bmp", dir_ / "with space"},
        {"a:b/c.bmp", TargetState::MissingFolder, dir_ / "a:b/c.bmp", dir_},
        {"a/b/c.bmp", TargetState::MissingFolder, dir_ / "a/b/c.bmp", dir_},
        {"sub/x/y/z.png", TargetState::MissingFolder, dir_ / "sub/x/y/z.png", dir_ / "sub"},
        // A folder as the name, and paths through a file.
        {"sub", TargetState::Invalid, {}, {}},
        {"sub/", TargetState::Invalid, {}, {}},
        {abs, TargetState::Invalid, {}, {}},
        {"/", TargetState::Invalid, {}, {}},
        {"file/x.bmp", TargetState::Invalid, {}, {}},
        {"file/more/x.bmp", TargetState::Invalid, {}, {}},
        {"exists.bmp/x.bmp", TargetState::Invalid, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("[" + c.name + "]");
        const TargetCheck check = CheckExportTarget(c.name, dir_);
        EXPECT_EQ(check.state, c.state);
        if (!c.path.empty()) {
            EXPECT_EQ(check.path, c.path);
        }
        if (!c.volume.empty()) {
            EXPECT_EQ(check.volume, c.volume);
        }
    }
}

TEST_F(ExportRulesTest, NoWritePermissionIsLeftToTheFileCreation)
{
    const fs::path locked = LockedFolder();
    if (locked.empty())
        GTEST_SKIP() << "no folder here refuses this process";
    // The folder exists, so the name passes; creating the file (or a folder in it) fails.
    const TargetCheck check = CheckExportTarget((locked / "zel_pic.bmp").string(), dir_);
    EXPECT_EQ(check.state, TargetState::Creatable);
    std::string failed;
    EXPECT_FALSE(CreateFolderChain(locked / "zel_new" / "pic.bmp", failed));
    EXPECT_EQ(failed, (locked / "zel_new").string() + "/");
    EXPECT_FALSE(fs::exists(locked / "zel_new"));
}

TEST_F(ExportRulesTest, FolderChainIsCreatedOutermostFirst)
{
    std::string failed;
    ASSERT_TRUE(CreateFolderChain(dir_ / "sub" / "a b" / "c:d" / "pic.bmp", failed));
    EXPECT_TRUE(fs::is_directory(dir_ / "sub" / "a b" / "c:d"));
    EXPECT_FALSE(fs::exists(dir_ / "sub" / "a b" / "c:d" / "pic.bmp"));
    EXPECT_TRUE(failed.empty());
    // Everything there already: nothing to do.
    EXPECT_TRUE(CreateFolderChain(dir_ / "sub" / "pic.bmp", failed));

    // A file in the way: the first folder that cannot be made is named, with its separator.
    EXPECT_FALSE(CreateFolderChain(dir_ / "file" / "x" / "pic.bmp", failed));
    EXPECT_EQ(failed, (dir_ / "file").string() + "/");
    EXPECT_FALSE(CreateFolderChain(dir_ / "exists.bmp" / "pic.bmp", failed));
    EXPECT_EQ(failed, (dir_ / "exists.bmp").string() + "/");
}

TEST_F(ExportRulesTest, FreeSpaceIsAskedOfTheVolume)
{
    uint64_t units = 0;
    ASSERT_TRUE(FreeSpaceUnits(dir_, units));
    EXPECT_GT(units, 0u);
    EXPECT_FALSE(FreeSpaceUnits(dir_ / "no such folder", units));

    struct Case {
        uint64_t units;
        int32_t x, y;
        bool enough;
    };
    const Case cases[] = {
        {0, 16, 16, true},  // 256 pixels need less than one unit
        {0, 32, 32, false},
        {1, 32, 32, true},
        {399999, 20000, 20000, false},
        {400000, 20000, 20000, true},
        {uint64_t(1) << 40, 20000, 20000, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EnoughFreeSpace(c.units, c.x, c.y), c.enough) << c.units << " " << c.x;
}

TEST(ExportRulesNames, DefaultNameComesFromTheStoredOneOrTheCurrentFolder)
{
    EXPECT_EQ(DefaultBitmapName("/pics/last.png", "/home/u"), "/pics/last.png");
    EXPECT_EQ(DefaultBitmapName("", "/home/u"), "/home/u/Zel.Bmp");
    EXPECT_EQ(DefaultBitmapName("", "/home/u/"), "/home/u/Zel.Bmp");
    EXPECT_EQ(DefaultBitmapName("", "/"), "/Zel.Bmp");
    EXPECT_EQ(DefaultBitmapName("", "/mnt/c:"), "/mnt/c:/Zel.Bmp");
    EXPECT_EQ(DefaultBitmapName("", ""), "");
}

TEST(ExportRulesNames, TimeLeftIsHoursMinutesSeconds)
{
    const std::pair<int64_t, const char*> cases[] = {
        {0, "00:00:00"},      {1, "00:00:01"},        {59, "00:00:59"},
        {61, "00:01:01"},     {3599, "00:59:59"},     {3600, "01:00:00"},
        {68229, "18:57:09"},  {360001, "100:00:01"},  {-5, "00:00:00"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(TimeLeftText(seconds), text) << seconds;
}

TEST(ExportRulesPreview, SidesAreHalvedTogetherUntilTheyFit)
{
    struct Case {
        int32_t clientW, clientH, x, y;
        int32_t left, top, right, bottom;
    };
    const Case cases[] = {
        {800, 600, 1024, 768, 144, 108, 656, 492},
        {800, 600, 100, 50, 350, 275, 450, 325},
        {800, 600, 20000, 20000, 244, 144, 556, 456},
        {20, 20, 16, 16, 6, 6, 14, 14},   // 16 is not below 20 - 4
        {21, 21, 16, 16, 2, 2, 18, 18},
        {800, 600, 20000, 16, 87, 299, 712, 300},  // the short side stays at 1
        // Client areas of 4 pixels or less: halving ends at 1 x 1.
        {4, 4, 1024, 768, 1, 1, 2, 2},
        {0, 0, 16, 16, 0, 0, 1, 1},
        {-3, 2, 16, 20, -2, 0, -1, 1},
    };
    for (const Case& c : cases) {
        const PixelRect r = PreviewLayout(c.clientW, c.clientH, c.x, c.y);
        SCOPED_TRACE(std::to_string(c.clientW) + "x" + std::to_string(c.clientH) + " " +
                     std::to_string(c.x) + "x" + std::to_string(c.y));
        EXPECT_EQ(r.left, c.left);
        EXPECT_EQ(r.top, c.top);
        EXPECT_EQ(r.right, c.right);
        EXPECT_EQ(r.bottom, c.bottom);
    }
}

}  // namespace
}  // namespace zel
