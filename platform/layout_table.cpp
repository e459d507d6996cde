#include "platform/layout_table.h"

#include <algorithm>
#include <climits>

namespace zel {

namespace {

bool IsParked(uint32_t code) { return (code & LAYOUT_PARKED) != 0; }

}  // namespace

DialogPlacement PlanDialogLayout(std::span<LayoutEntry> table, CharMetrics metrics,
                                 const LayoutArea* owner, const LayoutArea& screen,
                                 int32_t captionHeight, const PlaceControl& place)
{
    DialogPlacement placement;
    if (table.empty() || table[0].id == 0) return placement;

    int32_t minLeft = INT32_MAX, minTop = INT32_MAX, maxRight = INT32_MIN, maxBottom = INT32_MIN;
    for (std::size_t k = 1; k < table.size() && table[k].id != 0; ++k) {
        LayoutEntry& entry = table[k];
        const PixelSpan h = PlaceSpan(entry.x, entry.width, metrics.cw);
        const PixelSpan v = PlaceSpan(entry.y, entry.height, metrics.ch);
        if (!h.parked) {
            minLeft = std::min(minLeft, h.start);
            maxRight = std::max(maxRight, h.end);
        }
        if (!v.parked) {
            minTop = std::min(minTop, v.start);
            maxBottom = std::max(maxBottom, v.end);
        }
        if (place) place(entry.id, h.start, v.start, h.end, v.end);
        if (entry.help != 0) {
            entry.left = h.start;
            entry.top = v.start;
            entry.right = h.end;
            entry.bottom = v.end;
        }
    }
    if (minLeft > maxRight) minLeft = maxRight = 0;
    if (minTop > maxBottom) minTop = maxBottom = 0;

    const LayoutEntry& self = table[0];
    if (self.id < LAYOUT_WINDOW) return placement;

    const PixelSpan h = PlaceSpan(self.x, self.width, metrics.cw);
    const PixelSpan v = PlaceSpan(self.y, self.height, metrics.ch);
    placement.moves = true;
    placement.x = h.start;
    placement.y = v.start;
    placement.width = self.width == 0 ? maxRight + minLeft + 6 : h.end - h.start;
    placement.height = self.height == 0 ? maxBottom + minTop + 6 : v.end - v.start;

    if (owner) {
        const int32_t ownerWidth = owner->right - owner->left;
        int32_t x = owner->left + (ownerWidth >> 1) - (placement.width >> 1);
        x = std::min(x, screen.right - placement.width);
        placement.x = std::max(x, screen.left);
        int32_t y = owner->top;
        y = std::min(y, screen.bottom - 2 * metrics.ch - placement.height);
        placement.y = std::max(y, screen.top);
    }
    if (self.id & LAYOUT_CAPTION) placement.height += captionHeight;
    return placement;
}

int32_t HitTestHelp(int32_t x, int32_t y, std::span<const LayoutEntry> table, const int32_t* excluded)
{
    for (std::size_t k = 1; k < table.size() && table[k].id != 0; ++k) {
        const LayoutEntry& entry = table[k];
        if (entry.help == 0 || IsParked(entry.x) || IsParked(entry.y)) continue;
        if (x < entry.left || x >= entry.right || y < entry.top || y >= entry.bottom) continue;
        bool skipped = false;
        for (const int32_t* id = excluded; id && *id != 0; ++id) skipped = skipped || *id == entry.id;
        if (!skipped) return entry.help;
    }
    return 0;
}

}  // namespace zel
