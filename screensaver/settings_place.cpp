#include "settings_place.h"

#include <system_error>

namespace kresk {

namespace fs = std::filesystem;

fs::path UserIniPath(const char* xdgConfigHome, const char* home)
{
    fs::path folder;
    if (xdgConfigHome != nullptr && fs::path(xdgConfigHome).is_absolute()) {
        folder = xdgConfigHome;
    } else if (home != nullptr && fs::path(home).is_absolute()) {
        folder = fs::path(home) / ".config";
    } else {
        return {};
    }
    return folder / "kresk" / "kresk.ini";
}

bool AdoptOldIniFile(const fs::path& oldFile, const fs::path& userFile)
{
    std::error_code ec;
    if (fs::exists(fs::symlink_status(userFile, ec)) || !fs::is_regular_file(oldFile, ec)) {
        return false;
    }
    fs::create_directories(userFile.parent_path(), ec);
    if (ec) {
        return false;
    }
    return fs::copy_file(oldFile, userFile, fs::copy_options::none, ec) && !ec;
}

}  // namespace kresk
