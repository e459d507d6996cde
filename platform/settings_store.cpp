#include "platform/settings_store.h"

#include <charconv>

namespace zel {

std::optional<uint32_t> ParseStoredNumber(const std::string& text)
{
    const char* first = text.data();
    const char* last = first + text.size();
    while (first < last && (*first == ' ' || *first == '\t')) ++first;
    while (last > first && (last[-1] == ' ' || last[-1] == '\t')) --last;
    if (first == last) return std::nullopt;

    if (last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X')) {
        uint32_t value = 0;
        auto [end, ec] = std::from_chars(first + 2, last, value, 16);
        if (ec != std::errc() || end != last) return std::nullopt;
        return value;
    }
    if (*first == '-') {
        int32_t value = 0;
        auto [end, ec] = std::from_chars(first, last, value, 10);
        if (ec != std::errc() || end != last) return std::nullopt;
        return uint32_t(value);
    }
    if (*first == '+') ++first;
    uint32_t value = 0;
    auto [end, ec] = std::from_chars(first, last, value, 10);
    if (ec != std::errc() || end != last) return std::nullopt;
    return value;
}

std::optional<uint32_t> SettingsStore::ReadNumber(const std::string& name)
{
    auto text = Value(name);
    if (!text) return std::nullopt;
    return ParseStoredNumber(*text);
}

std::optional<std::string> SettingsStore::ReadText(const std::string& name)
{
    auto text = Value(name);
    if (!text || text->size() > kStoredTextMax || text->find('\0') != std::string::npos)
        return std::nullopt;
    return text;
}

bool SettingsStore::WriteNumber(const std::string& name, uint32_t value)
{
    return SetValue(name, std::to_string(value));
}

std::optional<std::string> MemorySettingsStore::Value(const std::string& name)
{
    if (!readable) return std::nullopt;
    auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
}

bool MemorySettingsStore::SetValue(const std::string& name, const std::string& text)
{
    if (!writable) return false;
    values[name] = text;
    keyExists = true;
    return true;
}

bool MemorySettingsStore::RemoveValue(const std::string& name)
{
    if (!writable) return false;
    values.erase(name);
    return true;
}

bool MemorySettingsStore::RemoveKey()
{
    if (!writable) return false;
    values.clear();
    recent.clear();
    keyExists = false;
    return true;
}

bool MemorySettingsStore::SetRecentFiles(const std::vector<std::string>& files)
{
    if (!writable) return false;
    recent = files;
    keyExists = true;
    return true;
}

}  // namespace zel
