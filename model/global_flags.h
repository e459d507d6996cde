#pragma once
// The application's flag word: options kept in the settings store, one-shot modes of the
// next document read or write, and run-time state. The render worker reads it too.

#include <atomic>
#include <cstdint>

namespace zel {

// Bits 0-2 count the palette sets read from a file; 0x4 is set once any file supplied them.
constexpr uint32_t GF_SETS_LOADED = 0x4;
constexpr uint32_t GF_SETS_COUNT_MASK = 0x7;
constexpr uint32_t GF_NO_MODIFIED = 0x200;
constexpr uint32_t GF_SAVE_SETTINGS = 0x20000;   // one-shot: the next write is the settings file
constexpr uint32_t GF_SETTINGS_OK = 0x40000;
constexpr uint32_t GF_READ_SETTINGS = 0x80000;   // one-shot: the next read is the settings file
constexpr uint32_t GF_SETTINGS_READ = 0x100000;
constexpr uint32_t GF_MERGE = 0x200000;          // one-shot: the next read appends pictures
constexpr uint32_t GF_PALETTES_ONLY = 0x400000;  // one-shot: the next read takes palettes only
// The one-shot modes of a read, cleared once the read is done.
constexpr uint32_t GF_READ_MODES = GF_MERGE | GF_READ_SETTINGS | GF_PALETTES_ONLY;

// Options kept in the settings store, and the rest of the run-time state.
constexpr uint32_t GF_FAST_EDIT = 0x100;
constexpr uint32_t GF_MISC = 0x400;
constexpr uint32_t GF_BASE_OPTION = 0x800;
constexpr uint32_t GF_INFO_MENU = 0x1000;
constexpr uint32_t GF_CUR_OBJECT = 0x2000;
constexpr uint32_t GF_MISC2 = 0x4000;
constexpr uint32_t GF_SETUP_FILE = 0x10000;
constexpr uint32_t GF_RECORD_STATS = 0x800000;
constexpr uint32_t GF_BUTTON_PALETTE = 0x1000000;
constexpr uint32_t GF_LARGE_BAR = 0x2000000;
constexpr uint32_t GF_LARGE_DIALOG = 0x4000000;
constexpr uint32_t GF_FLAT_BARS = 0x8000000;
constexpr uint32_t GF_EXPORTING = 0x10000000;
constexpr uint32_t GF_REGISTERED = 0x40000000;
constexpr uint32_t GF_HELP_MODE = 0x80000000;

// The bits a stored value may set, and the run-time bits a stored value leaves alone.
constexpr uint32_t GF_STORED_MASK = 0x0F017F00;
constexpr uint32_t GF_KEPT_ON_READ = 0xF0FE80FF;
// The word before anything is read.
constexpr uint32_t GF_INITIAL = GF_RECORD_STATS;

// Before anything is read only the keep-render-statistics bit (0x800000) is set.
inline std::atomic<uint32_t> GlobalFlags{0x800000};

}  // namespace zel
