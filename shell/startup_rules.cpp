#include "shell/startup_rules.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "document/safe_file.h"
#include "model/global_flags.h"
#include "numbers/text_table.h"
#include "platform/settings_store.h"

namespace zel {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kCommaSearchLimit = 40;

// Reads a decimal integer the way the stored rectangle was always read: leading blanks, an
// optional sign, digits up to the first other character; saturates instead of overflowing.
int32_t LeadingInt(const std::string& text, std::size_t pos)
{
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) negative = text[pos++] == '-';
    int64_t value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + (text[pos++] - '0');
        if (value > INT32_MAX) value = int64_t(INT32_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) value = INT32_MAX;
    return int32_t(value);
}

}  // namespace

std::string CantOpenKeyMessage()
{
    return std::string("Can't open ") + "key HKEY_CURRENT_USER\\Software" + "\\" + kCompany + "\\" +
           kProduct;
}

std::string ReadStoredSettings(SettingsStore& store, uint32_t& globalFlags, int32_t& announce,
                               StoredSettings& stored)
{
    const bool registered = store.KeyExists();
    if (registered) stored.recentFiles = store.RecentFiles();
    if (stored.recentFiles.size() > size_t(kRecentFileCount)) stored.recentFiles.resize(kRecentFileCount);

    const bool readable = store.SectionReadable();
    std::optional<uint32_t> value;
    if (readable) {
        value = store.ReadNumber(kValueGlobalFlags);
        stored.zelIni = store.ReadText(kValueZelIni).value_or("");
        stored.bitmapFile = store.ReadText(kValueBitmapFile).value_or("");
        auto position = store.ReadText(kValueWindowPosition);
        stored.windowPositionRead = position.has_value();
        stored.windowPosition = position.value_or("");
    }
    if (value) {
        announce = int32_t(*value & 7);
        if (announce == 7) announce = 0;
        globalFlags = (*value & GF_STORED_MASK) | (globalFlags & GF_KEPT_ON_READ) | GF_REGISTERED;
        return {};
    }
    if (registered) return CantOpenKeyMessage();
    return {};
}

std::optional<PixelRect> ParseWindowPosition(const std::string& text)
{
    int32_t numbers[4] = {};
    std::size_t pos = 0;
    for (int k = 0; k < 4; ++k) {
        if (k > 0) {
            std::size_t comma = text.find(',', pos);
            if (comma == std::string::npos || comma >= kCommaSearchLimit) return std::nullopt;
            pos = comma + 1;
        }
        numbers[k] = LeadingInt(text, pos);
    }
    return PixelRect{numbers[0], numbers[1], numbers[2], numbers[3]};
}

PixelRect DefaultWindowRect(int32_t width, int32_t height)
{
    int32_t w = width >= 840 ? 800 : width * 15 / 16;
    int32_t h = w * 7 / 8;
    if (h > height - 20) {
        h = height - 20;
        w = h * 8 / 7;
    }
    const int32_t left = (width - w) / 2;
    const int32_t top = (height - h) / 2;
    return {left, top, left + w, top + h};
}

WindowPlacement ChooseWindowRect(const std::string* text, int32_t width, int32_t height)
{
    WindowPlacement placement;
    if (text) {
        if (auto rect = ParseWindowPosition(*text)) {
            const int64_t w = int64_t(rect->right) - rect->left;
            const int64_t h = int64_t(rect->bottom) - rect->top;
            const bool bad = rect->top < -10 || rect->top > height - 100 ||
                             rect->left < -(width / 4) || rect->left > width - 100 || w < 100 ||
                             w > width + 10 || h < 100 || h > height + 20;
            if (!bad) {
                placement.rect = *rect;
                placement.stored = true;
                return placement;
            }
        }
    }
    placement.rect = DefaultWindowRect(width, height);
    placement.rejected = true;
    return placement;
}

std::string FormatWindowPosition(const PixelRect& rect)
{
    return std::to_string(rect.left) + "," + std::to_string(rect.top) + "," +
           std::to_string(rect.right) + "," + std::to_string(rect.bottom);
}

uint32_t ApplyFlatBarsRule(uint32_t globalFlags, uint32_t controlsVersion)
{
    if (!(globalFlags & GF_REGISTERED)) {
        globalFlags &= ~GF_FLAT_BARS;
        if (controlsVersion >= 0x40048) globalFlags |= GF_FLAT_BARS;
    } else if (controlsVersion < 0x40047) {
        globalFlags &= ~GF_FLAT_BARS;
    }
    return globalFlags;
}

std::string DefaultSettingsPath()
{
#ifdef _WIN32
    const std::string base = "%UserProfile%\\Application Data";
    const char sep = '\\';
#else
    // The user's data folder: XDG_DATA_HOME when it names an absolute folder, else ~/.local/share.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const std::string base =
        dataHome && dataHome[0] == '/' ? "${XDG_DATA_HOME}" : "${HOME}/.local/share";
    const char sep = '/';
#endif
    return base + sep + kCompany + sep + kProduct + sep + kSettingsFileName;
}

std::optional<std::string> ExpandPath(const std::string& path, const EnvLookup& lookup)
{
    std::string out;
    std::size_t pos = 0;
    while (pos < path.size()) {
        std::size_t nameStart = std::string::npos, nameEnd = 0, next = 0;
#ifdef _WIN32
        if (path[pos] == '%') {
            std::size_t close = path.find('%', pos + 1);
            if (close != std::string::npos && close > pos + 1) {
                nameStart = pos + 1;
                nameEnd = close;
                next = close + 1;
            }
        }
#else
        if (path[pos] == '$' && pos + 1 < path.size()) {
            if (path[pos + 1] == '{') {
                std::size_t close = path.find('}', pos + 2);
                if (close != std::string::npos && close > pos + 2) {
                    nameStart = pos + 2;
                    nameEnd = close;
                    next = close + 1;
                }
            } else {
                std::size_t end = pos + 1;
                while (end < path.size() && (std::isalnum(uint8_t(path[end])) || path[end] == '_')) ++end;
                if (end > pos + 1) {
                    nameStart = pos + 1;
                    nameEnd = end;
                    next = end;
                }
            }
        }
#endif
        std::optional<std::string> value;
        if (nameStart != std::string::npos) value = lookup(path.substr(nameStart, nameEnd - nameStart));
        if (value) {
            out += *value;
            pos = next;
        } else {
            // An unknown reference stays as written.
            out += path[pos++];
        }
        if (out.size() > kStoredTextMax) return std::nullopt;
    }
    return out;
}

std::optional<std::string> ExpandPath(const std::string& path)
{
    return ExpandPath(path, [](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        if (!value) return std::nullopt;
        return std::string(value);
    });
}

uint32_t SpareColourFromReal(double value)
{
    if (!(value >= 0.0 && value < 4294967296.0)) return 0;
    const uint32_t word = uint32_t(value);
    return word & 0xFF000000u ? 0 : word;
}

uint32_t PrepareSettingsFile(const std::string& path, std::string& scratch)
{
    if (path.empty()) {
        scratch = Text(TX_CANT_CREATE) + path;
        return 0;
    }
    {
        // Only a plain file is read; a FIFO or a device is refused without waiting on it.
        PlainFileReader in;
        int error = 0;
        if (in.Open(path, error)) {
            // An empty file holds nothing yet: it is used, but there is nothing to read.
            const bool empty = in.Stream().peek() == std::istream::traits_type::eof();
            return empty ? GF_SETTINGS_OK : GF_SETTINGS_OK | GF_READ_SETTINGS;
        }
    }
    std::error_code ec;
    const std::string full = fs::absolute(fs::path(path), ec).string();
    if (ec) return 0;
    const char sep = char(fs::path::preferred_separator);
    const std::size_t lastSep = full.rfind(sep);
    const std::string folder = lastSep == std::string::npos ? std::string() : full.substr(0, lastSep);

    if (!folder.empty() && !fs::exists(folder, ec)) {
        // Every folder from the one that ends at the second separator down to the file's own.
        std::size_t at = full.find(sep);
        at = at == std::string::npos ? at : full.find(sep, at + 1);
        while (at != std::string::npos && at <= lastSep) {
            const std::string part = full.substr(0, at);
            if (!fs::is_directory(part, ec)) {
                fs::create_directory(part, ec);
                if (!fs::is_directory(part, ec)) {
                    scratch = Text(TX_CANT_CREATE) + part;
                    return 0;
                }
            }
            at = full.find(sep, at + 1);
        }
    }
    if (fs::exists(full, ec)) {
        // The file is there but cannot be read: a folder of that name, or no permission.
        scratch = "Can't open " + path;
        return 0;
    }
    std::ofstream out(full, std::ios::binary);
    if (!out) {
        scratch = Text(TX_CANT_CREATE) + path;
        return 0;
    }
    return GF_SETTINGS_OK;
}

}  // namespace zel
