#pragma once
// The per-user settings store: the application's key with its section "Settings". The real
// store sits on the platform's settings service; tests use the in-memory one.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zel {

inline constexpr char kValueGlobalFlags[] = "GlobalFlags";
inline constexpr char kValueZelIni[] = "ZelIni";
inline constexpr char kValueBitmapFile[] = "BitmapFile";
inline constexpr char kValueWindowPosition[] = "WindowPosition";
// The folder the file dialogs start in: the one of the file chosen last.
inline constexpr char kValueLastFolder[] = "LastFolder";
// Stored texts hold at most this many characters; a longer value counts as unreadable.
constexpr std::size_t kStoredTextMax = 511;
constexpr int kRecentFileCount = 4;

class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    // The application's key exists: the application is registered.
    virtual bool KeyExists() = 0;
    // The section can be read (false for an unreadable or damaged store).
    virtual bool SectionReadable() = 0;
    // The raw text of a value of the section, absent when there is none.
    virtual std::optional<std::string> Value(const std::string& name) = 0;
    virtual bool SetValue(const std::string& name, const std::string& text) = 0;
    virtual bool RemoveValue(const std::string& name) = 0;
    // Deletes the application's key with everything under it.
    virtual bool RemoveKey() = 0;

    virtual std::vector<std::string> RecentFiles() = 0;
    virtual bool SetRecentFiles(const std::vector<std::string>& files) = 0;

    // A 32-bit number value: decimal (a negative one as its 32-bit pattern) or 0x hexadecimal.
    std::optional<uint32_t> ReadNumber(const std::string& name);
    // A text value of at most kStoredTextMax characters.
    std::optional<std::string> ReadText(const std::string& name);
    bool WriteNumber(const std::string& name, uint32_t value);
};

// Parses a stored number; absent for anything that is not a whole 32-bit number.
std::optional<uint32_t> ParseStoredNumber(const std::string& text);

// A store held in memory, for tests and for a run without a usable platform store.
class MemorySettingsStore : public SettingsStore {
public:
    bool KeyExists() override { return keyExists; }
    bool SectionReadable() override { return readable; }
    std::optional<std::string> Value(const std::string& name) override;
    bool SetValue(const std::string& name, const std::string& text) override;
    bool RemoveValue(const std::string& name) override;
    bool RemoveKey() override;
    std::vector<std::string> RecentFiles() override { return recent; }
    bool SetRecentFiles(const std::vector<std::string>& files) override;

    bool keyExists = false;
    bool readable = true;
    bool writable = true;
    std::map<std::string, std::string> values;
    std::vector<std::string> recent;
};

}  // namespace zel
