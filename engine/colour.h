#pragma once
// Turning escape values into colours: the picture's three palettes unrolled into one table of
// linear colour ramps, the zone lookup of a value, and the offset step applied before it.

#include <array>
#include <cstdint>
#include <vector>

#include "model/picture.h"

namespace zel {

// One linear ramp: the colour at `start`, its change over `length` positions, and the first
// position after the ramp.
struct ColourSegment {
    int32_t red = 0, green = 0, blue = 0;
    int32_t deltaRed = 0, deltaGreen = 0, deltaBlue = 0;
    int32_t length = 1;
    int32_t start = 0;
    int32_t end = 0;
};

constexpr int kColourSegmentCount = 60;
constexpr int kBlockSize = 18;            // a guard record and up to 17 ramps
constexpr int CT_BOTTOM = 0;              // guard of the bottom block
constexpr int CT_MIDDLE = 18;             // guard of the middle block
constexpr int CT_TOP = 36;                // guard of the top block
constexpr int CT_BLEND = 54;              // the shading filter's blend (length and start)
constexpr int CT_LIMIT = 56;              // upperColor
constexpr int CT_BORDER = 58;             // borderColor
constexpr int32_t kBlendLength = 21;
constexpr int32_t kBlendShifts = 41;  // shading shifts -20 .. 20
constexpr int32_t kNoUpperZone = 0x20000000;
constexpr int32_t kHeldColourEnd = 0x40000000;
constexpr int32_t kLimitEnd = 0x7FFFFFF0;

// A value's colour as shading blends it: the channels interpolated whatever the zone's flat
// flag, and that flag.
struct ShadeEntry {
    int32_t rgb[3] = {0, 0, 0};
    int32_t flat = 0;
};

struct ColourTable {
    ColourTable();

    std::array<ColourSegment, kColourSegmentCount> segments;
    // Taken from the picture by BuildColourTable.
    uint32_t flags = 0;
    int32_t max = 0;                 // OO_ITERAT * OO_EXPAND: the value of a point inside the set
    int32_t offset = 0;
    int32_t lower = 0;               // values below it use the bottom block
    int32_t upper = kNoUpperZone;    // values from it on use the top block
    int32_t cycle = 1;               // length of the middle palette's cycle
    std::array<int, 3> lastRamp{};   // per block (bottom, middle, top): its last ramp record

    // The colours of the values 0 .. valueLimit, each worked out on its first use: colouring
    // then costs a load per pixel instead of a zone walk and three divisions. -1: not kept
    // (a value range too large to hold).
    int32_t valueLimit = -1;
    std::vector<uint32_t> valueColours;
    std::vector<uint64_t> valueKnown;  // one bit per value: its colour is in valueColours

    // What shading blends, for the values -1 .. shadeLimit + 1 (entry value + 1), each worked
    // out on its first use: a pixel of value 0 .. shadeLimit and its neighbouring values are
    // blended through these. -1: not kept.
    int32_t shadeLimit = -1;
    std::vector<ShadeEntry> shadeEntries;
    std::vector<uint64_t> shadeKnown;

    // The shaded colours of the values 0 .. blendLimit: kBlendShifts per value, one per shift
    // from -20 to 20 (a larger shift blends as far as 20 does), each worked out on its first
    // use. -1: not kept.
    int32_t blendLimit = -1;
    std::vector<uint32_t> blendColours;
    std::vector<uint64_t> blendKnown;

    // Set by CompleteColourTables: every value colour (and shaded colour) of the range is
    // worked out already, so colouring is a plain lookup.
    bool valuesComplete = false;
    bool blendsComplete = false;
};

// A value's place in the table: the ramp, the position on it, and whether the zone is flat.
struct ColourChoice {
    ColourSegment* segment = nullptr;
    int32_t position = 0;
    bool flat = false;
};

// Fills the guard record block[0] and the ramps block[1..count] from count palette entries
// (count is held to 1..16). closeRamp: the last colour is reached at the end of the last two
// weights and held beyond; otherwise the last ramp leads back to the first colour.
void FillPaletteBlock(ColourSegment* block, int32_t count, const PaletteEntry* entries,
                      bool closeRamp);
// Rebuilds the table for a picture; called once before its first row is coloured.
void BuildColourTable(ColourTable& table, const Picture& picture);

// Works out every value colour, and every shaded colour when `shading`, of a table just built,
// where that costs little next to colouring `pixels` pixels and has no side effect (no ramp of
// length 0, whose first use is warned about, is met).
void CompleteColourTables(ColourTable& table, int64_t pixels, bool shading);
// The table is complete for colouring with or without shading: reading it changes nothing, so
// rows may be coloured on several threads at once.
bool ColourTableReadOnly(const ColourTable& table, bool shading);

// The offset a picture's values are lowered by: OO_OFFSET when FL_DO_OFFS is set, else 0.
int32_t PictureOffset(const Picture& picture);

// The offset step, in place: values below max drop by offset, not below 0.
void OffsetRow(int32_t* values, int32_t count, int32_t max, int32_t offset);

// The zone choice of a value without touching internalErrors (the shading filter's neighbour
// lookup); ColourOf adds the warning for a value above max.
ColourChoice ZoneOf(ColourTable& table, int32_t value);
ColourChoice ColourOf(ColourTable& table, int32_t value);
// Packed 0x00BBGGRR colour at a position of a ramp; a ramp of length 0 is warned about once
// and counts as length 1 from then on.
uint32_t SegmentColour(ColourSegment& segment, int32_t position, bool flat);
// The same colour interpolated whatever the zone's flat flag, a length of 0 counting as 1.
void InterpolatedChannels(const ColourSegment& segment, int32_t position, int32_t rgb[3]);

// The colour of a value of 0 .. shadeLimit shaded by a shift (not 0) towards the value one
// step up (shift > 0) or down, through the shading entries.
uint32_t BlendedColour(ColourTable& table, int32_t value, int32_t shift);
// Works out and remembers blendColours[index] (index = value * kBlendShifts + shift + 20).
uint32_t RememberBlendedColour(ColourTable& table, size_t index);

// Packed 0x00BBGGRR colour of three channels (wrapping, as a damaged palette may ask for).
inline uint32_t PackChannels(int32_t red, int32_t green, int32_t blue)
{
    return (uint32_t(blue) * 256u + uint32_t(green)) * 256u + uint32_t(red);
}

// Works out, remembers and returns the colour of a value of the table's range.
uint32_t RememberValueColour(ColourTable& table, int32_t value);
// SegmentColour(ColourOf(value)) without the table's value colours.
uint32_t DirectValueColour(ColourTable& table, int32_t value);

// SegmentColour(ColourOf(value)), warnings included, through the table's value colours.
inline uint32_t ValueColour(ColourTable& table, int32_t value)
{
    if (value >= 0 && value <= table.valueLimit) {
        const auto at = size_t(value);
        if (((table.valueKnown[at / 64] >> (at % 64)) & 1u) == 0)
            return RememberValueColour(table, value);
        return table.valueColours[at];
    }
    return DirectValueColour(table, value);
}

// Works out and remembers the shading entry of value - 1 (index 0 .. shadeLimit + 2).
const ShadeEntry& RememberShadeEntry(ColourTable& table, size_t index);

// The shading entry of a value of -1 .. shadeLimit + 1.
inline const ShadeEntry& ShadeEntryOf(ColourTable& table, int32_t value)
{
    const auto at = size_t(int64_t(value) + 1);
    if (((table.shadeKnown[at / 64] >> (at % 64)) & 1u) == 0)
        return RememberShadeEntry(table, at);
    return table.shadeEntries[at];
}

void ColourRow(ColourTable& table, const int32_t* values, uint32_t* colours, int32_t count);
// The colour step of a picture whose OO_EXPAND is 0: every value is its own packed colour.
void CopyValuesAsColours(const int32_t* values, uint32_t* colours, int32_t count);

}  // namespace zel
