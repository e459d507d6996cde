#include "settings_place.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "kresk_temp_folder.h"

namespace {

namespace fs = std::filesystem;
using kresk::AdoptOldIniFile;
using kresk::UserIniPath;

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(KreskSettingsPlaceTest, TheUsersConfigurationFolder)
{
    EXPECT_EQ(UserIniPath("/c", "/h"), fs::path("/c/kresk/kresk.ini"));
    EXPECT_EQ(UserIniPath(nullptr, "/h"), fs::path("/h/.config/kresk/kresk.ini"));
    EXPECT_EQ(UserIniPath("", "/h"), fs::path("/h/.config/kresk/kresk.ini"));
    // A relative XDG_CONFIG_HOME is to be ignored.
    EXPECT_EQ(UserIniPath("rel", "/h"), fs::path("/h/.config/kresk/kresk.ini"));
    EXPECT_EQ(UserIniPath(nullptr, nullptr), fs::path());
    EXPECT_EQ(UserIniPath("rel", "also-rel"), fs::path());
}

class KreskAdoptTest : public KreskTempFolder {};

// The old file's bytes (CR LF lines in code page 1251) arrive unchanged, once.
TEST_F(KreskAdoptTest, AnOldFileIsCopiedOnce)
{
    const std::string bytes = " 255 \r\n 65280 \r\n 5 \r\n#TRUE#\r\n\xCD\xE0\xF1\xF2\xF0\xEE\xE9\xEA\xE8\r\n";
    WriteAll(ini, bytes);
    const fs::path user = folder / "config" / "kresk" / "kresk.ini";
    EXPECT_TRUE(AdoptOldIniFile(ini, user));
    EXPECT_EQ(ReadAll(user), bytes);

    WriteAll(user, "the user's own");
    EXPECT_FALSE(AdoptOldIniFile(ini, user));
    EXPECT_EQ(ReadAll(user), "the user's own");
    EXPECT_EQ(ReadAll(ini), bytes);
}

TEST_F(KreskAdoptTest, NothingToCopy)
{
    const fs::path user = folder / "config" / "kresk" / "kresk.ini";
    EXPECT_FALSE(AdoptOldIniFile(ini, user));  // no old file
    fs::create_directory(ini);
    EXPECT_FALSE(AdoptOldIniFile(ini, user));  // not a plain file
    EXPECT_FALSE(fs::exists(user));

    // A folder that cannot be made: a file stands where it should be.
    fs::remove(ini);
    WriteAll(ini, " 0 \r\n");
    WriteAll(folder / "blocked", "");
    EXPECT_FALSE(AdoptOldIniFile(ini, folder / "blocked" / "kresk" / "kresk.ini"));
}

}  // namespace
