#include "engine/filters.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/compute_level.h"
#include "engine/filter_kernels.h"

namespace zel {

namespace {

// (dy, dx) of each neighbour-mask bit, lowest bit first.
constexpr int kMaskOffsets[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                    {1, 0},   {-1, 1}, {0, 1},  {1, 1}};

constexpr int MaskBitAt(int dy, int dx)
{
    for (int b = 0; b < 8; ++b) {
        if (kMaskOffsets[b][0] == dy && kMaskOffsets[b][1] == dx)
            return b;
    }
    return -1;
}

// One of the eight symmetries of the square: mirror (dx -> -dx) when `mirror`, then
// `turns` quarter turns ((dy, dx) -> (dx, -dy)).
constexpr int TransformMask(int mask, int turns, bool mirror)
{
    int result = 0;
    for (int b = 0; b < 8; ++b) {
        if ((mask & (1 << b)) == 0)
            continue;
        int dy = kMaskOffsets[b][0];
        int dx = kMaskOffsets[b][1];
        if (mirror)
            dx = -dx;
        for (int t = 0; t < turns; ++t) {
            const int ndy = dx;
            dx = -dy;
            dy = ndy;
        }
        result |= 1 << MaskBitAt(dy, dx);
    }
    return result;
}

constexpr std::array<uint8_t, 256> BuildClassOfMask()
{
    std::array<uint8_t, 256> classes{};
    int next = 0;
    for (int mask = 0; mask < 256; ++mask) {
        int first = mask;
        for (int turns = 0; turns < 4; ++turns) {
            first = std::min(first, TransformMask(mask, turns, false));
            first = std::min(first, TransformMask(mask, turns, true));
        }
        classes[mask] = first == mask ? uint8_t(next++) : classes[first];
    }
    return classes;
}

constexpr std::array<uint8_t, 256> kClassOfMask = BuildClassOfMask();

// The 20 pixels of the 5x5 square around a pixel that shading counts (no centre, no
// corners), each with its neighbour-mask bit (0 outside the 3x3 square).
struct ShadeNeighbour {
    int dy, dx, bit;
};

constexpr std::array<ShadeNeighbour, 20> BuildShadeNeighbours()
{
    std::array<ShadeNeighbour, 20> list{};
    std::size_t n = 0;
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            const bool centre = dy == 0 && dx == 0;
            const bool corner = (dy == -2 || dy == 2) && (dx == -2 || dx == 2);
            if (centre || corner)
                continue;
            const bool direct = dy >= -1 && dy <= 1 && dx >= -1 && dx <= 1;
            list[n++] = {dy, dx, direct ? 1 << MaskBitAt(dy, dx) : 0};
        }
    }
    return list;
}

constexpr std::array<ShadeNeighbour, 20> kShadeNeighbours = BuildShadeNeighbours();
static_assert(kClassOfMask[255] == kMaskClassCount - 1);

// The low byte of acc / 128: sums of a sane picture stay within 0 .. 255.
uint8_t OutputByte(int64_t acc)
{
    return uint8_t(acc >> 7);
}

}  // namespace

const std::array<uint8_t, 256> ClassOfMask = kClassOfMask;
const std::array<int32_t, kMaskClassCount> ClassWeight = {
    0, 0, 0, 0, 0, 2,  5, 8, 5, 5,  8, 9, 12, 8, 8,  10, 3, 12, 6, 6,  6,  4, 9, 12, 4, 4,
    6, 7, 7, 10, 8, 8, 8, 4, 4, 12, 14, 6, 8, 8, 14, 8,  10, 15, 16, 3, 2, 9, 3,  16, 18};

FilterSetup SetUpFilters(const Picture& p, int32_t width, int32_t height)
{
    FilterSetup s;
    const bool aa = (p.flags & FL_FILTAA) != 0;
    const int32_t aaMode = p.intParams[IP_AA_MODE];
    s.aaLimit = aa ? aaMode & (AA_WEAK | AA_STRONG) : 0;
    s.shade = (aa ? aaMode & AA_PATTERN : 0) |
              ((p.flags & FL_FILT5X5) ? int32_t(uint32_t(p.intParams[IP_SHADE]) + 1u) : 0);
    s.smooth = (p.flags & FL_FILT3X3) != 0;
    s.smoothShift = p.intParams[IP_SMOOTH_SHIFT] & 31;
    s.border = (p.flags & FL_DO_BORD) != 0;
    s.width = width;
    s.height = height;

    // Computed in 64 bits: the stored border setting may be anything up to INT32_MAX.
    int64_t e = int64_t(p.options[OO_BORDER]) + 1;
    const int64_t mn = std::min(width, height);
    int64_t g = 0, f = 0;
    if (e < 10) {
        e = std::min(e, (mn >> 5) + 1);
    } else if (e < 34) {
        e = std::min(e, (mn >> 4) + 1);
        g = e >> 2;
        f = 16 - g;
    } else if (e < 90) {
        e = std::min(e, (mn >> 3) + 1);
        g = e >> 3;
        f = 16 - g;
    } else {
        e = std::min(e, (mn >> 3) + 1);
        g = std::max<int64_t>(e - 85, 4);
        f = 16 - g;
    }
    e = std::min({e, int64_t(width >> 2), int64_t(height >> 2)});
    s.bandWidth = int32_t(e);
    s.fadeStep = int32_t(g);
    s.fadeBase = int32_t(f);
    s.bandScale = int32_t(16 * e);
    return s;
}

namespace {

// The anti-aliasing limiter: a value beyond all eight of its neighbours is pulled back
// towards them.
int32_t LimitSpike(const FilterSetup& setup, const int32_t* const rows[5], int32_t x, int32_t max)
{
    const int32_t* const r1 = rows[1];
    const int32_t* const r2 = rows[2];
    const int32_t* const r3 = rows[3];
    const int32_t o = r2[x];
    const int32_t around[8] = {r1[x - 1], r1[x], r1[x + 1], r2[x - 1],
                               r2[x + 1], r3[x - 1], r3[x], r3[x + 1]};
    const auto [lo, hi] = std::minmax_element(around, around + 8);
    int64_t h = 0;
    if (o > *hi)
        h = int64_t(o) - *hi;
    else if (o < *lo)
        h = int64_t(*lo) - o;
    if (h <= 0)
        return o;
    int64_t limit = (int64_t(*hi) - *lo) >> ((setup.aaLimit & AA_WEAK) ? 1 : 3);
    if (limit < 2)
        limit = 2;
    h = std::min(h, limit);
    int64_t limited = o > *hi ? *hi + h : *lo - h;
    if (limited <= 0)
        limited = 1;
    if (limited >= max)
        limited = int64_t(max) - 1;
    return int32_t(limited);
}

// The colour of a pixel of value o (after the limiter) with shading on, worked out from the
// zones and ramps of the table directly.
uint32_t ShadedPixel(ColourTable& table, const FilterSetup& setup, const int32_t* const rows[5],
                     int32_t x, int32_t o)
{
    const int32_t strength = setup.shade & 255;
    const bool pattern = (setup.shade & AA_PATTERN) != 0;
    const int64_t below = int64_t(o) - 1;
    const int64_t above = int64_t(o) + 1;
    int32_t count = 0;
    int lowMask = 0, highMask = 0;
    // bit: the pixel's bit in the neighbour masks, 0 outside the 3x3 square.
    auto tally = [&](int32_t v, int bit) {
        if (v == below) {
            --count;
            lowMask |= bit;
        } else if (v == above) {
            ++count;
            highMask |= bit;
        }
    };
#pragma GCC unroll 20
    for (const ShadeNeighbour& n : kShadeNeighbours)
        tally(rows[2 + n.dy][x + n.dx], n.bit);

    int32_t shift = (count * strength) >> 2;
    if (pattern)
        shift += ClassWeight[ClassOfMask[highMask]] - ClassWeight[ClassOfMask[lowMask]];

    // An unshaded pixel takes its value's own colour.
    if (shift == 0)
        return ValueColour(table, o);
    ColourChoice choice = ColourOf(table, o);
    int32_t weight;
    int32_t n;
    if (shift > 0) {
        weight = std::min(shift, 20);
        n = o == INT32_MAX ? o : o + 1;
    } else {
        weight = std::max(shift, -20) + 21;
        n = o - 1;
    }
    const ColourChoice near = ZoneOf(table, n);
    int32_t own[3], other[3];
    InterpolatedChannels(*choice.segment, choice.position, own);
    InterpolatedChannels(*near.segment, near.position, other);
    const int32_t* a = shift > 0 ? own : other;
    const int32_t* b = shift > 0 ? other : own;
    // A segment of its own, not the table's blend record: rows may be coloured on several
    // threads at once.
    ColourSegment blend = table.segments[CT_BLEND];
    blend.red = a[0];
    blend.green = a[1];
    blend.blue = a[2];
    blend.deltaRed = b[0] - a[0];
    blend.deltaGreen = b[1] - a[1];
    blend.deltaBlue = b[2] - a[2];
    choice = {&blend, weight, near.flat};
    return SegmentColour(*choice.segment, choice.position, choice.flat);
}

}  // namespace

const FilterKernels& ActiveFilterKernels()
{
#ifdef ZEL_ROW_KERNELS_X86
    switch (ActiveComputeLevel()) {
    case ComputeLevel::Avx512:
        return Avx512FilterKernels();
    case ComputeLevel::Avx2:
        return Avx2FilterKernels();
    default:
        break;
    }
#endif
    return Sse2FilterKernels();
}

namespace {

// Pixels the filters work on at a time: their scratch rows stay on the stack.
constexpr int32_t kChunk = 256;

// The pattern term of n pixels from x0: the weight of the direct neighbours holding o + 1,
// less that of those holding o - 1, by the classes of their masks.
void AddPatternTerm(const int32_t* const rows[5], int32_t x0, const int32_t* o, int32_t n,
                    int32_t* shift)
{
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t own = uint32_t(o[i]);
        int lowMask = 0, highMask = 0;
        for (int b = 0; b < 8; ++b) {
            const uint32_t v = uint32_t(rows[2 + kMaskOffsets[b][0]][x0 + i + kMaskOffsets[b][1]]);
            const uint32_t d = v - own;
            highMask |= d == 1u ? 1 << b : 0;
            lowMask |= d == 0xFFFFFFFFu ? 1 << b : 0;
        }
        shift[i] += ClassWeight[kClassOfMask[highMask]] - ClassWeight[kClassOfMask[lowMask]];
    }
}

}  // namespace

void ColourRowFilteredPlain(ColourTable& table, const FilterSetup& setup,
                            const int32_t* const rows[5], uint32_t* colours, int32_t width)
{
    for (int32_t x = -1; x <= width; ++x) {
        const int32_t o = setup.aaLimit != 0 ? LimitSpike(setup, rows, x, table.max) : rows[2][x];
        colours[x] = setup.shade == 0 ? ValueColour(table, o) : ShadedPixel(table, setup, rows, x, o);
    }
}

void ColourRowFiltered(ColourTable& table, const FilterSetup& setup, const int32_t* const rows[5],
                       uint32_t* colours, int32_t width)
{
    const int32_t strength = setup.shade & 255;
    const bool pattern = (setup.shade & AA_PATTERN) != 0;
    const FilterKernels& kernels = ActiveFilterKernels();
    const int32_t shadeLimit = table.shadeLimit;
    const int32_t blendLimit = table.blendLimit;
    int32_t limited[kChunk];
    int32_t shift[kChunk];
    for (int32_t x0 = -1; x0 <= width; x0 += kChunk) {
        const int32_t n = std::min(kChunk, width - x0 + 1);
        uint32_t* const out = colours + x0;
        const int32_t* o = rows[2] + x0;
        if (setup.aaLimit != 0) {
            for (int32_t i = 0; i < n; ++i)
                limited[i] = LimitSpike(setup, rows, x0 + i, table.max);
            o = limited;
        }
        if (setup.shade == 0) {
            if (table.valuesComplete &&
                !kernels.lookUp(o, nullptr, n, table.valueLimit, table.valueColours.data(), out))
                continue;
            for (int32_t i = 0; i < n; ++i)
                out[i] = ValueColour(table, o[i]);
            continue;
        }
        // The counts wrap, so a value of INT32_MIN or INT32_MAX counts wrongly here; such
        // pixels are left to ShadedPixel below.
        const int32_t* at[20];
        for (std::size_t k = 0; k < kShadeNeighbours.size(); ++k)
            at[k] = rows[2 + kShadeNeighbours[k].dy] + x0 + kShadeNeighbours[k].dx;
        kernels.shadeShifts(at, o, n, strength, shift);
        if (pattern)
            AddPatternTerm(rows, x0, o, n, shift);
        if (table.blendsComplete) {
            if (kernels.lookUp(o, shift, n, blendLimit, table.blendColours.data(), out)) {
                for (int32_t i = 0; i < n; ++i) {
                    if (o[i] < 0 || o[i] > blendLimit)
                        out[i] = ShadedPixel(table, setup, rows, x0 + i, o[i]);
                }
            }
            continue;
        }
        if (blendLimit >= 0) {
            const uint64_t* const known = table.blendKnown.data();
            const uint32_t* const blended = table.blendColours.data();
            for (int32_t i = 0; i < n; ++i) {
                const int32_t v = o[i];
                if (v < 0 || v > blendLimit) {
                    out[i] = ShadedPixel(table, setup, rows, x0 + i, v);
                    continue;
                }
                const auto at = size_t(v) * kBlendShifts + size_t(std::clamp(shift[i], -20, 20) + 20);
                out[i] = ((known[at / 64] >> (at % 64)) & 1u) != 0 ? blended[at]
                                                                   : RememberBlendedColour(table, at);
            }
            continue;
        }
        for (int32_t i = 0; i < n; ++i) {
            const int32_t v = o[i];
            if (v < 0 || v > shadeLimit)
                out[i] = ShadedPixel(table, setup, rows, x0 + i, v);
            else if (shift[i] == 0)
                out[i] = ValueColour(table, v);
            else
                out[i] = BlendedColour(table, v, shift[i]);
        }
    }
}

namespace {

// The border band of output row y: how far in it reaches on this row's sides (its column
// count), the fade position of the row's inner pixels (-1: outside the top and bottom bands),
// and the fade's colour and steps.
struct BorderBand {
    int32_t band = 0;
    int32_t dy = -1;
    bool bordered = false;
    int64_t channel[3] = {};  // the border colour: blue, green, red
    int64_t step = 0;
    int64_t base = 0;
    int64_t scale = 1;

    // The fade position of pixel x (0 or less: not in the band).
    int32_t Position(int32_t x, int32_t width) const
    {
        const int32_t i = width - x;
        return i < band ? i : (i > width - band + 1 ? x + 1 : dy);
    }
    // A channel's weighted sum faded towards the border colour at position f.
    int64_t Fade(int c, int32_t f, int64_t sum) const
    {
        const int64_t k = f * step + base;
        return (channel[c] * 128 * (scale - k) + k * sum) / scale;
    }
};

BorderBand BorderOfRow(const ColourTable& table, const FilterSetup& setup, int32_t y)
{
    BorderBand r;
    const int32_t e = setup.bandWidth;
    const int32_t rows = setup.height + 6;
    r.dy = (y + 6 <= rows / 2) ? y + 1 : setup.height - y;
    if (e > r.dy) {
        r.band = r.dy;
    } else {
        r.band = e;
        r.dy = -1;
    }
    r.bordered = setup.border && r.band >= 1;
    const ColourSegment& bc = table.segments[CT_BORDER];
    r.channel[0] = bc.blue;
    r.channel[1] = bc.green;
    r.channel[2] = bc.red;
    r.step = setup.fadeStep;
    r.base = (int64_t(setup.bandScale) * setup.fadeBase) >> 4;
    r.scale = setup.bandScale;
    return r;
}

}  // namespace

void OutputRowPlain(const ColourTable& table, const FilterSetup& setup,
                    const uint32_t* const colours[3], uint8_t* out, int32_t y)
{
    const int32_t width = setup.width;
    const int32_t s = setup.smoothShift;
    const int64_t centre = setup.smooth ? 128 - (int64_t(8) << s) : 128;

    const BorderBand border = BorderOfRow(table, setup, y);

    const uint32_t* const above = colours[0];
    const uint32_t* const here = colours[1];
    const uint32_t* const below = colours[2];
    // Column sums of the three rows, per channel (blue, green, red), slid along the row.
    auto columnSum = [&](int32_t x, int64_t sum[3]) {
        for (int c = 0; c < 3; ++c) {
            const int shift = 16 - 8 * c;
            sum[c] = ((above[x] >> shift) & 0xFF) + ((here[x] >> shift) & 0xFF) +
                     ((below[x] >> shift) & 0xFF);
        }
    };
    int64_t left[3], mid[3], right[3];
    if (setup.smooth) {
        columnSum(-1, left);
        columnSum(0, mid);
    }

    for (int32_t x = 0; x < width; ++x) {
        const uint32_t centreColour = here[x];
        int64_t acc[3];
        for (int c = 0; c < 3; ++c)
            acc[c] = centre * ((centreColour >> (16 - 8 * c)) & 0xFF);
        if (setup.smooth) {
            columnSum(x + 1, right);
            for (int c = 0; c < 3; ++c) {
                const int64_t own = (centreColour >> (16 - 8 * c)) & 0xFF;
                acc[c] += (left[c] + mid[c] + right[c] - own) << s;
                left[c] = mid[c];
                mid[c] = right[c];
            }
        }
        if (border.bordered) {
            const int32_t f = border.Position(x, width);
            if (f > 0) {
                for (int c = 0; c < 3; ++c)
                    acc[c] = border.Fade(c, f, acc[c]);
            }
        }
        out[0] = OutputByte(acc[0]);
        out[1] = OutputByte(acc[1]);
        out[2] = OutputByte(acc[2]);
        out += 3;
    }
}

namespace {

// The largest smoothing shift whose sums stay within 32 bits: 8 x 255 << 16 and
// (8 << 16) x 255 are both under 2^28.
constexpr int32_t kNarrowSmoothShift = 16;

}  // namespace

void OutputRow(const ColourTable& table, const FilterSetup& setup, const uint32_t* const colours[3],
               uint8_t* out, int32_t y)
{
    const int32_t s = setup.smoothShift;
    if (setup.smooth && s > kNarrowSmoothShift) {
        OutputRowPlain(table, setup, colours, out, y);
        return;
    }
    const int32_t width = setup.width;
    const int32_t centre = setup.smooth ? 128 - (8 << s) : 128;
    const BorderBand border = BorderOfRow(table, setup, y);

    const uint32_t* const above = colours[0];
    const uint32_t* const here = colours[1];
    const uint32_t* const below = colours[2];
    // Per channel (blue, green, red) of a chunk: the weighted sums, kept for the border band.
    const FilterKernels& kernels = ActiveFilterKernels();
    int32_t acc[3][kChunk];
    int32_t* const accRows[3] = {acc[0], acc[1], acc[2]};
    uint32_t packed[kChunk];
    for (int32_t x0 = 0; x0 < width; x0 += kChunk) {
        const int32_t n = std::min(kChunk, width - x0);
        kernels.smoothSums(above + x0, here + x0, below + x0, n, setup.smooth, centre, s, accRows,
                           packed);
        // Four bytes a pixel, each store's fourth byte overwritten by the next pixel's; the
        // last pixel of the chunk writes its three alone.
        uint8_t* const o = out + 3 * std::ptrdiff_t(x0);
        for (int32_t i = 0; i + 1 < n; ++i)
            std::memcpy(o + 3 * i, &packed[i], 4);
        std::memcpy(o + 3 * (n - 1), &packed[n - 1], 3);
        if (!border.bordered)
            continue;
        // The band: the columns within `band` of either side, and every column of a row in
        // the top or bottom band. Ranges of a narrow picture may overlap; a pixel worked out
        // twice comes out the same.
        auto fade = [&](int32_t from, int32_t to) {
            for (int32_t x = std::max(from, x0); x < std::min(to, x0 + n); ++x) {
                const int32_t f = border.Position(x, width);
                if (f <= 0)
                    continue;
                uint8_t* const p = out + 3 * std::ptrdiff_t(x);
                for (int c = 0; c < 3; ++c)
                    p[c] = OutputByte(border.Fade(c, f, acc[c][x - x0]));
            }
        };
        if (border.dy >= 0) {
            fade(0, width);
        } else {
            fade(0, border.band);
            fade(width - border.band, width);
        }
    }
}

}  // namespace zel
