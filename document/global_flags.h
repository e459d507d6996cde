#pragma once
// Bits of the application's GlobalFlags word. Some are stored in the settings value
// "GlobalFlags", some are one-shot modes of the next document read or write, the rest is state.

#include <cstdint>

namespace zel {

constexpr uint32_t GF_SETS_MASK = 0x7;           // palette sets read from a file
constexpr uint32_t GF_SETS_LOADED = 0x4;         // set once any file supplied palette sets
constexpr uint32_t GF_FAST_EDIT = 0x100;
constexpr uint32_t GF_NO_MODIFIED = 0x200;
constexpr uint32_t GF_MISC = 0x400;
constexpr uint32_t GF_BASE_OPTION = 0x800;
constexpr uint32_t GF_INFO_MENU = 0x1000;
constexpr uint32_t GF_CUR_OBJECT = 0x2000;
constexpr uint32_t GF_MISC2 = 0x4000;
constexpr uint32_t GF_SETUP_FILE = 0x10000;
constexpr uint32_t GF_SAVE_SETTINGS = 0x20000;
constexpr uint32_t GF_SETTINGS_OK = 0x40000;
constexpr uint32_t GF_READ_SETTINGS = 0x80000;
constexpr uint32_t GF_SETTINGS_READ = 0x100000;
constexpr uint32_t GF_MERGE = 0x200000;
constexpr uint32_t GF_PALETTES_ONLY = 0x400000;
constexpr uint32_t GF_RECORD_STATS = 0x800000;
constexpr uint32_t GF_BUTTON_PALETTE = 0x1000000;
constexpr uint32_t GF_LARGE_BAR = 0x2000000;
constexpr uint32_t GF_LARGE_DIALOG = 0x4000000;
constexpr uint32_t GF_FLAT_BARS = 0x8000000;
constexpr uint32_t GF_EXPORTING = 0x10000000;
constexpr uint32_t GF_REGISTERED = 0x40000000;
constexpr uint32_t GF_HELP_MODE = 0x80000000;

// The bits that the stored value may set, and the run-time bits a stored value leaves alone.
constexpr uint32_t GF_STORED_MASK = 0x0F017F00;
constexpr uint32_t GF_KEPT_ON_READ = 0xF0FE80FF;
// GF_SETUP_FILE and the settings-file state bits.
constexpr uint32_t GF_SETTINGS_FILE_BITS = 0x1F0000;
// The word before anything is read.
constexpr uint32_t GF_INITIAL = GF_RECORD_STATS;

}  // namespace zel
