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

// Before anything is read only the keep-render-statistics bit (0x800000) is set.
inline std::atomic<uint32_t> GlobalFlags{0x800000};

}  // namespace zel
