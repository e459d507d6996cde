#include "settings.h"

#include <array>
#include <charconv>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <system_error>

#include "text.h"

namespace kresk {

namespace {

constexpr char kTitleLine[] = "Настройки хранителя экрана Kresk V1.3";
constexpr size_t kMostBytesRead = 64 * 1024;

constexpr std::array<int, 5> kPeriods = {400, 300, 200, 100, 50};
constexpr int kDefaultPeriod = 200;

constexpr std::array<std::string_view, 5> kSpeedNames = {
    "дохлый kresk", "хилый kresk", "нормальный kresk", "опасающийся kresk", "летающий kresk"};

// Hands out the values of the text one by one, as the file's reader sees them.
class FieldReader {
public:
    explicit FieldReader(std::string_view text) : rest(text) {}

    std::optional<std::string_view> Next()
    {
        if (rest.empty()) {
            return std::nullopt;
        }
        const size_t end = rest.find_first_of(",\r\n");
        std::string_view field = rest.substr(0, end);
        if (end == std::string_view::npos) {
            rest = {};
        } else if (rest[end] == '\r' && end + 1 < rest.size() && rest[end + 1] == '\n') {
            rest.remove_prefix(end + 2);
        } else {
            rest.remove_prefix(end + 1);
        }
        return Trim(field);
    }

private:
    static std::string_view Trim(std::string_view s)
    {
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
            s.remove_prefix(1);
        }
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
            s.remove_suffix(1);
        }
        return s;
    }

    std::string_view rest;
};

template <typename Int>
std::optional<Int> ParseInteger(std::optional<std::string_view> field)
{
    if (!field || field->empty()) {
        return std::nullopt;
    }
    std::string_view digits = *field;
    // from_chars takes a minus but no plus; a plus must be followed by a digit.
    if (digits.front() == '+') {
        digits.remove_prefix(1);
        if (digits.empty() || digits.front() < '0' || digits.front() > '9') {
            return std::nullopt;
        }
    }
    long long value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size() ||
        value < std::numeric_limits<Int>::min() || value > std::numeric_limits<Int>::max()) {
        return std::nullopt;
    }
    return static_cast<Int>(value);
}

bool SameIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (UpperLetter(static_cast<unsigned char>(a[i])) != UpperLetter(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

std::optional<bool> ParseBoolean(std::optional<std::string_view> field)
{
    if (field && SameIgnoringCase(*field, "#TRUE#")) {
        return true;
    }
    if (field && SameIgnoringCase(*field, "#FALSE#")) {
        return false;
    }
    return std::nullopt;
}

// A number as the file keeps it: a space before it unless it is negative, a space after.
std::string NumberField(long long value)
{
    std::string field;
    if (value >= 0) {
        field.push_back(' ');
    }
    field.append(std::to_string(value));
    field.push_back(' ');
    return field;
}

}  // namespace

std::optional<SaverSettings> ParseIniText(std::string_view bytes)
{
    FieldReader reader(bytes);
    const auto back = ParseInteger<int32_t>(reader.Next());
    const auto text = ParseInteger<int32_t>(reader.Next());
    const auto speed = ParseInteger<int16_t>(reader.Next());
    const auto scattered = ParseBoolean(reader.Next());
    if (!back || !text || !speed || !scattered) {
        return std::nullopt;
    }
    return SaverSettings{*back, *text, *speed, *scattered};
}

SaverSettings LoadIniFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return {};
    }
    std::string bytes(kMostBytesRead, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return ParseIniText(bytes).value_or(SaverSettings{});
}

std::string IniFileBytes(const SaverSettings& settings)
{
    static const std::string titleLine = *ToCp1251(DecodeUtf8(kTitleLine));
    std::string out;
    for (long long value : {static_cast<long long>(settings.BackColor),
                            static_cast<long long>(settings.TextColor),
                            static_cast<long long>(settings.Speed)}) {
        out.append(NumberField(value));
        out.append("\r\n");
    }
    out += settings.Scattered ? "#TRUE#\r\n" : "#FALSE#\r\n";
    out.append(titleLine);
    out.append("\r\n");
    return out;
}

bool SaveIniFile(const std::filesystem::path& file, const SaverSettings& settings,
                 std::string& error)
{
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    const std::string bytes = IniFileBytes(settings);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = "cannot create " + temporary.string();
            return false;
        }
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            error = "cannot write " + temporary.string();
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        error = "cannot replace " + file.string() + ": " + ec.message();
        return false;
    }
    return true;
}

int AnimationPeriodMs(int16_t speed)
{
    if (speed < 1 || speed > static_cast<int16_t>(kPeriods.size())) {
        return kDefaultPeriod;
    }
    return kPeriods[static_cast<size_t>(speed - 1)];
}

std::optional<std::string_view> SpeedName(int16_t speed)
{
    if (speed < 1 || speed > static_cast<int16_t>(kSpeedNames.size())) {
        return std::nullopt;
    }
    return kSpeedNames[static_cast<size_t>(speed - 1)];
}

}  // namespace kresk
