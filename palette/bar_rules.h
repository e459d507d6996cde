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
#include "platform/layout_table.h"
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

// Control ids of the bar.
constexpr int32_t ID_BAR_TRY = 32775;
constexpr int32_t ID_BAR_STRIP = 1196;
constexpr int32_t ID_BAR_VALUE = 1006;
constexpr int32_t ID_BAR_VALUE_LABEL = 1120;
constexpr int32_t ID_BAR_VALUE_SPIN = 1004;
constexpr int32_t ID_BAR_LEVEL_BUTTON = 1007;
constexpr int32_t ID_BAR_LEVEL_SPIN = 1003;
constexpr int32_t ID_BAR_LEVEL = 1005;
constexpr int32_t ID_BAR_LEVEL_LABEL = 1121;
constexpr int32_t ID_BAR_INFO = 1008;

// The bar's two groups of controls. Palette controls are placed in sixteenths of the digit
// width across, on the full height or on the upper or lower of two lines; tool buttons in
// pixels, all of one size.
enum BarLine : int32_t { BAR_LINE_FULL, BAR_LINE_UPPER, BAR_LINE_LOWER };
struct BarControl {
    int32_t id;
    int32_t x;
    int32_t width;
    BarLine line;
    int32_t help;  // help text index, 0 for none
};
constexpr int kPaletteControls = 10;
constexpr int kToolButtons = 8;
extern const std::array<BarControl, kPaletteControls> kPaletteGroup;
extern const std::array<BarControl, kToolButtons> kToolGroup;
// Index of the strip in kPaletteGroup; controls after it move with its width.
constexpr int kStripPlace = 1;
constexpr int32_t kToolButtonWidth = 23;
constexpr int32_t kToolButtonHeight = 22;
constexpr int32_t kToolGroupWidth = 210;

// Bits of ShowGroups: a "set" bit asks to change a group, its "on" bit says shown or hidden.
constexpr uint32_t GROUP_SET_TOOLS = 0x10000;
constexpr uint32_t GROUP_TOOLS_ON = 0x20000;
constexpr uint32_t GROUP_SET_PALETTE = 0x40000;
constexpr uint32_t GROUP_PALETTE_ON = 0x80000;

struct BarLayoutRequest {
    int32_t clientWidth = 0;  // the width the bar has to fill
    int32_t barHeight = 0;    // BarHeight()
    int32_t digitWidth = 0;
    bool flat = true;
    bool largeBar = false;
    bool toolsShown = false;  // ignored with flat bars, which have no tool group
    bool paletteShown = true;
};

struct BarPlace {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

struct BarLayout {
    std::array<BarPlace, kPaletteControls> palette{};
    std::array<BarPlace, kToolButtons> tools{};
    bool toolsShown = false;
    bool paletteShown = false;
    bool sideBySide = false;     // both groups on one line, tools first
    bool topLine = false;        // an etched line along the top
    int32_t middleLine = -1;     // y of the etched line between stacked groups, -1 for none
    int32_t width = 0, height = 0;
    // Narrowest width that still shows every group shown (the groups stacked).
    int32_t minimumWidth = 0;
};

// Places both groups for the bar's width, height, font and the groups shown: side by side
// when the width holds both, else the palette controls below the tool buttons.
BarLayout PlanBarLayout(const BarLayoutRequest& request);

// The layout as a table for LayoutDialog and HitTestHelp: the bar's own entry keeps the
// window, then every shown control in pixels, then the ending entry.
using BarLayoutTable = std::array<LayoutEntry, 1 + kPaletteControls + kToolButtons + 1>;
BarLayoutTable MakeBarLayoutTable(const BarLayout& layout);

}  // namespace zel
