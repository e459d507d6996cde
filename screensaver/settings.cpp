#include "settings.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <random>
#include <system_error>

#include "text.h"

// POSIX systems get durable, race-free writes; Windows (whose compilers may ship a partial
// <unistd.h>) takes the portable standard-library paths below.
#if !defined(_WIN32) && __has_include(<unistd.h>)
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#define KRESK_HAVE_FSYNC 1
#endif

namespace kresk {

namespace {

constexpr char kTitleLine[] = "Настройки хранителя экрана Kresk V1.3";
constexpr size_t kMostBytesRead = 64 * 1024;

constexpr std::array<int, 5> kPeriods = {400, 300, 200, 100, 50};
constexpr int kDefaultPeriod = 200;

constexpr char kTemporaryMark[] = ".~";
constexpr size_t kRandomDigits = 12;

#ifdef KRESK_HAVE_FSYNC
// The coarse clock that file systems stamp files with: a precise reading can be a few
// milliseconds ahead of the stamp of a file written just after it.
timespec FileClockNow()
{
    timespec now{};
#ifdef CLOCK_REALTIME_COARSE
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
#else
    ::clock_gettime(CLOCK_REALTIME, &now);
#endif
    return now;
}

// Temporary files last changed before this moment were left by a save that was killed.
const timespec kProgramStart = FileClockNow();

bool Before(const timespec& a, const timespec& b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}
#endif

// The rights a temporary file starts with: at most those of the file it replaces, so that a
// copy left by a killed save shows nobody what the old file hid.
int TemporaryMode(const std::filesystem::path& target)
{
#ifdef KRESK_HAVE_FSYNC
    struct stat old{};
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        int mode = int(old.st_mode & 0777);
        if (old.st_gid != ::getegid()) {
            mode &= ~070;
        }
        return mode;
    }
#else
    (void)target;
#endif
    return 0666;
}

// Creates a new file beside target, under a name nobody can guess beforehand, failing
// rather than opening anything that already exists there (a file, a link, a folder).
std::FILE* CreateTemporary(const std::filesystem::path& target, std::filesystem::path& name)
{
#ifdef KRESK_HAVE_FSYNC
    const int mode = TemporaryMode(target);
#endif
    std::random_device device;
    std::mt19937_64 random(static_cast<uint64_t>(device()) << 32 ^ device());
    for (int attempt = 0; attempt < 16; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, "%s%012llx", kTemporaryMark,
                      static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
        name = target;
        name += suffix;
        errno = 0;
#ifdef KRESK_HAVE_FSYNC
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            if (std::FILE* file = ::fdopen(fd, "wb")) {
                return file;
            }
            ::close(fd);
            ::unlink(name.c_str());
            return nullptr;
        }
#else
        if (std::FILE* file = std::fopen(name.string().c_str(), "wbx")) {
            return file;
        }
#endif
        if (errno != EEXIST) {
            break;
        }
    }
    return nullptr;
}

// Puts the file's bytes on the disk before it replaces the old one.
bool FlushToDisk(std::FILE* file)
{
    if (std::fflush(file) != 0) {
        return false;
    }
#ifdef KRESK_HAVE_FSYNC
    return ::fsync(::fileno(file)) == 0;
#else
    return true;
#endif
}

// Makes the rename itself last through a power cut; a failure here changes nothing we can
// still repair, so it is not reported.
void FlushFolder(const std::filesystem::path& folder)
{
#ifdef KRESK_HAVE_FSYNC
    const std::string name = folder.empty() ? std::string(".") : folder.string();
    const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    (void)folder;
#endif
}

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
    std::string bytes(kMostBytesRead, '\0');
#ifdef KRESK_HAVE_FSYNC
    // O_NONBLOCK: a FIFO or a device is refused without waiting for a writer; only a plain
    // file is read.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    struct stat info{};
    size_t size = 0;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        while (size < bytes.size()) {
            const ssize_t got = ::read(fd, bytes.data() + size, bytes.size() - size);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                break;
            }
            size += static_cast<size_t>(got);
        }
    }
    ::close(fd);
    bytes.resize(size);
#else
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        return {};
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return {};
    }
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
#endif
    return ParseIniText(bytes).value_or(SaverSettings{});
}

void RemoveStaleTemporaries(const std::filesystem::path& file)
{
#ifdef KRESK_HAVE_FSYNC
    const std::filesystem::path folder =
        file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
    const std::string stem = file.filename().string() + kTemporaryMark;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() != stem.size() + kRandomDigits || name.compare(0, stem.size(), stem) != 0 ||
            name.find_first_not_of("0123456789abcdef", stem.size()) != std::string::npos) {
            continue;
        }
        const std::filesystem::path candidate = folder / name;
        struct stat info{};
        if (::lstat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            info.st_uid == ::geteuid() && Before(info.st_mtim, kProgramStart)) {
            ::unlink(candidate.c_str());
        }
    }
    ::closedir(dir);
#else
    (void)file;
#endif
}

void IgnoreFileSizeSignal()
{
#ifdef SIGXFSZ
    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
#endif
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
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path target = file;
    // Replace what a link points to, not the link itself.
    if (fs::is_symlink(target, ec)) {
        fs::path resolved = fs::canonical(target, ec);
        if (!ec) {
            target = resolved;
        }
    }

    IgnoreFileSizeSignal();
    fs::path temporary;
    std::FILE* out = CreateTemporary(target, temporary);
    if (out == nullptr) {
        error = "cannot create a temporary file beside " + target.string() + ": " +
                std::strerror(errno);
        return false;
    }
    const std::string bytes = IniFileBytes(settings);
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    written = written && FlushToDisk(out);
    const int writeError = errno;
    written = (std::fclose(out) == 0) && written;
    if (!written) {
        fs::remove(temporary, ec);
        error = "cannot write " + temporary.string() + ": " + std::strerror(writeError);
        return false;
    }

    // Keep the access rights of the file being replaced.
    const fs::file_status old = fs::status(target, ec);
    if (!ec && fs::is_regular_file(old)) {
        fs::permissions(temporary, old.permissions(), ec);
    }

    fs::rename(temporary, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        error = "cannot replace " + target.string() + ": " + ec.message();
        return false;
    }
    FlushFolder(target.parent_path());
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
