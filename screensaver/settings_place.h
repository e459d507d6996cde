#pragma once
// Where kresk keeps kresk.ini on a desktop that has a per-user configuration folder:
// $XDG_CONFIG_HOME/kresk/kresk.ini, since the program's own folder is not writable once it is
// installed. A file left beside the program by an older kresk is taken over once.

#include <filesystem>

namespace kresk {

// $XDG_CONFIG_HOME/kresk/kresk.ini when that variable holds an absolute path, else
// $HOME/.config/kresk/kresk.ini; empty when neither is known. Either argument may be null.
std::filesystem::path UserIniPath(const char* xdgConfigHome, const char* home);

// When userFile does not exist yet and oldFile is a plain file, copies oldFile's bytes to
// userFile (creating its folder). Returns whether it copied.
bool AdoptOldIniFile(const std::filesystem::path& oldFile, const std::filesystem::path& userFile);

}  // namespace kresk
