#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kresk {

// The four stored settings of the saver.
struct SaverSettings {
    int32_t BackColor = 0;          // 0x00BBGGRR
    int32_t TextColor = 16777215;   // 0x00BBGGRR
    int16_t Speed = 3;              // 1 to 5
    bool Scattered = false;         // phrases at random instead of by increasing length

    bool operator==(const SaverSettings&) const = default;
};

inline constexpr char kIniFileName[] = "kresk.ini";

// The four values of the file's text, or nothing when one is missing, unreadable or out of
// the range of its type. Values end at a comma or a line end; line 5 is never looked at.
std::optional<SaverSettings> ParseIniText(std::string_view bytes);

// The settings stored in file; the defaults, all four, when anything goes wrong.
SaverSettings LoadIniFile(const std::filesystem::path& file);

// Removes what saves of file killed before their end left beside it: temporary files of
// SaveIniFile's naming, plain files of this user, last changed before this program started.
// Only one kresk runs at a time, so no save of another is under way.
void RemoveStaleTemporaries(const std::filesystem::path& file);

// A write past the process's file-size limit then fails (and is reported) instead of ending
// the program. SaveIniFile calls it.
void IgnoreFileSizeSignal();

// The five CR LF lines, code page 1251, that SaveIniFile writes.
std::string IniFileBytes(const SaverSettings& settings);

// Writes the file through a new temporary file beside it, created under an unguessable name
// with at most the old file's rights, flushed to disk and renamed over the old file, so a failed write or a power cut never
// leaves a damaged file. A link is followed: its target is replaced. On failure returns
// false, keeps any earlier file and says why in error.
bool SaveIniFile(const std::filesystem::path& file, const SaverSettings& settings,
                 std::string& error);

// Period of the animation timer in milliseconds: 400, 300, 200, 100, 50 for speeds 1 to 5,
// 200 for anything else.
int AnimationPeriodMs(int16_t speed);

// The shown name of a speed (UTF-8), or nothing for a speed outside 1 to 5.
std::optional<std::string_view> SpeedName(int16_t speed);

}  // namespace kresk
