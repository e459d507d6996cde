#include "engine/colour.h"

#include <algorithm>
#include <climits>

#include "engine/internal_errors.h"
#include "model/colour_ref.h"

namespace zel {

namespace {

// The largest value range whose colours are remembered per value (16 MB of colours).
constexpr int32_t kValueColourCap = 1 << 22;
// The largest value range whose shading entries are remembered (16 MB of entries).
constexpr int32_t kShadeEntryCap = 1 << 20;
// The largest value range whose shaded colours are remembered (11 MB of colours).
constexpr int32_t kBlendColourCap = 1 << 16;

void SetColour(ColourSegment& s, uint32_t colour)
{
    const ColourBytes bytes = SplitColour(colour);
    s.red = bytes.red;
    s.green = bytes.green;
    s.blue = bytes.blue;
}

void SetDeltas(ColourSegment& s, uint32_t from, uint32_t to)
{
    ColourSegment a, b;
    SetColour(a, from);
    SetColour(b, to);
    s.deltaRed = b.red - a.red;
    s.deltaGreen = b.green - a.green;
    s.deltaBlue = b.blue - a.blue;
}

// Taken in 64 bits: a long ramp times a colour change overflows 32 bits. Positions outside a
// ramp (only from a palette that disagrees with its totals) wrap instead of overflowing.
int32_t Channel(int32_t base, int32_t delta, int64_t d, int32_t length)
{
    return int32_t(base + int64_t(delta) * d / length);
}

uint32_t Pack(int32_t red, int32_t green, int32_t blue)
{
    return PackChannels(red, green, blue);
}

}  // namespace

int32_t PictureOffset(const Picture& p)
{
    return (p.flags & FL_DO_OFFS) ? p.options[OO_OFFSET] : 0;
}

namespace {

int32_t ClampCount(int32_t count)
{
    return std::clamp<int32_t>(count, 1, kPaletteSize);
}

}  // namespace

ColourTable::ColourTable()
{
    segments.fill(ColourSegment{});
}

void FillPaletteBlock(ColourSegment* block, int32_t count, const PaletteEntry* entries,
                      bool closeRamp)
{
    count = ClampCount(count);
    // The guard is written first so that a one-entry block, whose closing ramp would be the
    // guard itself, starts from a known end.
    ColourSegment& guard = block[0];
    SetColour(guard, entries[0].color);
    guard.deltaRed = guard.deltaGreen = guard.deltaBlue = 0;
    guard.length = 1;
    guard.start = -10;
    guard.end = 0;

    int32_t sum = 0;
    for (int32_t k = 0; k < count; ++k) {
        ColourSegment& s = block[k + 1];
        SetColour(s, entries[k].color);
        s.length = entries[k].weight;
        s.start = sum;
        sum += s.length;
        s.end = sum;
        if (k >= 1)
            SetDeltas(block[k], entries[k - 1].color, entries[k].color);
    }

    ColourSegment& last = block[count];
    if (closeRamp) {
        ColourSegment& before = block[count - 1];
        before.length += last.length;
        before.end += last.length;
        last.start = before.end;
        last.end = kHeldColourEnd;
        last.length = 1;
        last.deltaRed = last.deltaGreen = last.deltaBlue = 0;
    } else {
        SetDeltas(last, entries[count - 1].color, entries[0].color);
    }
    if (count == 1) {
        guard.length = 1;
        guard.end = 0;
    }
}

void BuildColourTable(ColourTable& table, const Picture& p)
{
    const auto& o = p.options;
    const uint32_t flags = p.flags;
    ColourSegment* seg = table.segments.data();

    const int32_t bottomCount = ClampCount(o[OO_BOTPAL]);
    const int32_t middleCount = ClampCount(o[OO_PALETT]);
    const int32_t topCount = ClampCount(o[OO_TOPPAL]);
    FillPaletteBlock(seg + CT_BOTTOM, bottomCount, p.bottom.data(), (flags & FL_NOI_BOT) == 0);
    FillPaletteBlock(seg + CT_TOP, topCount, p.top.data(), (flags & FL_NOI_TOP) == 0);
    FillPaletteBlock(seg + CT_MIDDLE, middleCount, p.middle.data(), false);
    table.lastRamp = {CT_BOTTOM + bottomCount, CT_MIDDLE + middleCount, CT_TOP + topCount};

    ColourSegment& limit = seg[CT_LIMIT];
    SetColour(limit, p.upperColor.color);
    limit.deltaRed = limit.deltaGreen = limit.deltaBlue = 0;
    limit.length = 1;
    limit.start = 0;
    limit.end = kLimitEnd;
    seg[CT_BLEND].length = kBlendLength;
    seg[CT_BLEND].start = 0;
    SetColour(seg[CT_BORDER], p.borderColor.color);

    table.flags = flags;
    table.max = LimitValue(p);
    table.offset = PictureOffset(p);
    table.lower = (flags & FL_DO_BOTT) ? o[OO_LOWER] : 0;
    table.upper = (flags & FL_DO_TOP) ? o[OO_UPPER] - table.offset : kNoUpperZone;
    // A cycle of 0 (a damaged record) would divide by zero; one step is the nearest sense.
    table.cycle = std::max<int32_t>(o[OO_COLORS], 1);

    // Colours are remembered per value only while they cannot change: the table is rebuilt
    // for every picture, and nothing between two builds changes a block's ramps (a ramp of
    // length 0 becomes length 1 on first use, which its first colour already counts).
    if (table.max >= 0 && table.max < kValueColourCap) {
        table.valueLimit = table.max;
        table.valueColours.resize(size_t(table.max) + 1);
        table.valueKnown.assign(size_t(table.max) / 64 + 1, 0);
    } else {
        table.valueLimit = -1;
    }
    if (table.max >= 0 && table.max < kShadeEntryCap) {
        table.shadeLimit = table.max;
        table.shadeEntries.resize(size_t(table.max) + 3);
        table.shadeKnown.assign((size_t(table.max) + 3) / 64 + 1, 0);
    } else {
        table.shadeLimit = -1;
    }
    if (table.max >= 0 && table.max < kBlendColourCap) {
        table.blendLimit = table.max;
        const size_t entries = (size_t(table.max) + 1) * kBlendShifts;
        table.blendColours.resize(entries);
        table.blendKnown.assign(entries / 64 + 1, 0);
    } else {
        table.blendLimit = -1;
    }
    table.valuesComplete = false;
    table.blendsComplete = false;
}

bool ColourTableReadOnly(const ColourTable& table, bool shading)
{
    return table.valuesComplete && (!shading || table.blendsComplete);
}

void CompleteColourTables(ColourTable& table, int64_t pixels, bool shading)
{
    // A value colour costs a zone walk and three divisions, a shaded colour two zone walks and
    // nine: a table is worked out in full only when the picture has at least 4 pixels per
    // value colour and 16 per shaded colour, so that most entries are used many times.
    constexpr int64_t kPixelsPerEntry = 4;
    constexpr int64_t kPixelsPerBlend = 16;
    for (int block = 0; block < 3; ++block) {
        for (int i = block * kBlockSize; i <= table.lastRamp[size_t(block)]; ++i) {
            if (table.segments[size_t(i)].length == 0)
                return;
        }
    }
    if (table.valueLimit >= 0 && int64_t(table.valueLimit + 1) * kPixelsPerEntry <= pixels) {
        for (int32_t v = 0; v <= table.valueLimit; ++v)
            ValueColour(table, v);
        table.valuesComplete = true;
    }
    if (shading && table.valuesComplete && table.blendLimit >= 0 &&
        int64_t(table.blendLimit + 1) * kBlendShifts * kPixelsPerBlend <= pixels) {
        const size_t entries = (size_t(table.blendLimit) + 1) * kBlendShifts;
        for (size_t at = 0; at < entries; ++at) {
            if (((table.blendKnown[at / 64] >> (at % 64)) & 1u) == 0)
                RememberBlendedColour(table, at);
        }
        table.blendsComplete = true;
    }
}

void OffsetRow(int32_t* values, int32_t count, int32_t max, int32_t offset)
{
    if (offset >= 0) {
        // The same in 32 bits, without branches: v - offset cannot overflow once v >= offset.
        for (int32_t i = 0; i < count; ++i) {
            const int32_t v = values[i];
            const int32_t lowered = v < offset ? 0 : v - offset;
            values[i] = v < max ? lowered : v;
        }
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (values[i] < max) {
            const int64_t v = int64_t(values[i]) - offset;
            values[i] = int32_t(std::clamp<int64_t>(v, 0, INT32_MAX));
        }
    }
}

uint32_t BlendedColour(ColourTable& table, int32_t o, int32_t shift)
{
    int32_t weight;
    const ShadeEntry* a;
    const ShadeEntry* b;
    const ShadeEntry* near;
    if (shift > 0) {
        weight = std::min(shift, 20);
        a = &ShadeEntryOf(table, o);
        b = near = &ShadeEntryOf(table, o + 1);
    } else {
        weight = std::max(shift, -20) + 21;
        a = near = &ShadeEntryOf(table, o - 1);
        b = &ShadeEntryOf(table, o);
    }
    if (near->flat != 0)
        return Pack(a->rgb[0], a->rgb[1], a->rgb[2]);
    int32_t rgb[3];
    for (int c = 0; c < 3; ++c) {
        const int32_t delta = b->rgb[c] - a->rgb[c];
        rgb[c] = Channel(a->rgb[c], delta, weight, kBlendLength);
    }
    return Pack(rgb[0], rgb[1], rgb[2]);
}

uint32_t RememberBlendedColour(ColourTable& table, size_t index)
{
    const auto value = int32_t(index / kBlendShifts);
    const int32_t shift = int32_t(index % kBlendShifts) - 20;
    table.blendColours[index] = shift == 0 ? ValueColour(table, value) : BlendedColour(table, value, shift);
    table.blendKnown[index / 64] |= uint64_t(1) << (index % 64);
    return table.blendColours[index];
}

ColourChoice ZoneOf(ColourTable& t, int32_t o)
{
    if ((o >= t.max || o < 0) && (t.flags & FL_NOBLACK) == 0)
        return {&t.segments[CT_LIMIT], t.max, false};

    int block;
    int32_t position;
    bool flat;
    if (o >= t.upper) {
        block = 2;
        position = int32_t(int64_t(o) - t.upper);
        flat = (t.flags & FL_NOI_TOP) != 0;
    } else if (o < t.lower) {
        block = 0;
        position = o;
        flat = (t.flags & FL_NOI_BOT) != 0;
    } else {
        block = 1;
        position = int32_t((int64_t(o) - t.lower) % t.cycle);
        flat = (t.flags & FL_NOI_PAL) != 0;
    }
    int index = block * kBlockSize;
    // The walk stays inside the block even when a palette's weights disagree with its totals.
    const int last = t.lastRamp[block];
    while (index < last && position >= t.segments[index].end)
        ++index;
    return {&t.segments[index], position, flat};
}

ColourChoice ColourOf(ColourTable& t, int32_t o)
{
    if (o > t.max)
        SetInternalError(IE_OVER_MAX);
    return ZoneOf(t, o);
}

uint32_t SegmentColour(ColourSegment& s, int32_t position, bool flat)
{
    if (s.length == 0) {
        SetInternalError(IE_ZERO_WEIGHT);
        s.length = 1;
    }
    if (flat)
        return Pack(s.red, s.green, s.blue);
    const int64_t d = int64_t(position) - s.start;
    return Pack(Channel(s.red, s.deltaRed, d, s.length), Channel(s.green, s.deltaGreen, d, s.length),
                Channel(s.blue, s.deltaBlue, d, s.length));
}

void InterpolatedChannels(const ColourSegment& s, int32_t position, int32_t rgb[3])
{
    const int32_t length = s.length == 0 ? 1 : s.length;
    const int64_t d = int64_t(position) - s.start;
    rgb[0] = Channel(s.red, s.deltaRed, d, length);
    rgb[1] = Channel(s.green, s.deltaGreen, d, length);
    rgb[2] = Channel(s.blue, s.deltaBlue, d, length);
}

uint32_t RememberValueColour(ColourTable& table, int32_t value)
{
    const auto at = size_t(value);
    table.valueColours[at] = DirectValueColour(table, value);
    table.valueKnown[at / 64] |= uint64_t(1) << (at % 64);
    return table.valueColours[at];
}

uint32_t DirectValueColour(ColourTable& table, int32_t value)
{
    const ColourChoice c = ColourOf(table, value);
    return SegmentColour(*c.segment, c.position, c.flat);
}

const ShadeEntry& RememberShadeEntry(ColourTable& table, size_t index)
{
    const ColourChoice c = ZoneOf(table, int32_t(int64_t(index) - 1));
    ShadeEntry& entry = table.shadeEntries[index];
    InterpolatedChannels(*c.segment, c.position, entry.rgb);
    entry.flat = c.flat ? 1 : 0;
    table.shadeKnown[index / 64] |= uint64_t(1) << (index % 64);
    return entry;
}

void ColourRow(ColourTable& table, const int32_t* values, uint32_t* colours, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        colours[i] = ValueColour(table, values[i]);
}

void CopyValuesAsColours(const int32_t* values, uint32_t* colours, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        colours[i] = uint32_t(values[i]);
}

}  // namespace zel
