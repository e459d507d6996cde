#include "palette/bar_rules.h"

#include <algorithm>

#include "palette/palette_model.h"
#include "numbers/format.h"
#include "numbers/text_table.h"

namespace zel {

namespace {

constexpr int32_t kButtonFaceAttributes = 0x3000;

constexpr std::array<PaletteEntry, 8> kChannels = {{
    {0x0000FF, 4}, {0xFFFF00, 3}, {0x00FF00, 2}, {0xFF00FF, 5},
    {0xFF0000, 1}, {0x00FFFF, 6}, {0xFFFFFF, 7}, {0x000000, 0},
}};

constexpr LevelCounters kCounters[3] = {
    {OO_UPPER, "top", OO_ITERAT, "iterat"},
    {OO_COLORS, "middle", OO_ITERAT, "iterat"},
    {OO_LOWER, "bottom", OO_OFFSET, "offset"},
};

// Channel names of the adjust hint by mask; 0 and 7 are both "all".
constexpr int kChannelText[8] = {TX_ALL, TX_BLUE, TX_GREEN, TX_CYAN, TX_RED, TX_MAGENTA, TX_YELLOW, TX_ALL};

const PaletteEntry* NoticeEntry(const EntryRefs& refs, int32_t id, int32_t cell, int32_t* sum)
{
    if (id < 0 || id > BAR_BOTTOM || cell < 0)
        return nullptr;
    const EntryRef& ref = refs[size_t(id)];
    const int32_t count = std::min<int32_t>(ref.Count(), int32_t(ref.entries.size()));
    const int32_t index = cell & 0xFF;
    if (index >= count)
        return nullptr;
    if (sum != nullptr) {
        int64_t total = 0;
        for (int32_t i = 0; i < count; ++i)
            total += ref.entries[size_t(i)].weight;
        *sum = int32_t(total);
    }
    return &ref.entries[size_t(index)];
}

std::string ColourOf(const EntryRefs& refs, int32_t id, int32_t cell)
{
    const PaletteEntry* entry = NoticeEntry(refs, id, cell, nullptr);
    return entry != nullptr ? ColorText(entry->color) : std::string();
}

std::string WeightOf(const EntryRefs& refs, int32_t id, int32_t cell)
{
    int32_t sum = 0;
    const PaletteEntry* entry = NoticeEntry(refs, id, cell, &sum);
    if (entry == nullptr)
        return {};
    return FormatInt(entry->weight, 0) + " / " + FormatInt(sum, 0);
}

// Pixels of a length in sixteenths of the digit width.
int32_t DigitPixels(int32_t sixteenths, int32_t digitWidth)
{
    return CodeLength(sixteenths, 0, digitWidth);
}

}  // namespace

const std::array<BarControl, kPaletteControls> kPaletteGroup = {{
    {ID_BAR_TRY, 0, 88, BAR_LINE_FULL, 71},
    {ID_BAR_STRIP, 100, 356, BAR_LINE_FULL, 72},
    {ID_BAR_VALUE, 464, 104, BAR_LINE_UPPER, 73},
    {ID_BAR_VALUE_LABEL, 464, 104, BAR_LINE_LOWER, 0},
    {ID_BAR_VALUE_SPIN, 576, 40, BAR_LINE_UPPER, 74},
    {ID_BAR_LEVEL_BUTTON, 576, 88, BAR_LINE_LOWER, 77},
    {ID_BAR_LEVEL_SPIN, 624, 40, BAR_LINE_UPPER, 75},
    {ID_BAR_LEVEL, 672, 88, BAR_LINE_UPPER, 76},
    {ID_BAR_LEVEL_LABEL, 672, 88, BAR_LINE_LOWER, 0},
    {ID_BAR_INFO, 768, 376, BAR_LINE_FULL, 78},
}};

const std::array<BarControl, kToolButtons> kToolGroup = {{
    {57600, 0, kToolButtonWidth, BAR_LINE_FULL, 63},
    {57601, 25, kToolButtonWidth, BAR_LINE_FULL, 64},
    {57603, 50, kToolButtonWidth, BAR_LINE_FULL, 65},
    {57607, 78, kToolButtonWidth, BAR_LINE_FULL, 66},
    {32773, 106, kToolButtonWidth, BAR_LINE_FULL, 67},
    {32774, 131, kToolButtonWidth, BAR_LINE_FULL, 68},
    {32777, 159, kToolButtonWidth, BAR_LINE_FULL, 69},
    {32778, 187, kToolButtonWidth, BAR_LINE_FULL, 70},
}};

BarLayout PlanBarLayout(const BarLayoutRequest& request)
{
    constexpr int32_t T = kToolGroupWidth;
    constexpr int32_t K = kToolButtonHeight;
    // The etched line along the top takes the first rows of a bar that is not flat.
    constexpr int32_t kLineSpace = 3;
    constexpr int32_t kGroupGap = 4;
    const int32_t H = request.barHeight;
    const int32_t t = (H - 2) / 2 - 1;
    const int32_t dw = request.digitWidth;

    BarLayout layout;
    layout.toolsShown = !request.flat && request.toolsShown;
    layout.paletteShown = request.paletteShown;
    const BarControl& last = kPaletteGroup.back();
    const int32_t P = DigitPixels(last.x + last.width, dw);

    int32_t paletteX = 0, paletteY = 0, toolY = kLineSpace;
    if (request.flat) {
        layout.width = P;
        layout.height = H;
        layout.minimumWidth = P;
    } else {
        layout.topLine = layout.toolsShown || layout.paletteShown;
        if (layout.toolsShown && layout.paletteShown) {
            layout.minimumWidth = std::max(P, T);
            if (request.clientWidth >= T + P + kGroupGap) {
                layout.sideBySide = true;
                paletteX = T + kGroupGap;
                paletteY = kLineSpace;
                toolY += (H - K) / 2;
                layout.width = T + P + kGroupGap;
                layout.height = H + kLineSpace;
            } else {
                paletteY = K + 2 * kLineSpace;
                layout.middleLine = K + kLineSpace;
                layout.width = std::max(P, T);
                layout.height = K + 2 * kLineSpace + H;
            }
        } else if (layout.paletteShown) {
            paletteY = kLineSpace;
            layout.width = P;
            layout.height = H + kLineSpace;
            layout.minimumWidth = P;
        } else if (layout.toolsShown) {
            layout.width = T;
            layout.height = K + kLineSpace;
            layout.minimumWidth = T;
        }
    }

    // A large bar gives the strip the free width, up to a quarter more.
    int32_t extra = 0;
    const int32_t stripWidth = DigitPixels(kPaletteGroup[kStripPlace].width, dw);
    if (request.largeBar && layout.paletteShown)
        extra = std::clamp(request.clientWidth - layout.width - 1, 0, stripWidth / 4);
    layout.width += extra;

    if (layout.paletteShown) {
        for (size_t i = 0; i < kPaletteGroup.size(); ++i) {
            const BarControl& control = kPaletteGroup[i];
            BarPlace& place = layout.palette[i];
            place.x = paletteX + DigitPixels(control.x, dw);
            place.width = DigitPixels(control.width, dw);
            if (int(i) == kStripPlace)
                place.width += extra;
            else if (int(i) > kStripPlace)
                place.x += extra;
            place.y = paletteY + (control.line == BAR_LINE_LOWER ? H - 1 - t : 1);
            place.height = control.line == BAR_LINE_FULL ? H - 2 : t;
        }
    }
    if (layout.toolsShown) {
        for (size_t i = 0; i < kToolGroup.size(); ++i)
            layout.tools[i] = {kToolGroup[i].x, toolY, kToolButtonWidth, kToolButtonHeight};
    }
    return layout;
}

BarLayoutTable MakeBarLayoutTable(const BarLayout& layout)
{
    BarLayoutTable table{};
    table[0].id = LAYOUT_KEEP_WINDOW;
    size_t next = 1;
    auto add = [&](const BarControl& control, const BarPlace& place) {
        LayoutEntry& entry = table[next++];
        entry.id = control.id;
        entry.x = MakeLayoutCode(0, uint32_t(std::max(0, place.x)));
        entry.y = MakeLayoutCode(0, uint32_t(std::max(0, place.y)));
        entry.width = MakeLayoutCode(0, uint32_t(std::max(0, place.width)));
        entry.height = MakeLayoutCode(0, uint32_t(std::max(0, place.height)));
        entry.help = control.help;
    };
    if (layout.toolsShown) {
        for (size_t i = 0; i < kToolGroup.size(); ++i)
            add(kToolGroup[i], layout.tools[i]);
    }
    if (layout.paletteShown) {
        for (size_t i = 0; i < kPaletteGroup.size(); ++i)
            add(kPaletteGroup[i], layout.palette[i]);
    }
    return table;
}

std::array<StripRow, kBarStripRows + 1> PaletteStripRows(bool buttonStyle)
{
    constexpr int32_t C = ANCHOR_CLIENT;
    constexpr int32_t kFar = ANCHOR_FAR;
    return {{
        {buttonStyle ? kButtonChannelFlags : kFlatChannelFlags, {C, C, C, C}, {8, 9, 1, 4}, BAR_CHANNELS, 1},
        {kPaletteRowFlags, {C, 0 | kFar, 0 | kFar, C}, {1, 1, 1, 1}, BAR_MIDDLE, 1},
        {0x0CF01104, {0 | kFar, 0 | kFar, C, C}, {1, 1, 1, 1}, BAR_SPARES, 1},
        {0x00082001, {0 | kFar, C, C, 0 | kFar}, {1, 1, 1, 1}, BAR_RESET, 1},
        {},
    }};
}

std::array<PaletteEntry, 8> ChannelColours(bool buttonStyle)
{
    std::array<PaletteEntry, 8> channels = kChannels;
    if (buttonStyle) {
        for (PaletteEntry& entry : channels)
            entry.weight |= kButtonFaceAttributes;
    }
    return channels;
}

const LevelCounters& CountersOf(int32_t level)
{
    if (level == LEVEL_TOP)
        return kCounters[0];
    if (level == LEVEL_BOTTOM)
        return kCounters[2];
    return kCounters[1];
}

int32_t NextLevel(int32_t level)
{
    return level >= LEVEL_BOTTOM || level < LEVEL_TOP ? LEVEL_TOP : level + 1;
}

uint32_t PaletteRowStyle(const Picture& palette, int32_t level)
{
    const bool terminal = (level == LEVEL_TOP && !(palette.flags & FL_NOI_TOP)) ||
                          (level == LEVEL_BOTTOM && !(palette.flags & FL_NOI_BOT));
    return terminal ? kPaletteRowFlags | ROW_FIXED_LAST : kPaletteRowFlags;
}

EntryRef LevelEntries(Picture& palette, int32_t level)
{
    if (level == LEVEL_TOP)
        return {palette.top, &palette.options[OO_TOPPAL]};
    if (level == LEVEL_BOTTOM)
        return {palette.bottom, &palette.options[OO_BOTPAL]};
    return {palette.middle, &palette.options[OO_PALETT]};
}

std::string NoticeText(const StripNotice& notice, const EntryRefs& refs)
{
    const std::string crlf = Text(TX_CRLF);
    const int32_t code = notice.code;
    if (code >= NOTICE_ADJUST && code < NOTICE_ADJUST + 16) {
        const int32_t c = code - NOTICE_ADJUST;
        return std::string(Text((c & ADJUST_DECREASE) ? TX_DECREASE : TX_INCREASE)) +
               Text(kChannelText[c & CELL_CHANNEL_MASK]) + crlf +
               ColourOf(refs, notice.toId, notice.toCell);
    }
    switch (code) {
    case NOTICE_PLAIN:
        return ColourOf(refs, notice.fromId, notice.fromCell) + crlf +
               ColourOf(refs, notice.toId, notice.toCell);
    case NOTICE_HIT:
        return Text(TX_HIT) + crlf + WeightOf(refs, notice.toId, notice.toCell);
    case NOTICE_GRAB:
        return Text(TX_DRAG) + crlf + WeightOf(refs, notice.toId, notice.toCell);
    case NOTICE_DRAG: {
        std::string text = Text(TX_DRAG);
        if (notice.speed >= 1)
            text += Text(TX_STAR);
        if (notice.speed >= 2)
            text += Text(TX_STAR);
        return text + crlf + WeightOf(refs, notice.toId, notice.toCell);
    }
    case NOTICE_SET_MARK:
        return Text(TX_SET_MARK) + crlf + ColourOf(refs, notice.toId, notice.toCell);
    case NOTICE_REMOVE_MARK:
        return Text(TX_REMOVE_MARK);
    case NOTICE_COLOR_RESET:
        return Text(TX_COLOR_RESET) + crlf + ColourOf(refs, notice.fromId, notice.fromCell);
    default:
        return {};
    }
}

LevelImage LevelImageOf(int32_t level, int32_t width, int32_t height)
{
    const PixelRect inner{4, 3, width - 4, height - 3};
    LevelImage image;
    image.column = {inner.left + inner.Width() / 4, inner.top, inner.right - inner.Width() / 4,
                    inner.bottom};
    image.bar = {inner.left, inner.top, inner.right, inner.top + 3};
    if (level == LEVEL_MIDDLE) {
        image.bar.top = inner.top + inner.Height() / 2 - 2;
        image.bar.bottom = image.bar.top + 4;
    } else if (level == LEVEL_BOTTOM) {
        image.bar.top = inner.bottom - 3;
        image.bar.bottom = inner.bottom;
    }
    return image;
}

int32_t BarHeight(int32_t textHeight, bool largeBar)
{
    constexpr int32_t kLargeTextHeight = 19;
    if (largeBar && textHeight < kLargeTextHeight)
        textHeight = kLargeTextHeight;
    return 2 * textHeight + 5;
}

}  // namespace zel
