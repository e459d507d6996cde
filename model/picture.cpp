#include "model/picture.h"

#include <algorithm>
#include <bit>

#include "model/little_endian.h"

namespace zel {

namespace {

// Byte offsets of the fields in the stored record; the stretches 0-3, 608-611 and 616-623
// are reserved.
constexpr std::size_t kAtIdent = 4;
constexpr std::size_t kAtFlags = 8;
constexpr std::size_t kAtMasks = 12;
constexpr std::size_t kAtOptions = 16;
constexpr std::size_t kAtIntParams = 80;
constexpr std::size_t kAtMiddle = 144;
constexpr std::size_t kAtTop = 272;
constexpr std::size_t kAtBottom = 400;
constexpr std::size_t kAtUpperColor = 528;
constexpr std::size_t kAtBorderColor = 536;
constexpr std::size_t kAtXmax = 544;
constexpr std::size_t kAtXmin = 552;
constexpr std::size_t kAtYmax = 560;
constexpr std::size_t kAtYmin = 568;
constexpr std::size_t kAtRealParams = 576;
constexpr std::size_t kAtTag = 612;
constexpr std::size_t kEntryBytes = 8;


constexpr std::array<int32_t, kOptionCount> kDefaultOptions = {16, 16, 128, 128, 0, 0, 0, 1, 4, 4};
constexpr std::array<uint32_t, 4> kDefaultTop = {0xFFC0C0, 0xC04040, 0x800000, 0x400000};
constexpr std::array<uint32_t, 4> kDefaultBottom = {0x00FF00, 0x00C000, 0x008000, 0x004000};

void PutInt(uint8_t* p, int32_t v)
{
    PutLe32(p, static_cast<uint32_t>(v));
}

void PutReal(uint8_t* p, double v)
{
    const uint64_t bits = std::bit_cast<uint64_t>(v);
    PutLe32(p, uint32_t(bits));
    PutLe32(p + 4, uint32_t(bits >> 32));
}

void PutEntry(uint8_t* p, const PaletteEntry& e)
{
    PutLe32(p, e.color);
    PutInt(p + 4, e.weight);
}

int32_t GetInt(const uint8_t* p)
{
    return static_cast<int32_t>(GetLe32(p));
}

double GetReal(const uint8_t* p)
{
    return std::bit_cast<double>(uint64_t(GetLe32(p)) | uint64_t(GetLe32(p + 4)) << 32);
}

PaletteEntry GetEntry(const uint8_t* p)
{
    return PaletteEntry{GetLe32(p), GetInt(p + 4)};
}

const uint8_t* StoredEntry(const uint8_t* record, std::size_t palette, int32_t index)
{
    return record + palette + std::size_t(index) * kEntryBytes;
}

int32_t StoredOption(const uint8_t* record, int index)
{
    return GetInt(record + kAtOptions + std::size_t(index) * 4);
}

// A stored entry count: only the sixteen entries of a palette can be held.
int32_t StoredCount(const uint8_t* record, int index)
{
    return std::clamp(StoredOption(record, index), 0, kPaletteSize);
}

// Copies a template list up to its terminating weight 0; returns the sum of its weights.
int32_t ApplyList(const ColourWeight* list, Palette& palette, int32_t& count)
{
    int32_t sum = 0;
    for (count = 0; count < kPaletteSize && list[count].weight != 0; ++count) {
        palette[count] = PaletteEntry{list[count].color, list[count].weight};
        sum += list[count].weight;
    }
    return sum;
}

// Reads `count` stored level entries with weights limited to 0..kMaxWeight; returns their sum.
int32_t ReadLevel(const uint8_t* record, std::size_t at, int32_t count, Palette& palette)
{
    int32_t sum = 0;
    for (int32_t i = 0; i < count; ++i) {
        PaletteEntry e = GetEntry(StoredEntry(record, at, i));
        e.weight = std::clamp(e.weight, 0, kMaxWeight);
        palette[i] = e;
        sum += e.weight;
    }
    return sum;
}

// A level whose span is too small falls back to two entries of weight 1 and is switched off.
void FallBackToTwoEntries(Palette& palette, int32_t& count, uint32_t& flags, uint32_t levelFlag)
{
    count = 2;
    palette[0].weight = 1;
    palette[1].weight = 1;
    flags &= ~levelFlag;
}

}  // namespace

void Picture::Reset(const PictureTemplate* t)
{
    ident = kZelIdent;
    flags = 0;
    masks = 0;
    options = kDefaultOptions;
    intParams.fill(0);
    middle.fill(PaletteEntry{});
    top.fill(PaletteEntry{});
    bottom.fill(PaletteEntry{});
    for (std::size_t i = 0; i < kDefaultTop.size(); ++i) {
        top[i].color = kDefaultTop[i];
        bottom[i].color = kDefaultBottom[i];
    }
    upperColor = PaletteEntry{};
    borderColor = PaletteEntry{};
    xmax = 1.1;
    xmin = -2.2;
    ymax = 1.2;
    ymin = -1.2;
    realParams.fill(0.0);
    tag = kQuilTag;
    deep = DeepWindow{};
    if (t == nullptr)
        return;

    flags = t->flags;
    if (t->window != nullptr) {
        xmax = t->window[0];
        xmin = t->window[1];
        ymax = t->window[2];
        ymin = t->window[3];
    }
    if (t->options != nullptr)
        std::copy_n(t->options, kOptionCount, options.begin());
    if (t->filter != nullptr)
        std::copy_n(t->filter, kIntParamCount - kMethodIntParamCount,
                    intParams.begin() + kMethodIntParamCount);
    if (t->middle != nullptr)
        options[OO_COLORS] = ApplyList(t->middle, middle, options[OO_PALETT]);
    if (t->top != nullptr) {
        const int32_t span = ApplyList(t->top, top, options[OO_TOPPAL]);
        options[OO_UPPER] = LimitValue(*this) - span;
    }
    if (t->bottom != nullptr)
        options[OO_LOWER] = ApplyList(t->bottom, bottom, options[OO_BOTPAL]);
    if (t->specials != nullptr) {
        upperColor.color = t->specials[0];
        borderColor.color = t->specials[1];
    }
}

void Picture::CopyFrom(const Picture& other)
{
    *this = other;
}

void Picture::WriteRecord(uint8_t* record) const
{
    std::fill_n(record, kRecordSize, uint8_t(0));
    PutLe32(record + kAtIdent, ident);
    PutLe32(record + kAtFlags, flags);
    PutLe32(record + kAtMasks, masks);
    for (int i = 0; i < kOptionCount; ++i)
        PutInt(record + kAtOptions + std::size_t(i) * 4, options[i]);
    for (int i = 0; i < kIntParamCount; ++i)
        PutInt(record + kAtIntParams + std::size_t(i) * 4, intParams[i]);
    for (int i = 0; i < kPaletteSize; ++i) {
        PutEntry(record + kAtMiddle + std::size_t(i) * kEntryBytes, middle[i]);
        PutEntry(record + kAtTop + std::size_t(i) * kEntryBytes, top[i]);
        PutEntry(record + kAtBottom + std::size_t(i) * kEntryBytes, bottom[i]);
    }
    PutEntry(record + kAtUpperColor, upperColor);
    PutEntry(record + kAtBorderColor, borderColor);
    PutReal(record + kAtXmax, xmax);
    PutReal(record + kAtXmin, xmin);
    PutReal(record + kAtYmax, ymax);
    PutReal(record + kAtYmin, ymin);
    for (int i = 0; i < kRealParamCount; ++i)
        PutReal(record + kAtRealParams + std::size_t(i) * 8, realParams[i]);
    PutLe32(record + kAtTag, kQuilTag);
}

void Picture::TakeWindow(const Picture& other)
{
    xmax = other.xmax;
    xmin = other.xmin;
    ymax = other.ymax;
    ymin = other.ymin;
    realParams = other.realParams;
    deep = other.deep;
    std::copy_n(other.intParams.begin(), kMethodIntParamCount, intParams.begin());
}

int32_t Picture::ReadRecord(const uint8_t* record, int32_t version, const MethodLookup& methods)
{
    Reset();
    flags = GetLe32(record + kAtFlags);
    options.fill(0);
    top.fill(PaletteEntry{});
    bottom.fill(PaletteEntry{});

    xmax = GetReal(record + kAtXmax);
    xmin = GetReal(record + kAtXmin);
    ymax = GetReal(record + kAtYmax);
    ymin = GetReal(record + kAtYmin);

    for (int i = 0; i < kIntParamCount; ++i)
        intParams[i] = GetInt(record + kAtIntParams + std::size_t(i) * 4);
    intParams[IP_METHOD_INDEX] = 0;

    int32_t status = 0;
    const uint32_t storedIdent = GetLe32(record + kAtIdent);
    const int slot = methods.Find(storedIdent);
    if (slot >= 0) {
        ident = storedIdent;
        intParams[IP_METHOD_INDEX] = slot;
    } else {
        status |= RECORD_UNKNOWN_METHOD;
    }

    options[OO_OFFSET] = std::clamp(StoredOption(record, OO_OFFSET), 0, kMaxLimit);
    options[OO_BORDER] = std::clamp(StoredOption(record, OO_BORDER), 0, kMaxBorder);

    // A middle weight below 1 would make the cycle length 0 or negative.
    const int32_t paletteCount = StoredCount(record, OO_PALETT);
    for (int32_t i = 0; i < paletteCount; ++i) {
        const PaletteEntry e = GetEntry(StoredEntry(record, kAtMiddle, i));
        middle[i] = PaletteEntry{e.color, std::clamp(e.weight, 1, kMaxWeight)};
    }
    options[OO_PALETT] = std::max(paletteCount, 2);
    for (int32_t i = 0; i < options[OO_PALETT]; ++i)
        options[OO_COLORS] += middle[i].weight;

    const int32_t expand = std::clamp(StoredOption(record, OO_EXPAND), 1, kMaxExpand);
    options[OO_EXPAND] = expand;
    int32_t iterat = std::clamp(StoredOption(record, OO_ITERAT), 0, kMaxLimit / expand);
    iterat = std::max(iterat, options[OO_PALETT]);
    if (LimitValue(iterat, expand) < options[OO_COLORS])
        iterat = (options[OO_COLORS] + expand - 1) / expand;
    options[OO_ITERAT] = iterat;
    const int32_t limit = LimitValue(*this);

    options[OO_TOPPAL] = StoredCount(record, OO_TOPPAL);
    options[OO_BOTPAL] = StoredCount(record, OO_BOTPAL);

    options[OO_LOWER] = ReadLevel(record, kAtBottom, options[OO_BOTPAL], bottom);
    if (options[OO_LOWER] < 2) {
        options[OO_LOWER] = 2;
        FallBackToTwoEntries(bottom, options[OO_BOTPAL], flags, FL_DO_BOTT);
    }

    options[OO_UPPER] = limit - ReadLevel(record, kAtTop, options[OO_TOPPAL], top);
    if (options[OO_UPPER] > limit - 2) {
        options[OO_UPPER] = limit - 2;
        FallBackToTwoEntries(top, options[OO_TOPPAL], flags, FL_DO_TOP);
    }

    upperColor = GetEntry(record + kAtUpperColor);
    borderColor = GetEntry(record + kAtBorderColor);

    if (version != kRecordVersion)
        status |= RECORD_BAD_VERSION;
    return status;
}

int32_t LimitValue(int32_t iterations, int32_t expand)
{
    return int32_t(std::clamp<int64_t>(int64_t(iterations) * expand, INT32_MIN, INT32_MAX));
}

int32_t LimitValue(const Picture& p)
{
    return LimitValue(p.options[OO_ITERAT], p.options[OO_EXPAND]);
}

int64_t TopSpan(const Picture& p)
{
    return int64_t(LimitValue(p)) - p.options[OO_UPPER];
}

}  // namespace zel
