#include "palette/palette_model.h"

#include <algorithm>
#include <span>

#include "engine/internal_errors.h"
#include "numbers/format.h"

namespace zel {

const std::array<int32_t, kStepCount> kStepTable = {1,   2,   5,    10,   20,   50,
                                                    100, 200, 500, 1000, 2000, 5000};
const std::array<int32_t, 11> kDigitTable = {0,      1,       10,       100,       1000,      10000,
                                             100000, 1000000, 10000000, 100000000, 1000000000};

namespace {

constexpr int32_t kMaxIterations = 99999;
constexpr int32_t kMinIterations = 4;
constexpr int32_t kMinCount = 2;
// A top span below this follows the iteration limit when the limit is raised.
constexpr int64_t kFollowingTopSpan = 5;

int32_t Clamp32(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

int64_t Expansion(const Picture& p)
{
    return std::max(p.options[OO_EXPAND], 1);
}

// The extended limit of the value axis.
int64_t Limit(const Picture& p)
{
    return LimitValue(p.options[OO_ITERAT], int32_t(Expansion(p)));
}

struct Level {
    Palette* entries = nullptr;
    int32_t count = 0;   // entries in use, within 0..16
    int64_t span = 0;
    bool terminal = false;
};

Level LevelOf(Picture& p, int32_t level)
{
    Level l;
    switch (level) {
    case LEVEL_TOP:
        l = {&p.top, p.options[OO_TOPPAL], Limit(p) - p.options[OO_UPPER], (p.flags & FL_NOI_TOP) == 0};
        break;
    case LEVEL_MIDDLE:
        l = {&p.middle, p.options[OO_PALETT], p.options[OO_COLORS], false};
        break;
    case LEVEL_BOTTOM:
        l = {&p.bottom, p.options[OO_BOTPAL], p.options[OO_LOWER], (p.flags & FL_NOI_BOT) == 0};
        break;
    default:
        return l;
    }
    l.count = std::clamp(l.count, 0, kPaletteSize);
    return l;
}

}  // namespace

void RebalanceLevel(Picture& picture, int32_t level)
{
    Level l = LevelOf(picture, level);
    if (l.entries == nullptr)
        return;
    Palette& entries = *l.entries;
    if (l.terminal && l.count > 0) {
        entries[size_t(l.count - 1)].weight = 1;
        --l.count;
        --l.span;
    }
    int64_t sum = 0;
    if (l.count > 0) {
        sum = FitToTotal(std::span<PaletteEntry>(entries.data(), size_t(l.count)),
                         &PaletteEntry::weight, Clamp32(l.span), Clamp32(l.span - l.count + 1), 1);
    }
    if (sum != l.span)
        SetInternalError(IE_REBALANCE);
}

void CopyColouring(Picture& picture, const Picture& from)
{
    picture.options = from.options;
    picture.middle = from.middle;
    picture.top = from.top;
    picture.bottom = from.bottom;
    picture.upperColor = from.upperColor;
    picture.borderColor = from.borderColor;
    std::copy(from.intParams.begin() + kMethodIntParamCount, from.intParams.end(),
              picture.intParams.begin() + kMethodIntParamCount);
}

void ApplyPalette(Picture& picture, const Picture& source)
{
    Picture merged;
    merged.CopyFrom(source);
    auto& o = merged.options;
    if (source.options[OO_ITERAT] != picture.options[OO_ITERAT]) {
        for (int index : {OO_COLORS, OO_ITERAT, OO_UPPER, OO_LOWER, OO_OFFSET})
            o[size_t(index)] = picture.options[size_t(index)];
    }
    o[OO_EXPAND] = picture.options[OO_EXPAND];
    o[OO_COLORS] = std::max(o[OO_COLORS], o[OO_PALETT]);
    merged.flags = picture.flags;
    merged.masks = picture.masks;
    merged.ident = picture.ident;
    merged.TakeWindow(picture);
    RebalanceLevel(merged, LEVEL_MIDDLE);
    RebalanceLevel(merged, LEVEL_TOP);
    RebalanceLevel(merged, LEVEL_BOTTOM);
    picture.CopyFrom(merged);
}

PaletteEditor::PaletteEditor(Picture& palette, AppPictureTable& appPictures)
    : palette(palette), appPictures_(appPictures)
{
}

void PaletteEditor::Raise(const std::function<void()>& notification) const
{
    if (notification)
        notification();
}

int32_t PaletteEditor::Store(int32_t index, int32_t value, bool notify, int32_t* changes)
{
    int32_t& option = palette.options[size_t(index)];
    if (value != option) {
        option = value;
        if (changes != nullptr)
            changes[index] = value;
        if (notify && notify_.OptionChanged)
            notify_.OptionChanged(index);
    }
    return option;
}

int32_t PaletteEditor::SetOption(int32_t index, int32_t value, bool increasing, int32_t* changes)
{
    const auto& o = palette.options;
    const int64_t limit = Limit(palette);
    int64_t v = value;
    switch (index) {
    case OO_PALETT:
        return SetEntryCount(OO_PALETT, OO_COLORS, v, increasing, changes);
    case OO_COLORS:
        if (increasing) {
            v = std::min(v, limit);
        } else {
            v = std::max<int64_t>(v, kMinCount);
            if (v < o[OO_PALETT])
                v = SetOption(OO_PALETT, Clamp32(v), increasing, changes);
        }
        return Store(OO_COLORS, Clamp32(v), true, changes);
    case OO_ITERAT:
        return SetIterations(value, increasing, changes);
    case OO_UPPER:
        if (increasing) {
            v = std::min(v, limit - 2);
            if (limit - v < o[OO_TOPPAL])
                SetOption(OO_TOPPAL, Clamp32(limit - v), false, changes);
        } else {
            v = std::max<int64_t>(v, int64_t(o[OO_OFFSET]) + o[OO_LOWER]);
        }
        return Store(OO_UPPER, Clamp32(v), true, changes);
    case OO_LOWER:
        if (increasing) {
            v = std::min<int64_t>(v, int64_t(o[OO_UPPER]) - o[OO_OFFSET]);
        } else {
            v = std::max<int64_t>(v, kMinCount);
            if (v < o[OO_BOTPAL])
                SetOption(OO_BOTPAL, Clamp32(v), false, changes);
        }
        return Store(OO_LOWER, Clamp32(v), true, changes);
    case OO_OFFSET:
        v = increasing ? std::min<int64_t>(v, int64_t(o[OO_UPPER]) - o[OO_LOWER])
                       : std::max<int64_t>(v, 0);
        return Store(OO_OFFSET, Clamp32(v), true, changes);
    case OO_BORDER:
        v = increasing ? std::min<int64_t>(v, kMaxBorder) : std::max<int64_t>(v, 0);
        return Store(OO_BORDER, Clamp32(v), true, changes);
    case OO_TOPPAL:
        if (increasing) {
            int64_t upper = limit - std::min<int64_t>(v, kPaletteSize);
            if (upper < o[OO_UPPER])
                upper = SetOption(OO_UPPER, Clamp32(upper), false, changes);
            v = limit - upper;
        }
        v = std::max<int64_t>(v, kMinCount);
        return Store(OO_TOPPAL, Clamp32(v), false, changes);
    case OO_BOTPAL:
        return SetEntryCount(OO_BOTPAL, OO_LOWER, v, increasing, changes);
    default:
        return value;
    }
}

int32_t PaletteEditor::SetEntryCount(int32_t index, int32_t spanIndex, int64_t v, bool increasing,
                                     int32_t* changes)
{
    if (increasing) {
        v = std::min<int64_t>(v, kPaletteSize);
        if (palette.options[size_t(spanIndex)] < v)
            v = SetOption(spanIndex, Clamp32(v), increasing, changes);
    } else {
        v = std::max<int64_t>(v, kMinCount);
    }
    return Store(index, Clamp32(v), false, changes);
}

int32_t PaletteEditor::SetIterations(int32_t value, bool increasing, int32_t* changes)
{
    const auto& o = palette.options;
    const int64_t e = Expansion(palette);
    int64_t v = value;
    if (increasing) {
        v = std::min<int64_t>(v, kMaxIterations);
    } else {
        // Lower the levels that the new limit would cut off first.
        v = std::max<int64_t>(v, kMinIterations);
        v = std::max<int64_t>(v, (int64_t(o[OO_OFFSET]) + o[OO_LOWER] + e + 1) / e);
        int64_t t = e * v;
        if (t < o[OO_COLORS])
            t = SetOption(OO_COLORS, Clamp32(t), false, changes);
        v = std::max(v, t / e);
        t = e * v - 2;
        if (t < o[OO_UPPER])
            t = int64_t(SetOption(OO_UPPER, Clamp32(t), false, changes)) + 2;
        v = std::max(v, t / e);
        t = e * v;
        if (t - o[OO_UPPER] < o[OO_TOPPAL])
            SetOption(OO_TOPPAL, Clamp32(t - o[OO_UPPER]), false, changes);
        if (t < o[OO_COLORS]) {
            t = SetOption(OO_COLORS, Clamp32(t), false, changes);
            v = std::max(v, t / e);
        }
    }
    if (v == o[OO_ITERAT])
        return o[OO_ITERAT];
    const int64_t oldTopSpan = e * o[OO_ITERAT] - o[OO_UPPER];
    Store(OO_ITERAT, Clamp32(v), true, changes);
    if (increasing && oldTopSpan < kFollowingTopSpan)
        SetOption(OO_UPPER, Clamp32(e * o[OO_ITERAT] - oldTopSpan), true, changes);
    return o[OO_ITERAT];
}

int32_t PaletteEditor::DigitStep(int32_t amount, int32_t old, bool& increasing) const
{
    const int32_t position = amount & 0xF;
    if (position == 0 || position >= int32_t(kDigitTable.size())) {
        increasing = amount != 0;
        return 0;
    }
    const bool decrease = amount < 0;
    increasing = !decrease;
    const int64_t b = kDigitTable[size_t(position)];
    const int64_t c = position == 10 ? b : 10 * b;
    const int64_t d = (int64_t(old) % c) / b * b;
    // Digits neither borrow nor carry.
    if (decrease)
        return d == 0 ? 0 : int32_t(-b);
    return int32_t(b + d >= c ? c - b - d : b);
}

void PaletteEditor::Accelerate(int32_t value)
{
    if (runCount < 3 || stepIndex + 1 >= kStepCount)
        return;
    if (value % kStepTable[size_t(stepIndex + 1)] != 0)
        return;
    const int32_t step = kStepTable[size_t(stepIndex)];
    if ((value >> 4) < step) {
        stepIndex = std::max(0, stepIndex - 1);
    } else if ((value >> 5) >= step) {
        ++stepIndex;
        runCount = 0;
    }
}

bool PaletteEditor::StepOption(int32_t index, int32_t amount, int32_t mode, int32_t* changes)
{
    if (index < -1 || index >= kOptionCount)
        return false;
    if (index == -1) {
        if (changes == nullptr)
            return false;
        std::copy(palette.options.begin(), palette.options.end(), changes);
        return true;
    }
    const std::array<int32_t, kOptionCount> before = palette.options;
    const int32_t old = before[size_t(index)];
    int64_t step = 0;
    bool increasing = false;
    switch (mode) {
    case STEP_SPIN:
        // A single click starts a new run with the smallest step.
        if (amount >= -1 && amount <= 1) {
            runCount = 0;
            stepIndex = 0;
        }
        increasing = amount < 0;
        step = increasing ? kStepTable[size_t(stepIndex)] : -kStepTable[size_t(stepIndex)];
        ++runCount;
        break;
    case STEP_DIGIT:
        runCount = 1;
        stepIndex = 0;
        step = DigitStep(amount, old, increasing);
        break;
    case STEP_ABSOLUTE:
        step = int64_t(amount) - old;
        increasing = step > 0;
        break;
    default:
        return false;
    }
    if (step == 0)
        return false;
    SetOption(index, Clamp32(old + step), increasing, changes);
    const int32_t now = palette.options[size_t(index)];
    if (now == old)
        return false;
    RebalanceChanged(before.data());
    Accelerate(now);
    return true;
}

void PaletteEditor::RebalanceChanged(const int32_t* before)
{
    const auto& o = palette.options;
    const int64_t top = TopSpan(palette);
    bool topChanged = top != 0;
    bool middleChanged = o[OO_COLORS] != 0;
    bool bottomChanged = o[OO_LOWER] != 0;
    if (before != nullptr) {
        const int64_t topBefore =
            int64_t(LimitValue(before[OO_ITERAT], before[OO_EXPAND])) - before[OO_UPPER];
        topChanged = topChanged && (topBefore != top || before[OO_TOPPAL] != o[OO_TOPPAL]);
        middleChanged = middleChanged &&
                        (before[OO_COLORS] != o[OO_COLORS] || before[OO_PALETT] != o[OO_PALETT]);
        bottomChanged = bottomChanged &&
                        (before[OO_LOWER] != o[OO_LOWER] || before[OO_BOTPAL] != o[OO_BOTPAL]);
    }
    bool shownLevel = false;
    const std::array<std::pair<int32_t, bool>, 3> levels = {
        {{LEVEL_TOP, topChanged}, {LEVEL_MIDDLE, middleChanged}, {LEVEL_BOTTOM, bottomChanged}}};
    for (const auto& [level, changed] : levels) {
        if (!changed)
            continue;
        RebalanceLevel(palette, level);
        shownLevel = shownLevel || level == currentLevel;
    }
    if (shownLevel)
        Raise(notify_.LevelEntriesChanged);
}

int32_t PaletteEditor::ChangeExpand(int32_t delta, bool allowZero)
{
    const int32_t old = palette.options[OO_EXPAND];
    int64_t v = int64_t(old) - delta;
    if (delta >= 0) {
        v = std::max<int64_t>(v, 0);
        if (v == 0 && !allowZero)
            v = 1;
    } else {
        v = std::min<int64_t>(v, kMaxExpand);
    }
    if (v == old)
        return old;
    palette.options[OO_EXPAND] = Clamp32(v);

    // Scale the levels with the expansion, in the order that lets each bound admit the next.
    const auto& o = palette.options;
    const int64_t c = std::max<int64_t>(v, 1), was = std::max(old, 1);
    const int32_t up = Clamp32(c * o[OO_UPPER] / was);
    const int32_t low = Clamp32(c * o[OO_LOWER] / was);
    const int32_t off = Clamp32(c * o[OO_OFFSET] / was);
    if (delta < 0) {
        SetOption(OO_UPPER, up, true);
        SetOption(OO_OFFSET, off, true);
        SetOption(OO_LOWER, low, true);
    } else {
        SetOption(OO_OFFSET, off, false);
        SetOption(OO_LOWER, low, false);
        SetOption(OO_UPPER, up, false);
        const int64_t limit = c * o[OO_ITERAT];
        if (limit < o[OO_COLORS])
            SetOption(OO_COLORS, Clamp32(limit), false);
        // The top span shrank with the limit: fewer top entries, or a lower top level, keep
        // room for a weight of at least 1 each.
        if (limit - o[OO_UPPER] < o[OO_TOPPAL])
            SetOption(OO_TOPPAL, Clamp32(limit - o[OO_UPPER]), false);
        if (limit - o[OO_UPPER] < o[OO_TOPPAL])
            SetOption(OO_UPPER, Clamp32(limit - o[OO_TOPPAL]), false);
    }
    if (notify_.OptionChanged)
        notify_.OptionChanged(OO_EXPAND);
    RebalanceChanged();
    return o[OO_EXPAND];
}

void PaletteEditor::RotateLevel(int32_t direction)
{
    const Level l = LevelOf(palette, currentLevel);
    if (l.entries == nullptr)
        return;
    auto first = l.entries->begin();
    auto end = first + l.count;
    if (l.count > 1 && direction > 0)
        std::rotate(first, first + 1, end);
    else if (l.count > 1 && direction < 0)
        std::rotate(first, end - 1, end);
    RebalanceLevel(palette, currentLevel);
    Raise(notify_.LevelEntriesChanged);
}

int32_t PaletteEditor::ChangeWeight(int32_t level, int32_t entry, int32_t delta)
{
    const Level l = LevelOf(palette, level);
    if (l.entries == nullptr || entry < 0 || entry >= l.count)
        return 0;
    int64_t sum = 0;
    for (int32_t i = 0; i < l.count; ++i)
        sum += (*l.entries)[size_t(i)].weight;
    int32_t& weight = (*l.entries)[size_t(entry)].weight;
    const int64_t a = weight;
    int64_t d = delta;
    if (a + d < 1)
        d = 1 - a;
    if (d == 0)
        return 0;
    // The level's span takes the change within its bounds; the entry absorbs what it took.
    const int64_t limit = Limit(palette);
    int64_t span = 0;
    if (level == LEVEL_TOP)
        span = limit - SetOption(OO_UPPER, Clamp32(limit - sum - d), d < 0);
    else if (level == LEVEL_BOTTOM)
        span = SetOption(OO_LOWER, Clamp32(sum + d), d > 0);
    else
        span = SetOption(OO_COLORS, Clamp32(sum + d), d > 0);
    weight = Clamp32(a + span - sum);
    return Clamp32(span);
}

void PaletteEditor::SelectLevel(int32_t level)
{
    if (level < LEVEL_TOP || level > LEVEL_BOTTOM)
        return;
    currentLevel = level;
    extraSelection = EXTRA_SPARES;
    Raise(notify_.ExtraChanged);
    Raise(notify_.LevelEntriesChanged);
}

void PaletteEditor::SelectExtra(int32_t which)
{
    if (which < EXTRA_SPARES || which > EXTRA_BORDER)
        return;
    extraSelection = which;
    Raise(notify_.ExtraChanged);
}

void PaletteEditor::LoadFromSlot(int32_t slot)
{
    if (slot != AP_LAST_USED && slot != AP_DOC_PALETTE)
        return;
    Picture& source = appPictures_[size_t(slot)];
    source.options[OO_ITERAT] = palette.options[OO_ITERAT];
    CopyColouring(palette, source);
    palette.flags = source.flags;
    Raise(notify_.LevelEntriesChanged);
}

void PaletteEditor::LoadFromSet(int32_t k)
{
    if (k < 1 || k > 4)
        return;
    const Picture& set = appPictures_[size_t(AP_SET1 + k - 1)];
    const int32_t iterations = palette.options[OO_ITERAT];
    CopyColouring(palette, set);
    palette.options[OO_ITERAT] = std::max(iterations, set.options[OO_ITERAT]);
    palette.flags = set.flags;
    Raise(notify_.LevelEntriesChanged);
}

void PaletteEditor::LoadFromPicture(const Picture* picture)
{
    if (picture == nullptr)
        return;
    CopyColouring(palette, *picture);
    palette.flags = picture->flags;
    Raise(notify_.LevelEntriesChanged);
}

void PaletteEditor::SaveToSet(int32_t k)
{
    if (k < 1 || k > 4)
        return;
    appPictures_[size_t(AP_SET1 + k - 1)].CopyFrom(palette);
}

}  // namespace zel
