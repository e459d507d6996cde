#pragma once
// Dialog layout tables: each dialog lists its controls with positions and sizes in sixteenths
// of a character, and the help text of each. Planning the layout and finding the help text
// under the mouse are plain arithmetic on such a table.

#include <cstdint>
#include <functional>
#include <span>

#include "platform/layout_code.h"

namespace zel {

// Flags of a table's first entry: a value below 1 lays out the controls but leaves the window
// itself where it is; LAYOUT_CAPTION adds the height of a window caption.
constexpr int32_t LAYOUT_WINDOW = 0x1;
constexpr int32_t LAYOUT_CAPTION = 0x100;
constexpr int32_t LAYOUT_KEEP_WINDOW = -1;

// One entry of ten words. The first entry describes the dialog itself (id = its flags); the
// table ends with an entry whose id is 0. left..bottom are filled by the layout for entries
// with a help index, in client pixels.
struct LayoutEntry {
    int32_t id = 0;
    uint32_t x = 0, y = 0, width = 0, height = 0;
    int32_t help = 0;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The character size of a dialog's font: cw = width of sixteen "0" / 16, ch = its height.
// Some dialogs also use `space`, the width of sixteen spaces / 16.
struct CharMetrics {
    int32_t cw = 0;
    int32_t ch = 0;
    int32_t space = 0;
};

// An area of the screen in pixels, right and bottom exclusive.
struct LayoutArea {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Where the dialog itself goes: `moves` is false when the table keeps the window as it is.
struct DialogPlacement {
    bool moves = false;
    int32_t x = 0, y = 0, width = 0, height = 0;
};

// Receives each control's id and its client rectangle (left, top, right, bottom).
using PlaceControl = std::function<void(int32_t id, int32_t left, int32_t top, int32_t right, int32_t bottom)>;

// Places every control of `table` through `place` and stores the rectangles of the entries with
// help; returns the dialog's own placement: its size from the first entry (a size code of 0
// fits the controls with a 3-pixel margin), centred over `owner` when one is given and kept
// on `screen` (at least two character heights above its bottom), plus `captionHeight` when
// the first entry asks for it. A table whose first id is 0 does nothing.
DialogPlacement PlanDialogLayout(std::span<LayoutEntry> table, CharMetrics metrics,
                                 const LayoutArea* owner, const LayoutArea& screen,
                                 int32_t captionHeight, const PlaceControl& place);

// The help index of the first entry (after the dialog's own) whose stored rectangle holds the
// client point, whose help is not 0 and whose id is not in `excluded` (ended by 0, may be
// null); 0 when there is none. A parked control never matches.
int32_t HitTestHelp(int32_t x, int32_t y, std::span<const LayoutEntry> table,
                    const int32_t* excluded = nullptr);

}  // namespace zel
