#pragma once
// The palette bar's fixed tables and texts, free of any window: the strip's four rows, the
// channel colours, the counters each level shows, the info text of each strip notice, the
// level button's picture and the bar's height.

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "model/picture.h"
#include "model/pixel_rect.h"
#include "palette/strip_model.h"

namespace zel {

constexpr uint32_t kStripBackground = 0x009B9B;

// Row ids of the strip, which are also the indices of the bar's entry references.
enum BarRowId : int32_t {
    BAR_CHANNELS = 0,
    BAR_SPARES = 1,
    BAR_UPPER = 2,
    BAR_BORDER = 3,
    BAR_TOP = 4,
    BAR_MIDDLE = 5,
    BAR_BOTTOM = 6,
    BAR_RESET = 7,
};
constexpr int kEntryRefCount = 8;

// The strip's rows, in table order.
enum BarStripRow : int32_t {
    STRIP_ROW_CHANNELS = 0,
    STRIP_ROW_PALETTE = 1,
    STRIP_ROW_EXTRA = 2,
    STRIP_ROW_RESET = 3,
};
constexpr int kBarStripRows = 4;

// Flags of the palette row and of the channel row's two styles.
constexpr uint32_t kPaletteRowFlags = 0x01F04410;
constexpr uint32_t kFlatChannelFlags = 0x00902008;
constexpr uint32_t kButtonChannelFlags = 0x0088A008;

// The four rows and the ending row; buttonStyle picks the channel row's push-button form.
std::array<StripRow, kBarStripRows + 1> PaletteStripRows(bool buttonStyle);
// The eight channel colours with their masks (and coloured faces in button style).
std::array<PaletteEntry, 8> ChannelColours(bool buttonStyle);
constexpr PaletteEntry kResetButton{0xD2D2E6, 0x5000};

// An entry array the bar shows and the number of its entries in use (a picture's option, so
// it is read at each use).
struct EntryRef {
    std::span<PaletteEntry> entries;
    const int32_t* count = nullptr;
    int32_t Count() const { return count != nullptr ? *count : int32_t(entries.size()); }
};
using EntryRefs = std::array<EntryRef, kEntryRefCount>;

// The options a level's two counters show and step, and their labels.
struct LevelCounters {
    int32_t valueOption;   // counter 1006, spin 1004
    const char* valueLabel;
    int32_t levelOption;   // counter 1005, spin 1003
    const char* levelLabel;
};
// Level 4, 5 or 6 (any other number counts as 5).
const LevelCounters& CountersOf(int32_t level);
// The level after `level` on the level button: 4 -> 5 -> 6 -> 4.
int32_t NextLevel(int32_t level);
// The palette row's style for a level: the terminal entry has no handle while it interpolates.
uint32_t PaletteRowStyle(const Picture& palette, int32_t level);
// The entries and count of a level's palette.
EntryRef LevelEntries(Picture& palette, int32_t level);

// The info text of a strip notice; lines end in "\r\n".
std::string NoticeText(const StripNotice& notice, const EntryRefs& refs);

// The level button's picture in an area of width x height: the column of kLevelColumnColour
// and the bar of kLevelBarColour marking the level.
constexpr uint32_t kLevelColumnColour = 0x606000;
constexpr uint32_t kLevelBarColour = 0x0000FF;
struct LevelImage {
    PixelRect column;
    PixelRect bar;
};
LevelImage LevelImageOf(int32_t level, int32_t width, int32_t height);

// The bar's height from its font's text height.
int32_t BarHeight(int32_t textHeight, bool largeBar);

}  // namespace zel
