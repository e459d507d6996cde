#pragma once
// The rules that turn the stored settings into the application's state at start-up: the flag
// word and announce choice, the main-window rectangle, the flat-bars rule, and the settings file.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/pixel_rect.h"

namespace zel {

class SettingsStore;

// The company and product folders of the settings file, and its name.
inline constexpr char kCompany[] = "Quillfen";
inline constexpr char kProduct[] = "Zel";
inline constexpr char kSettingsFileName[] = "ZelIni.Zel";

constexpr int32_t kAnnounceChoices = 7;    // 0 "Default" .. 6 "This"
constexpr int32_t kAnnounceThis = 6;
constexpr int32_t kAnnounceDeskTop = 5;

// The texts read from the section "Settings" (empty when absent or unreadable).
struct StoredSettings {
    std::string zelIni;             // settings-file path before expansion
    std::string bitmapFile;
    std::string windowPosition;
    bool windowPositionRead = false;
    std::vector<std::string> recentFiles;
};

// The message added when the key exists but its values cannot be read.
std::string CantOpenKeyMessage();

// Reads the store into `globalFlags`, `announce` and `stored`. Returns the message to add to
// the message list, or an empty text.
std::string ReadStoredSettings(SettingsStore& store, uint32_t& globalFlags, int32_t& announce,
                               StoredSettings& stored);

struct WindowPlacement {
    PixelRect rect;
    bool stored = false;    // the stored rectangle is used
    bool rejected = false;  // no usable rectangle was stored: the options offer to store one
};

// Parses "left,top,right,bottom"; absent when the commas are missing.
std::optional<PixelRect> ParseWindowPosition(const std::string& text);
// The centred rectangle for a screen of width x height pixels.
PixelRect DefaultWindowRect(int32_t width, int32_t height);
// The rectangle the main window is created with. `text` is null when nothing was stored.
WindowPlacement ChooseWindowRect(const std::string* text, int32_t width, int32_t height);
// "left,top,right,bottom" as stored.
std::string FormatWindowPosition(const PixelRect& rect);

// Common-controls version of our platform: flat bars are always available.
constexpr uint32_t kControlsVersion = 0x00060000;
uint32_t ApplyFlatBarsRule(uint32_t globalFlags, uint32_t controlsVersion);

// The settings-file path as stored, before expansion.
std::string DefaultSettingsPath();
using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;
// Replaces the environment references of `path`; absent when the result is too long.
std::optional<std::string> ExpandPath(const std::string& path, const EnvLookup& lookup);
std::optional<std::string> ExpandPath(const std::string& path);

// A spare colour kept in the settings file as a real: its colour word, or 0 for anything that
// is not a colour (a top byte set, a negative or not a number).
uint32_t SpareColourFromReal(double value);

// Makes sure the settings file exists, creating its folders and an empty file when needed.
// An existing file is to be read unless it is empty; a new or empty one is only to be written.
// Returns GF_SETTINGS_OK | GF_READ_SETTINGS for a file to read, GF_SETTINGS_OK for a file that
// was created, or 0 with the problem in `scratch`.
uint32_t PrepareSettingsFile(const std::string& path, std::string& scratch);

}  // namespace zel
