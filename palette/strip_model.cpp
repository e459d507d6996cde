#include "palette/strip_model.h"

#include <algorithm>

#include "numbers/format.h"

namespace zel {

namespace {

constexpr int32_t kButtonPressed = 256;
// A handle on a cell narrower than this is widened by kHandleWiden on each side.
constexpr int32_t kNarrowHandleCell = 8;
constexpr int32_t kHandleWiden = 3;
constexpr int32_t kHandleReach = 3;
constexpr int32_t kMinGraphScale = 8;
constexpr int32_t kMaxGraphMargin = 4;

// The adjust code of each mask of a pure source colour: black lowers all, cyan lowers red,
// magenta green and yellow blue; the others raise their own channels.
constexpr std::array<int32_t, 8> kSourceAdjustCodes = {8, 1, 2, 12, 4, 10, 9, 7};

int32_t Fraction(int32_t length, int32_t num, int32_t den, bool exact)
{
    if (den == 0)
        return length;
    if (exact)
        return int32_t(int64_t(length) * num / den);
    return length / den * num;
}

bool Contains(const PixelRect& r, int32_t x, int32_t y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

int32_t Channel(uint32_t colour, int shift)
{
    return int32_t(colour >> shift & 0xFF);
}

}  // namespace

const std::array<ChannelSteps, 16> kAdjustSteps = {{
    {+1, +1, +1}, {0, 0, +1}, {0, +1, 0}, {0, +1, +1},
    {+1, 0, 0}, {+1, 0, +1}, {+1, +1, 0}, {+1, +1, +1},
    {-1, -1, -1}, {0, 0, -1}, {0, -1, 0}, {0, -1, -1},
    {-1, 0, 0}, {-1, 0, -1}, {-1, -1, 0}, {-1, -1, -1},
}};

int32_t ButtonAdjustCode(int32_t mask, bool decrease)
{
    mask &= CELL_CHANNEL_MASK;
    // The black button lowers everything, and raises everything when reversed; white the
    // other way round.
    if (mask == 0)
        return decrease ? 7 : ADJUST_DECREASE;
    if (mask == 7 && decrease)
        return ADJUST_DECREASE;
    return decrease ? mask + ADJUST_DECREASE : mask;
}

int32_t SourceAdjustCode(int32_t mask, bool flip)
{
    const int32_t code = kSourceAdjustCodes[size_t(mask & CELL_CHANNEL_MASK)];
    return flip ? code ^ ADJUST_DECREASE : code;
}

uint32_t AdjustColour(uint32_t colour, int32_t code, int32_t factor)
{
    const ChannelSteps& s = kAdjustSteps[size_t(code & 15)];
    auto move = [&](int shift, int32_t step) {
        return uint32_t(std::clamp(Channel(colour, shift) + step * factor, 0, 255)) << shift;
    };
    return (colour & 0xFF000000u) | move(0, s.red) | move(8, s.green) | move(16, s.blue);
}

uint32_t MarkerColour(uint32_t cellColour)
{
    uint32_t dot = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        if (Channel(cellColour, shift) < 128)
            dot |= 0xFFu << shift;
    }
    return dot;
}

// ---------------------------------------------------------------------------------------------
// Rows and layout

void StripModel::Create(uint32_t background, std::span<const StripRow> rows, Hooks hooks)
{
    background_ = background;
    hooks_ = std::move(hooks);
    selected_ = pendingClick_ = pressCell_ = sourceCell_ = hoverCell_ = kNoCell;
    pressedButton_ = dragCell_ = repeatCell_ = kNoCell;
    pressKeys_ = 0;
    overHandle_ = inside_ = entered_ = false;
    transferMode_ = repeatCount_ = 0;
    rows_.clear();
    for (const StripRow& desc : rows) {
        if (desc.flags == 0 || rows_.size() == size_t(kStripMaxRows))
            break;
        Row row;
        row.desc = desc;
        row.count = std::max<int32_t>(int32_t(desc.flags & ROW_COUNT_MASK), 1);
        row.cells.assign(size_t(row.count), PixelRect{});
        row.states.assign(size_t(row.count), 0);
        row.rect = {-1, -1, -1, -1};
        rows_.push_back(std::move(row));
    }
}

void StripModel::BindRow(std::span<PaletteEntry> entries, int32_t row, int32_t count,
                         WeightCallback weightCallback, int32_t id, uint32_t styleBits)
{
    if (row < 0 || row >= RowCount())
        return;
    Row& r = rows_[size_t(row)];
    auto inRow = [row](int32_t cell) { return cell >= 0 && (cell >> 8) == row; };
    // A gesture on cells that are about to change ends here.
    if (inRow(selected_) || inRow(repeatCell_))
        StopAdjustment();
    for (int32_t* cell : {&selected_, &pressCell_, &sourceCell_, &hoverCell_, &pressedButton_, &dragCell_}) {
        if (inRow(*cell))
            *cell = kNoCell;
    }
    // Never more cells than the entries behind them.
    r.count = std::clamp<int32_t>(count, 1, kStripMaxCells);
    if (!entries.empty())
        r.count = std::min(r.count, int32_t(entries.size()));
    r.entries = entries;
    if (weightCallback)
        r.weightCallback = std::move(weightCallback);
    if (id != -1)
        r.desc.id = id;
    if (styleBits != 0)
        r.desc.flags = (r.desc.flags & ~ROW_BIND_MASK) | styleBits;
    r.cells.assign(size_t(r.count), PixelRect{});
    r.states.assign(size_t(r.count), 0);
    if (r.positioned)
        LayoutCells(r);
    Repaint();
}

bool StripModel::ResolveEdge(int32_t anchor, int index, const PixelRect& client,
                             int32_t& edge) const
{
    const bool horizontal = index == 0 || index == 2;
    if (anchor == ANCHOR_CLIENT) {
        const int32_t edges[4] = {client.left, client.top, client.right, client.bottom};
        edge = edges[index];
        return true;
    }
    const bool far = anchor & ANCHOR_FAR;
    const int32_t k = anchor & ~ANCHOR_FAR;
    if (k < 0 || k >= RowCount() || !rows_[size_t(k)].positioned)
        return false;
    const PixelRect& r = rows_[size_t(k)].rect;
    if (horizontal)
        edge = far ? r.right : r.left;
    else
        edge = far ? r.bottom : r.top;
    return true;
}

void StripModel::Relayout(int32_t width, int32_t height)
{
    client_ = {0, 0, width, height};
    for (Row& row : rows_) {
        row.positioned = false;
        row.rect = {-1, -1, -1, -1};
    }
    const int passes = 4 * RowCount();
    for (int pass = 0; pass < passes; ++pass) {
        bool all = true;
        for (Row& row : rows_) {
            if (row.positioned)
                continue;
            std::array<int32_t, 4> edges{};
            bool resolved = true;
            for (int i = 0; i < 4 && resolved; ++i)
                resolved = ResolveEdge(row.desc.anchors[size_t(i)], i, client_, edges[size_t(i)]);
            if (!resolved) {
                all = false;
                continue;
            }
            const auto& f = row.desc.fractions;
            PixelRect rect{edges[0], edges[1], edges[2], edges[3]};
            rect.right = rect.left + Fraction(rect.right - rect.left, f[0], f[1],
                                              row.desc.flags & ROW_EXACT_X);
            rect.bottom = rect.top + Fraction(rect.bottom - rect.top, f[2], f[3],
                                              row.desc.flags & ROW_EXACT_Y);
            row.rect = rect;
            row.positioned = true;
            LayoutCells(row);
        }
        if (all)
            break;
    }
}

void StripModel::LayoutCells(Row& row)
{
    const bool inset = row.desc.flags & ROW_INSET;
    const bool vertical = row.desc.flags & ROW_VERTICAL;
    std::vector<int32_t> parts(size_t(row.count));
    const PixelRect& r = row.rect;
    int32_t start = vertical ? r.top : r.left;
    if (inset)
        ++start;
    SplitEven(parts, (vertical ? r.bottom : r.right) - start, row.count);
    for (int32_t i = 0; i < row.count; ++i) {
        PixelRect cell = r;
        if (vertical) {
            cell.top = start;
            cell.bottom = start + parts[size_t(i)];
            if (inset)
                ++cell.left;
        } else {
            cell.left = start;
            cell.right = start + parts[size_t(i)];
            if (inset)
                ++cell.top;
        }
        start = vertical ? cell.bottom : cell.right;
        row.cells[size_t(i)] = cell;
        row.states[size_t(i)] = 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Cells

bool StripModel::ValidCell(int32_t code) const
{
    if (code < 0)
        return false;
    const int32_t row = code >> 8;
    const int32_t cell = code & 0xFF;
    if (row >= RowCount())
        return false;
    const Row& r = rows_[size_t(row)];
    return !r.entries.empty() && cell < r.count;
}

PixelRect StripModel::CellRect(int32_t code) const
{
    if (code < 0 || (code >> 8) >= RowCount())
        return {};
    const Row& r = RowOf(code);
    const int32_t cell = code & 0xFF;
    return cell < r.count ? r.cells[size_t(cell)] : PixelRect{};
}

const PaletteEntry* StripModel::Entry(int32_t code) const
{
    return ValidCell(code) ? &RowOf(code).entries[size_t(code & 0xFF)] : nullptr;
}

PaletteEntry* StripModel::MutableEntry(int32_t code)
{
    return ValidCell(code) ? &RowOf(code).entries[size_t(code & 0xFF)] : nullptr;
}

bool StripModel::ButtonDrawnPressed(int32_t code) const
{
    if (code < 0 || (code >> 8) >= RowCount())
        return false;
    const Row& r = RowOf(code);
    const int32_t cell = code & 0xFF;
    return cell < r.count && r.states[size_t(cell)] == kButtonPressed;
}

void StripModel::SetPressed(int32_t code, bool pressed)
{
    if (code < 0 || (code >> 8) >= RowCount())
        return;
    Row& r = RowOf(code);
    const int32_t cell = code & 0xFF;
    if (cell < r.count)
        r.states[size_t(cell)] = pressed ? kButtonPressed : 0;
    Repaint();
}

bool StripModel::ShareGroup(int32_t a, int32_t b) const
{
    return (RowOf(a).desc.group & RowOf(b).desc.group) != 0;
}

int32_t StripModel::HitTest(int32_t x, int32_t y) const
{
    for (int32_t row = 0; row < RowCount(); ++row) {
        const Row& r = rows_[size_t(row)];
        if (!r.positioned || !Contains(r.rect, x, y))
            continue;
        for (int32_t cell = 0; cell < r.count; ++cell) {
            if (Contains(r.cells[size_t(cell)], x, y))
                return CellCode(row, cell);
        }
        return RowGapCode(row);
    }
    return kNoCell;
}

std::vector<StripPoint> StripModel::WeightGraph(int32_t row) const
{
    std::vector<StripPoint> points;
    if (row < 0 || row >= RowCount())
        return points;
    const Row& r = rows_[size_t(row)];
    if (!(r.desc.flags & ROW_WEIGHTS) || r.entries.empty() || !r.positioned)
        return points;
    const int32_t graphCells = (r.desc.flags & ROW_FIXED_LAST) ? r.count - 1 : r.count;
    if (graphCells < 1)
        return points;
    const int32_t height = r.rect.Height();
    const int32_t margin = height <= 3 ? 1 : std::min(height / 4, kMaxGraphMargin);
    const int32_t usable = height - 2 * margin;
    int32_t scale = kMinGraphScale;
    for (int32_t i = 0; i < r.count; ++i)
        scale = std::max(scale, r.entries[size_t(i)].weight);
    auto yOf = [&](int32_t i) {
        const int64_t w = int64_t(r.entries[size_t(i)].weight) - 1;
        return int32_t(r.rect.bottom - margin - int64_t(usable) * w / scale);
    };
    points.push_back({r.rect.left + 1, yOf(0)});
    for (int32_t i = 0; i < graphCells; ++i) {
        const PixelRect& c = r.cells[size_t(i)];
        points.push_back({c.left + c.Width() / 3, yOf(i)});
        points.push_back({c.left + 2 * c.Width() / 3, yOf(i)});
    }
    points.push_back({r.cells[size_t(graphCells - 1)].right - 2, yOf(graphCells - 1)});
    return points;
}

std::optional<WeightHandle> StripModel::HandleOf(int32_t code) const
{
    if (!ValidCell(code))
        return std::nullopt;
    const Row& r = RowOf(code);
    const int32_t cell = code & 0xFF;
    if (!(r.desc.flags & ROW_WEIGHTS))
        return std::nullopt;
    if ((r.desc.flags & ROW_FIXED_LAST) && cell == r.count - 1)
        return std::nullopt;
    const std::vector<StripPoint> graph = WeightGraph(code >> 8);
    const PixelRect& c = r.cells[size_t(cell)];
    WeightHandle handle;
    handle.left = c.left + c.Width() / 4;
    handle.right = handle.left + c.Width() / 2;
    if (c.Width() < kNarrowHandleCell) {
        handle.left -= kHandleWiden;
        handle.right += kHandleWiden;
    }
    handle.y = graph[size_t(1 + 2 * cell)].y;
    handle.centre = {(handle.left + handle.right) / 2, handle.y};
    return handle;
}

int32_t StripModel::ChevronHalfSize(int32_t row) const
{
    if (row < 0 || row >= RowCount())
        return 0;
    const Row& r = rows_[size_t(row)];
    const PixelRect& last = r.cells.back();
    const int32_t side = std::min(last.Width(), last.Height());
    if (side >= 8)
        return (side - 6) / 2;
    // Too small for the usual margin: the smallest pair (3 x 3 pixels) inside a 2-pixel border.
    return side - 4 >= 3 ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// Notices

StripNotice StripModel::MakeNotice(int32_t code, int32_t from, int32_t to) const
{
    StripNotice notice;
    notice.code = code;
    notice.fromCell = from;
    notice.toCell = to;
    notice.fromId = ValidCell(from) ? RowOf(from).desc.id : -1;
    notice.toId = ValidCell(to) ? RowOf(to).desc.id : -1;
    return notice;
}

void StripModel::Notify(const StripNotice& notice) const
{
    if (hooks_.notify)
        hooks_.notify(notice);
}

void StripModel::Repaint() const
{
    if (hooks_.repaint)
        hooks_.repaint();
}

void StripModel::Changed() const
{
    if (hooks_.changed)
        hooks_.changed();
}

// ---------------------------------------------------------------------------------------------
// Channel adjustment

int32_t StripModel::ComputeTransferMode(int32_t target, uint32_t keys) const
{
    const int32_t source = selected_;
    if (!ValidCell(target) || !ValidCell(source) || !ShareGroup(target, source))
        return 0;
    const uint32_t t = Flags(target);
    const uint32_t s = Flags(source);
    if ((t & ROW_TARGET) && !(t & ROW_BUTTONS) && Entry(target)->color != 0 &&
        !(keys & (STRIP_SHIFT | STRIP_CONTROL)) && (s & ROW_SOURCE) && !(s & ROW_TARGET))
        return -1;
    if ((t & ROW_BUTTONS) && (t & ROW_SOURCE) && !(keys & STRIP_CONTROL) && (s & ROW_TARGET))
        return +1;
    return 0;
}

int32_t StripModel::CurrentAdjustCode(int32_t heldCell) const
{
    const bool reverse = pressKeys_ & (STRIP_SHIFT | STRIP_RBUTTON);
    if (transferMode_ > 0) {
        const PaletteEntry* button = Entry(heldCell);
        return ButtonAdjustCode(button ? button->weight : 0, reverse);
    }
    const PaletteEntry* source = Entry(selected_);
    return SourceAdjustCode(source ? source->weight : 0, reverse);
}

void StripModel::AdjustStep()
{
    ++repeatCount_;
    if (repeatCount_ >= 2 && repeatCount_ <= kRepeatWaitSteps)
        return;
    const int32_t from = transferMode_ > 0 ? repeatCell_ : selected_;
    const int32_t to = transferMode_ > 0 ? selected_ : repeatCell_;
    PaletteEntry* adjusted = MutableEntry(to);
    if (adjusted == nullptr)
        return;
    const int32_t code = CurrentAdjustCode(repeatCell_);
    const uint32_t before = adjusted->color;
    adjusted->color = AdjustColour(before, code, repeatCount_ > kRepeatDoubleAfter ? 2 : 1);
    Repaint();
    if (adjusted->color != before)
        Changed();
    Notify(MakeNotice(NOTICE_ADJUST + code, from, to));
}

void StripModel::StopAdjustment()
{
    if (repeatCell_ < 0)
        return;
    if (pressedButton_ >= 0) {
        SetPressed(pressedButton_, false);
        pressedButton_ = kNoCell;
    }
    repeatCell_ = kNoCell;
    if (hooks_.repeat)
        hooks_.repeat(false);
}

void StripModel::Tick()
{
    if (repeatCell_ >= 0)
        AdjustStep();
}

// ---------------------------------------------------------------------------------------------
// Colour chooser

void StripModel::OpenColourChooser()
{
    PaletteEntry* selected = MutableEntry(selected_);
    if (selected == nullptr || !hooks_.chooseColour)
        return;
    Row* customRow = nullptr;
    const uint32_t group = RowOf(selected_).desc.group;
    for (Row& row : rows_) {
        if ((row.desc.flags & ROW_CUSTOM_COLOURS) && row.desc.group == group && !row.entries.empty()) {
            customRow = &row;
            break;
        }
    }
    // Slots 0-7 take the even entries, slots 8-15 the odd ones, as far as the row has entries.
    auto slotEntry = [](int slot) { return slot < 8 ? 2 * slot : 2 * (slot - 8) + 1; };
    std::array<uint32_t, kCustomColours> custom = custom_;
    if (customRow != nullptr) {
        for (int slot = 0; slot < kCustomColours; ++slot) {
            const size_t e = size_t(slotEntry(slot));
            if (e < customRow->entries.size())
                custom[size_t(slot)] = customRow->entries[e].color;
        }
    }
    uint32_t colour = selected->color;
    if (!hooks_.chooseColour(colour, custom))
        return;
    custom_ = custom;
    if (customRow != nullptr) {
        for (int slot = 0; slot < kCustomColours; ++slot) {
            const size_t e = size_t(slotEntry(slot));
            if (e < customRow->entries.size())
                customRow->entries[e].color = custom[size_t(slot)];
        }
    }
    selected->color = colour & 0x00FFFFFF;
    Repaint();
    Changed();
}

// ---------------------------------------------------------------------------------------------
// Mouse and keys

void StripModel::ButtonDown(uint32_t keys, int32_t x, int32_t y)
{
    const int32_t d = HitTest(x, y);
    pressCell_ = sourceCell_ = d;
    pressKeys_ = keys;

    if (ValidCell(d) && (Flags(d) & ROW_WEIGHTS)) {
        const std::optional<WeightHandle> handle = HandleOf(d);
        if (handle && x > handle->left && x < handle->right && std::abs(y - handle->y) < kHandleReach) {
            dragCell_ = d;
            dragLastY_ = y;
            dragPressWeight_ = Entry(d)->weight;
            overHandle_ = true;
            Notify(MakeNotice(NOTICE_GRAB, selected_, d));
            return;
        }
    }

    transferMode_ = ComputeTransferMode(d, keys);
    if (transferMode_ != 0) {
        if (transferMode_ > 0) {
            pressedButton_ = d;
            SetPressed(d, true);
        }
        repeatCell_ = d;
        repeatCount_ = 0;
        if (hooks_.repeat)
            hooks_.repeat(true);
        AdjustStep();
        return;
    }

    repeatCell_ = kNoCell;
    if (ValidCell(d) && (Flags(d) & ROW_BUTTONS)) {
        pressedButton_ = d;
        SetPressed(d, true);
        return;
    }

    if (pendingClick_ >= 0 && d >= 0 && d == selected_ && (Flags(d) & ROW_EDIT_COLOUR) &&
        !(keys & (STRIP_SHIFT | STRIP_CONTROL))) {
        pendingClick_ = kNoCell;
        OpenColourChooser();
    } else {
        pendingClick_ = d;
    }
}

void StripModel::ButtonUp(uint32_t keys, int32_t x, int32_t y)
{
    const int32_t d = HitTest(x, y);
    const int32_t p = sourceCell_;
    const int32_t s = selected_;
    pressCell_ = kNoCell;

    // A weight drag or a held channel ends with the button, wherever it is released.
    if (dragCell_ >= 0 || overHandle_) {
        const std::optional<WeightHandle> handle = HandleOf(d);
        overHandle_ = handle && x > handle->left && x < handle->right &&
                      std::abs(y - handle->y) < kHandleReach;
        Notify(MakeNotice(overHandle_ ? NOTICE_HIT : NOTICE_PLAIN, s, d));
        dragCell_ = kNoCell;
        sourceCell_ = kNoCell;
        return;
    }
    if (repeatCell_ >= 0) {
        const int32_t held = repeatCell_;
        const int32_t code = CurrentAdjustCode(held);
        const int32_t from = transferMode_ > 0 ? held : selected_;
        const int32_t to = transferMode_ > 0 ? selected_ : held;
        StopAdjustment();
        Notify(MakeNotice(NOTICE_ADJUST + code, from, to));
        sourceCell_ = kNoCell;
        return;
    }
    if (!ValidCell(d)) {
        sourceCell_ = kNoCell;
        return;
    }

    if (d == p && (Flags(d) & ROW_BUTTONS)) {
        SetPressed(d, false);
        pressedButton_ = kNoCell;
        if (!(Entry(d)->weight & CELL_RESET_GLYPH) || !ValidCell(s) || !ShareGroup(s, d)) {
            sourceCell_ = kNoCell;
            return;
        }
        StripNotice notice = MakeNotice(NOTICE_PLAIN, s, d);
        PaletteEntry* target = MutableEntry(s);
        if ((Flags(s) & ROW_TARGET) && target->color != 0) {
            target->color = 0;
            notice.code = NOTICE_REMOVE_MARK;
            Changed();
        } else if (!(Flags(s) & ROW_TARGET) || (Flags(s) & ROW_MARKER)) {
            selected_ = kNoCell;
        }
        Repaint();
        notice.fromCell = selected_;
        notice.fromId = ValidCell(selected_) ? RowOf(selected_).desc.id : -1;
        Notify(notice);
        sourceCell_ = kNoCell;
        return;
    }

    bool drop = true;
    if (d == p) {
        const bool select = !ValidCell(s) || (keys & STRIP_SHIFT) ||
                            ((Flags(s) & ROW_TARGET) && (Entry(d)->color != 0 || Entry(s)->color == 0)) ||
                            !(Flags(d) & ROW_TARGET);
        if (select && d != s && !(keys & STRIP_CONTROL) &&
            (Flags(d) & ROW_MARKER) && (Flags(d) & ROW_SOURCE)) {
            selected_ = d;
            Repaint();
            Notify(MakeNotice(NOTICE_PLAIN, d, d));
            drop = false;
        }
    }

    if (drop && (Flags(d) & ROW_TARGET)) {
        int32_t source = kNoCell;
        if (d == p) {
            if (ValidCell(s) && s != d && ShareGroup(s, d) &&
                (Entry(d)->color == 0 || (keys & STRIP_CONTROL)))
                source = s;
        } else if ((keys & STRIP_CONTROL) && (pressKeys_ & STRIP_CONTROL)) {
            source = p;
        }
        if (ValidCell(source) && (Flags(source) & ROW_SOURCE)) {
            MutableEntry(d)->color = Entry(source)->color;
            Repaint();
            Changed();
            Notify(MakeNotice(NOTICE_PLAIN, s, d));
        }
    }
    sourceCell_ = kNoCell;
}

void StripModel::MouseMove(uint32_t keys, int32_t x, int32_t y)
{
    inside_ = true;
    const int32_t d = HitTest(x, y);
    pressKeys_ = keys;
    StripNotice notice = MakeNotice(NOTICE_PLAIN, selected_, d);
    if (!entered_) {
        entered_ = true;
        Notify(notice);
    }

    if (dragCell_ >= 0) {
        // The movement since the last message, so the drag never depends on moving the pointer;
        // the pointer is free to leave the strip, but only the movement within it counts.
        y = std::clamp(y, client_.top, std::max(client_.top, client_.bottom - 1));
        int32_t delta = dragLastY_ - y;
        if (delta == 0)
            return;
        dragLastY_ = y;
        int32_t speed = 0;
        if (keys & STRIP_RBUTTON) {
            delta *= kDragRightFactor;
            speed = 2;
        } else {
            if (keys & STRIP_SHIFT) {
                delta *= kDragShiftFactor;
                speed = 1;
            }
            if (keys & STRIP_CONTROL) {
                delta *= kDragControlFactor;
                ++speed;
            }
        }
        Row& row = RowOf(dragCell_);
        if (row.weightCallback) {
            row.weightCallback({row.desc.id, dragCell_ & 0xFF, delta});
            Changed();
        }
        Repaint();
        StripNotice drag = MakeNotice(NOTICE_DRAG, kNoCell, dragCell_);
        drag.speed = speed;
        Notify(drag);
        return;
    }

    if (repeatCell_ >= 0) {
        AdjustStep();
        return;
    }

    if (pressedButton_ >= 0 && d != pressedButton_ && ButtonDrawnPressed(pressedButton_))
        SetPressed(pressedButton_, false);

    bool onHandle = false;
    if (ValidCell(d) && (Flags(d) & ROW_WEIGHTS)) {
        const std::optional<WeightHandle> handle = HandleOf(d);
        onHandle = handle && x > handle->left && x < handle->right &&
                   std::abs(y - handle->y) < kHandleReach;
    }
    if (onHandle)
        notice.code = NOTICE_HIT;
    if (onHandle != overHandle_) {
        overHandle_ = onHandle;
        Notify(notice);
    }

    if (d == hoverCell_)
        return;
    hoverCell_ = d;
    if (!ValidCell(d)) {
        Notify(MakeNotice(NOTICE_PLAIN, selected_, d));
        return;
    }

    transferMode_ = ComputeTransferMode(d, keys);
    if (transferMode_ != 0) {
        const int32_t code = CurrentAdjustCode(d);
        notice = transferMode_ > 0 ? MakeNotice(NOTICE_ADJUST + code, d, selected_)
                                   : MakeNotice(NOTICE_ADJUST + code, selected_, d);
    } else if (Flags(d) & ROW_BUTTONS) {
        if (d == pressedButton_)
            SetPressed(d, true);
        if (ValidCell(selected_) && ShareGroup(selected_, d)) {
            notice.code = ((Flags(selected_) & ROW_TARGET) && Entry(selected_)->color != 0)
                              ? NOTICE_COLOR_RESET
                              : NOTICE_REMOVE_MARK;
        }
    } else if (!ValidCell(selected_)) {
        notice.code = NOTICE_SET_MARK;
    }
    Notify(notice);
}

void StripModel::RightButton(bool down)
{
    if (repeatCell_ < 0)
        return;
    if (down)
        pressKeys_ |= STRIP_RBUTTON;
    else
        pressKeys_ &= ~STRIP_RBUTTON;
}

void StripModel::ShiftKey(bool down)
{
    if (transferMode_ <= 0)
        return;
    if (down)
        pressKeys_ |= STRIP_SHIFT;
    else
        pressKeys_ &= ~STRIP_SHIFT;
    const int32_t held = repeatCell_ >= 0 ? repeatCell_ : hoverCell_;
    if (!ValidCell(held))
        return;
    Notify(MakeNotice(NOTICE_ADJUST + CurrentAdjustCode(held), held, selected_));
}

bool StripModel::CancelDrag()
{
    if (dragCell_ < 0)
        return false;
    const int32_t cell = dragCell_;
    dragCell_ = kNoCell;
    overHandle_ = false;
    sourceCell_ = pressCell_ = kNoCell;
    Row& row = RowOf(cell);
    const int32_t delta = dragPressWeight_ - Entry(cell)->weight;
    if (delta != 0 && row.weightCallback) {
        row.weightCallback({row.desc.id, cell & 0xFF, delta});
        Changed();
    }
    Repaint();
    Notify(MakeNotice(NOTICE_PLAIN, selected_, cell));
    return true;
}

void StripModel::Leave()
{
    StopAdjustment();
    if (pressedButton_ >= 0) {
        SetPressed(pressedButton_, false);
        pressedButton_ = kNoCell;
    }
    overHandle_ = false;
    pressKeys_ = 0;
    inside_ = false;
    entered_ = false;
    sourceCell_ = pressCell_ = hoverCell_ = dragCell_ = repeatCell_ = kNoCell;
}

}  // namespace zel
