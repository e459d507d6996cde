#pragma once
// The export dialog's rules that need no window: the default file name, the checks of a target
// path, free space, the chain of folders to create, the time-left text and the preview's
// rectangle. Paths follow the platform's own rules: on Linux the root is "/", a relative name
// is taken from the current folder, and ':' is an ordinary character.

#include <cstdint>
#include <filesystem>
#include <string>

#include "model/pixel_rect.h"

namespace zel {

// The name the dialog starts with: the stored one, else "Zel.Bmp" in the current folder
// (empty when there is no current folder).
std::string DefaultBitmapName(const std::string& stored, const std::string& currentFolder);

enum class TargetState {
    Creatable,      // the folder exists and the name is free
    Exists,         // a file of that name exists
    MissingFolder,  // one or more folders of the path are missing
    Invalid,        // empty, a folder, or a path through something that is not a folder
};

struct TargetCheck {
    TargetState state = TargetState::Invalid;
    std::filesystem::path path;    // the absolute target
    std::filesystem::path volume;  // the nearest existing folder: where free space is asked
};

// Classifies `name`; a relative name is taken from `currentFolder`.
TargetCheck CheckExportTarget(const std::string& name, const std::filesystem::path& currentFolder);

// Free space of the folder's volume in units of 4096 bytes; false when it cannot be asked.
bool FreeSpaceUnits(const std::filesystem::path& folder, uint64_t& units);
// Whether that much room is enough for a sizeX x sizeY export (a little over 4 bytes a pixel).
bool EnoughFreeSpace(uint64_t units, int32_t sizeX, int32_t sizeY);

// Creates every missing folder above the target, outermost first; an existing folder counts
// as created. On failure returns false and the folder that could not be made, with a
// trailing separator, in `failed`.
bool CreateFolderChain(const std::filesystem::path& target, std::string& failed);

// "hh:mm:ss", each part two digits at least.
std::string TimeLeftText(int64_t seconds);

// The preview: the export's proportions, both sides halved together (neither below 1) until
// they are below the client's sides less 4 or both are 1, centred in the client area.
PixelRect PreviewLayout(int32_t clientWidth, int32_t clientHeight, int32_t sizeX, int32_t sizeY);

}  // namespace zel
