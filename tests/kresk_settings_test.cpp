#include "settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "child_limits.h"
#include "fifo_guard.h"
#include "kresk_temp_folder.h"

namespace {

using kresk::SaverSettings;

// "Настройки хранителя экрана Kresk V1.3" in code page 1251.
const std::string kTitleBytes =
    "\xCD\xE0\xF1\xF2\xF0\xEE\xE9\xEA\xE8 \xF5\xF0\xE0\xED\xE8\xF2\xE5\xEB\xFF "
    "\xFD\xEA\xF0\xE0\xED\xE0 Kresk V1.3";

const SaverSettings kDefaults{0, 16777215, 3, false};

class KreskSettingsTest : public KreskTempFolder {};

TEST_F(KreskSettingsTest, NoFileGivesTheDefaults)
{
    const SaverSettings s = kresk::LoadIniFile(ini);
    EXPECT_EQ(s.BackColor, 0);
    EXPECT_EQ(s.TextColor, 16777215);
    EXPECT_EQ(s.Speed, 3);
    EXPECT_FALSE(s.Scattered);
}

struct LoadCase {
    const char* name;
    std::string bytes;
    SaverSettings expected;
};

TEST_F(KreskSettingsTest, ReadsTheFourValuesOrFallsBackToAllDefaults)
{
    const LoadCase cases[] = {
        {"stored file", " 255 \r\n 65280 \r\n 5 \r\n#TRUE#\r\n" + kTitleBytes + "\r\n",
         {255, 65280, 5, true}},
        {"no fifth line", " 1 \r\n 2 \r\n 1 \r\n#FALSE#\r\n", {1, 2, 1, false}},
        {"no line end at all", "7\r\n8\r\n2\r\n#TRUE#", {7, 8, 2, true}},
        {"commas end values", " 10 , 20 ,4,#TRUE#\r\n", {10, 20, 4, true}},
        {"bare line feeds", "1\n2\n4\n#FALSE#\n", {1, 2, 4, false}},
        {"lower-case boolean", "1\r\n2\r\n4\r\n#true#\r\n", {1, 2, 4, true}},
        {"plus sign", "+5\r\n2\r\n4\r\n#FALSE#\r\n", {5, 2, 4, false}},
        {"negative colour kept", "-1 \r\n 0 \r\n 3 \r\n#FALSE#\r\n", {-1, 0, 3, false}},
        {"speed out of 1 to 5 kept", " 0 \r\n 0 \r\n 9 \r\n#FALSE#\r\n", {0, 0, 9, false}},
        {"fifth line is never read", "1\r\n2\r\n3\r\n#TRUE#\r\n\xFF\xFE garbage", {1, 2, 3, true}},
        {"only two lines", " 255 \r\n 65280 \r\n", kDefaults},
        {"empty file", "", kDefaults},
        {"letters for a number", " abc \r\n 0 \r\n 3 \r\n#FALSE#\r\n", kDefaults},
        {"number with a tail", " 12x \r\n 0 \r\n 3 \r\n#FALSE#\r\n", kDefaults},
        {"empty value", "\r\n 0 \r\n 3 \r\n#FALSE#\r\n", kDefaults},
        {"two signs", "+-5\r\n 0 \r\n 3 \r\n#FALSE#\r\n", kDefaults},
        {"sign alone", " + \r\n 0 \r\n 3 \r\n#FALSE#\r\n", kDefaults},
        {"two numbers in one value", " 1 2 \r\n 0 \r\n 3 \r\n#FALSE#\r\n", kDefaults},
        {"colour past 32 bits", " 4294967295 \r\n 0 \r\n 3 \r\n#FALSE#\r\n", kDefaults},
        {"speed past 16 bits", " 0 \r\n 0 \r\n 40000 \r\n#FALSE#\r\n", kDefaults},
        {"boolean unreadable", " 0 \r\n 0 \r\n 3 \r\nTRUE\r\n", kDefaults},
        {"boolean missing", " 0 \r\n 0 \r\n 3 \r\n", kDefaults},
        {"huge digits", std::string(5000, '9') + "\r\n0\r\n3\r\n#FALSE#\r\n", kDefaults},
    };
    for (const auto& c : cases) {
        WriteBytes(ini, c.bytes);
        EXPECT_EQ(kresk::LoadIniFile(ini), c.expected) << c.name;
    }
}

TEST_F(KreskSettingsTest, SavingTheDefaultsWritesTheFiveLines)
{
    std::string error;
    ASSERT_TRUE(kresk::SaveIniFile(ini, kDefaults, error)) << error;
    EXPECT_EQ(ReadBytes(ini), " 0 \r\n 16777215 \r\n 3 \r\n#FALSE#\r\n" + kTitleBytes + "\r\n");
}

TEST_F(KreskSettingsTest, SavedValuesKeepTheirSpacingAndSign)
{
    std::string error;
    ASSERT_TRUE(kresk::SaveIniFile(ini, SaverSettings{-5, 255, 5, true}, error)) << error;
    EXPECT_EQ(ReadBytes(ini), "-5 \r\n 255 \r\n 5 \r\n#TRUE#\r\n" + kTitleBytes + "\r\n");
    EXPECT_EQ(kresk::LoadIniFile(ini), (SaverSettings{-5, 255, 5, true}));
}

// The names in folder, sorted: what a save leaves behind.
std::vector<std::string> Listing(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(KreskSettingsTest, SavingOverwritesAnEarlierFileAndLeavesNoTemporary)
{
    WriteBytes(ini, std::string(300, 'x'));
    std::string error;
    ASSERT_TRUE(kresk::SaveIniFile(ini, SaverSettings{1, 2, 4, false}, error)) << error;
    EXPECT_EQ(kresk::LoadIniFile(ini), (SaverSettings{1, 2, 4, false}));
    EXPECT_EQ(Listing(folder), std::vector<std::string>{"kresk.ini"});
}

TEST_F(KreskSettingsTest, NothingAtAGuessableTemporaryNameIsFollowedOrInTheWay)
{
    // Whatever someone placed where a fixed temporary name would go: a link to a file of
    // theirs, a file, a folder. Saving neither writes through it nor fails because of it.
    const std::filesystem::path guess = folder / "kresk.ini.tmp";
    const std::filesystem::path victim = folder / "victim";
    const std::string victimBytes = "not yours";
    const std::function<void()> obstacles[] = {
        [&] { std::filesystem::create_symlink(victim, guess); },
        [&] { WriteBytes(guess, "junk"); },
        [&] { std::filesystem::create_directory(guess); },
    };
    for (size_t i = 0; i < std::size(obstacles); ++i) {
        std::filesystem::remove_all(guess);
        std::filesystem::remove(ini);
        WriteBytes(victim, victimBytes);
        obstacles[i]();
        std::string error;
        ASSERT_TRUE(kresk::SaveIniFile(ini, SaverSettings{7, 8, 2, true}, error)) << i << error;
        EXPECT_EQ(kresk::LoadIniFile(ini), (SaverSettings{7, 8, 2, true})) << i;
        EXPECT_EQ(ReadBytes(victim), victimBytes) << i;
        EXPECT_EQ(Listing(folder), (std::vector<std::string>{"kresk.ini", "kresk.ini.tmp", "victim"}))
            << i;
    }
}

TEST_F(KreskSettingsTest, SavingThroughALinkReplacesItsTargetAndKeepsItsRights)
{
    const std::filesystem::path real = folder / "real.ini";
    WriteBytes(real, "old");
    std::filesystem::permissions(real, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read);
    std::filesystem::create_symlink(real, ini);
    std::string error;
    ASSERT_TRUE(kresk::SaveIniFile(ini, kDefaults, error)) << error;
    EXPECT_TRUE(std::filesystem::is_symlink(ini));
    EXPECT_EQ(kresk::LoadIniFile(real), kDefaults);
    EXPECT_EQ(std::filesystem::status(real).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);
    EXPECT_EQ(Listing(folder), (std::vector<std::string>{"kresk.ini", "real.ini"}));
}

TEST_F(KreskSettingsTest, FailedSaveSaysWhyKeepsWhatWasThereAndLeavesNoTemporary)
{
    // A folder with something in it stands where the file should go: it cannot be replaced.
    std::filesystem::create_directory(ini);
    WriteBytes(ini / "keep", "kept");
    std::string error;
    EXPECT_FALSE(kresk::SaveIniFile(ini, kDefaults, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadBytes(ini / "keep"), "kept");
    EXPECT_EQ(Listing(folder), std::vector<std::string>{"kresk.ini"});
}

TEST_F(KreskSettingsTest, SavingIntoAMissingFolderFails)
{
    std::string error;
    EXPECT_FALSE(kresk::SaveIniFile(folder / "missing" / "kresk.ini", kDefaults, error));
    EXPECT_FALSE(error.empty());
}

// A FIFO in the file's place would hold the saver before it shows anything, with the instance
// lock taken: it is not read, and the defaults hold.
TEST_F(KreskSettingsTest, AFifoIsNotWaitedOnAndGivesTheDefaults)
{
    ASSERT_TRUE(MakeFifo(ini.string()));
    SaverSettings s{1, 2, 4, true};
    EXPECT_TRUE(EndsWithoutWaitingOn(ini.string(), [&] { s = kresk::LoadIniFile(ini); }));
    EXPECT_EQ(s, kDefaults);
    EXPECT_TRUE(std::filesystem::is_fifo(ini));
}

// A save killed before its rename leaves its temporary file, which must show nobody what the
// old file hid. A child saves over and over while this test looks at every temporary file it
// catches before the rename: none has more rights than the old file.
TEST_F(KreskSettingsTest, TheTemporaryNeverHasMoreRightsThanTheOldFile)
{
    const mode_t mask = ::umask(022);
    WriteBytes(ini, "old");
    ASSERT_EQ(::chmod(ini.c_str(), 0600), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        for (;;) {
            std::string error;
            kresk::SaveIniFile(ini, kDefaults, error);
        }
    }
    int seen = 0;
    int tooOpen = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (seen < 20 && std::chrono::steady_clock::now() < end) {
        for (const std::string& name : Listing(folder)) {
            struct stat info {};
            if (name.rfind("kresk.ini.~", 0) != 0 || ::stat((folder / name).c_str(), &info) != 0)
                continue;
            ++seen;
            tooOpen += (info.st_mode & 0077) != 0;
        }
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::umask(mask);
    EXPECT_EQ(tooOpen, 0) << "of " << seen << " temporary files seen";
    struct stat info {};
    ASSERT_EQ(::stat(ini.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    if (seen == 0)
        GTEST_SKIP() << "no temporary file was caught before its rename";
}

// A write past the file-size limit fails the save, which says so, instead of ending the
// program. In a child process, so the limit and the signal touch nothing else.
TEST_F(KreskSettingsTest, AFileSizeLimitFailsTheSaveInsteadOfEndingTheProgram)
{
    WriteBytes(ini, "old");
    EXPECT_TRUE(HoldsUnderFileSizeLimit(16, [&] {
        std::string error;
        return !kresk::SaveIniFile(ini, kDefaults, error) && !error.empty();
    }));
    EXPECT_EQ(ReadBytes(ini), "old");
    EXPECT_EQ(Listing(folder), std::vector<std::string>{"kresk.ini"});
}

// Start-up removes what a killed save left; files of other names, and one changed after the
// program started, stay.
TEST_F(KreskSettingsTest, StartUpRemovesWhatAKilledSaveLeft)
{
    WriteBytes(folder / "kresk.ini.~0123456789ab", "left over");
    WriteBytes(folder / "kresk.ini.~0123456789AB", "not ours");
    WriteBytes(folder / "other.ini.~0123456789ab", "not ours");
    const timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 3600, 0}};
    for (const char* name :
         {"kresk.ini.~0123456789ab", "kresk.ini.~0123456789AB", "other.ini.~0123456789ab"})
        ASSERT_EQ(::utimensat(AT_FDCWD, (folder / name).c_str(), times, 0), 0);
    WriteBytes(folder / "kresk.ini.~00000000000f", "being written now");
    kresk::RemoveStaleTemporaries(ini);
    EXPECT_EQ(Listing(folder), (std::vector<std::string>{"kresk.ini.~00000000000f",
                                                         "kresk.ini.~0123456789AB",
                                                         "other.ini.~0123456789ab"}));
}

TEST(KreskSpeedTest, SpeedGivesThePeriodAndTheName)
{
    struct SpeedCase {
        int16_t speed;
        int period;
        const char* name;
    };
    const SpeedCase cases[] = {
        {1, 400, "дохлый kresk"},      {2, 300, "хилый kresk"},
        {3, 200, "нормальный kresk"},  {4, 100, "опасающийся kresk"},
        {5, 50, "летающий kresk"},     {0, 200, nullptr},
        {6, 200, nullptr},             {-1, 200, nullptr},
        {32767, 200, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kresk::AnimationPeriodMs(c.speed), c.period) << c.speed;
        const auto name = kresk::SpeedName(c.speed);
        if (c.name == nullptr) {
            EXPECT_FALSE(name.has_value()) << c.speed;
        } else {
            ASSERT_TRUE(name.has_value()) << c.speed;
            EXPECT_EQ(*name, c.name);
        }
    }
}

}  // namespace
