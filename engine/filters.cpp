#include "engine/filters.h"

#include <algorithm>
#include <climits>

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

void ColourRowFiltered(ColourTable& table, const FilterSetup& setup, const int32_t* const rows[5],
                       uint32_t* colours, int32_t width)
{
    const int32_t* const r1 = rows[1];
    const int32_t* const r2 = rows[2];
    const int32_t* const r3 = rows[3];
    const int32_t max = table.max;
    const int32_t strength = setup.shade & 255;
    const bool pattern = (setup.shade & AA_PATTERN) != 0;

    for (int32_t x = -1; x <= width; ++x) {
        int32_t o = r2[x];

        if (setup.aaLimit != 0) {
            const int32_t around[8] = {r1[x - 1], r1[x], r1[x + 1], r2[x - 1],
                                       r2[x + 1], r3[x - 1], r3[x], r3[x + 1]};
            const auto [lo, hi] = std::minmax_element(around, around + 8);
            int64_t h = 0;
            if (o > *hi)
                h = int64_t(o) - *hi;
            else if (o < *lo)
                h = int64_t(*lo) - o;
            if (h > 0) {
                int64_t limit = (int64_t(*hi) - *lo) >> ((setup.aaLimit & AA_WEAK) ? 1 : 3);
                if (limit < 2)
                    limit = 2;
                h = std::min(h, limit);
                int64_t limited = o > *hi ? *hi + h : *lo - h;
                if (limited <= 0)
                    limited = 1;
                if (limited >= max)
                    limited = int64_t(max) - 1;
                o = int32_t(limited);
            }
        }

        if (setup.shade == 0) {
            colours[x] = ValueColour(table, o);
            continue;
        }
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
        // Unrolled: a loop over the table costs two thirds more per pixel.
#pragma GCC unroll 20
        for (const ShadeNeighbour& n : kShadeNeighbours)
            tally(rows[2 + n.dy][x + n.dx], n.bit);

        int32_t shift = (count * strength) >> 2;
        if (pattern)
            shift += ClassWeight[ClassOfMask[highMask]] - ClassWeight[ClassOfMask[lowMask]];

        // An unshaded pixel takes its value's own colour.
        if (shift == 0) {
            colours[x] = ValueColour(table, o);
            continue;
        }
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
        ColourSegment& blend = table.segments[CT_BLEND];
        blend.red = a[0];
        blend.green = a[1];
        blend.blue = a[2];
        blend.deltaRed = b[0] - a[0];
        blend.deltaGreen = b[1] - a[1];
        blend.deltaBlue = b[2] - a[2];
        choice = {&blend, weight, near.flat};
        colours[x] = SegmentColour(*choice.segment, choice.position, choice.flat);
    }
}

void OutputRow(const ColourTable& table, const FilterSetup& setup, const uint32_t* const colours[3],
               uint8_t* out, int32_t y)
{
    const int32_t width = setup.width;
    const int32_t height = setup.height;
    const int32_t s = setup.smoothShift;
    const int64_t centre = setup.smooth ? 128 - (int64_t(8) << s) : 128;

    const int32_t e = setup.bandWidth;
    const int32_t rows = height + 6;
    int32_t dy = (y + 6 <= rows / 2) ? y + 1 : height - y;
    int32_t band;
    if (e > dy) {
        band = dy;
    } else {
        band = e;
        dy = -1;
    }
    const bool bordered = setup.border && band >= 1;
    const ColourSegment& bc = table.segments[CT_BORDER];
    const int64_t borderChannel[3] = {bc.blue, bc.green, bc.red};
    const int64_t g = setup.fadeStep;
    const int64_t fadeBase = (int64_t(setup.bandScale) * setup.fadeBase) >> 4;
    const int64_t J = setup.bandScale;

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
        if (bordered) {
            const int32_t i = width - x;
            const int32_t f = i < band ? i : (i > width - band + 1 ? x + 1 : dy);
            if (f > 0) {
                const int64_t k = f * g + fadeBase;
                for (int c = 0; c < 3; ++c)
                    acc[c] = (borderChannel[c] * 128 * (J - k) + k * acc[c]) / J;
            }
        }
        out[0] = OutputByte(acc[0]);
        out[1] = OutputByte(acc[1]);
        out[2] = OutputByte(acc[2]);
        out += 3;
    }
}

}  // namespace zel
