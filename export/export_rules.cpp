#include "export/export_rules.h"

#include <algorithm>
#include <system_error>

#include "export/bitmap_writer.h"
#include "numbers/format.h"

namespace zel {

namespace fs = std::filesystem;

namespace {

constexpr char kDefaultBitmapName[] = "Zel.Bmp";
constexpr uint64_t kSpaceUnit = 4096;
constexpr int64_t kPixelsPerUnit = 1000;
constexpr int32_t kPreviewMargin = 4;

bool IsFolder(const fs::path& p)
{
    std::error_code ec;
    return fs::is_directory(p, ec);
}

}  // namespace

std::string DefaultBitmapName(const std::string& stored, const std::string& currentFolder)
{
    if (!stored.empty())
        return stored;
    if (currentFolder.empty())
        return {};
    std::string folder = currentFolder;
    if (folder.back() == '/' || folder.back() == fs::path::preferred_separator)
        folder.pop_back();
    return folder + char(fs::path::preferred_separator) + kDefaultBitmapName;
}

TargetCheck CheckExportTarget(const std::string& name, const fs::path& currentFolder)
{
    TargetCheck check;
    if (name.empty())
        return check;
    const fs::path given(name);
    // A name that ends in a separator names a folder, not a file.
    if (!given.has_filename())
        return check;
    check.path = (given.is_absolute() ? given : currentFolder / given).lexically_normal();
    if (!check.path.has_filename())
        return check;

    std::error_code ec;
    const fs::file_status status = fs::status(check.path, ec);
    if (fs::exists(status)) {
        if (fs::is_directory(status))
            return check;
        check.state = TargetState::Exists;
        check.volume = check.path.parent_path();
        return check;
    }
    // The nearest folder that exists decides: the name's own one, or one further up.
    fs::path folder = check.path.parent_path();
    bool missing = false;
    for (;;) {
        const fs::file_status s = fs::status(folder, ec);
        if (fs::exists(s)) {
            if (!fs::is_directory(s))
                return check;
            break;
        }
        // Unreadable (no permission to look): the file's creation will say what is wrong.
        if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory)
            break;
        if (!folder.has_relative_path())
            return check;
        folder = folder.parent_path();
        missing = true;
    }
    check.volume = folder;
    check.state = missing ? TargetState::MissingFolder : TargetState::Creatable;
    return check;
}

bool FreeSpaceUnits(const fs::path& folder, uint64_t& units)
{
    std::error_code ec;
    const fs::space_info info = fs::space(folder, ec);
    if (ec || info.available == uintmax_t(-1))
        return false;
    units = uint64_t(info.available) / kSpaceUnit;
    return true;
}

bool EnoughFreeSpace(uint64_t units, int32_t sizeX, int32_t sizeY)
{
    const int64_t pixels = int64_t(std::max(sizeX, 0)) * int64_t(std::max(sizeY, 0));
    return units >= uint64_t(pixels / kPixelsPerUnit);
}

bool CreateFolderChain(const fs::path& target, std::string& failed)
{
    fs::path prefix;
    const fs::path folder = target.parent_path();
    for (const fs::path& part : folder) {
        prefix /= part;
        // The root needs no creating.
        if (!prefix.has_relative_path())
            continue;
        if (IsFolder(prefix))
            continue;
        std::error_code ec;
        fs::create_directory(prefix, ec);
        if (ec || !IsFolder(prefix)) {
            failed = prefix.string() + char(fs::path::preferred_separator);
            return false;
        }
    }
    return true;
}

std::string TimeLeftText(int64_t seconds)
{
    seconds = std::clamp<int64_t>(seconds, 0, int64_t(INT32_MAX) * 3600);
    const auto hours = int32_t(seconds / 3600);
    const auto minutes = int32_t(seconds / 60 % 60);
    const auto secs = int32_t(seconds % 60);
    constexpr uint32_t kTwo = FMT_FILL | 2;
    // Days of work still show every digit of the hours.
    const std::string h = hours < 100 ? FormatInt(hours, kTwo) : FormatInt(hours, 0);
    return h + ":" + FormatInt(minutes, kTwo) + ":" + FormatInt(secs, kTwo);
}

PixelRect PreviewLayout(int32_t clientWidth, int32_t clientHeight, int32_t sizeX, int32_t sizeY)
{
    int32_t w = std::max(sizeX, 1);
    int32_t h = std::max(sizeY, 1);
    // No side goes below 1, so a client area of 4 pixels or less ends the halving at 1 x 1.
    while ((w >= clientWidth - kPreviewMargin || h >= clientHeight - kPreviewMargin) &&
           (w > 1 || h > 1)) {
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
    }
    const int32_t left = (clientWidth - w) / 2, top = (clientHeight - h) / 2;
    return {left, top, left + w, top + h};
}

}  // namespace zel
