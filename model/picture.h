#pragma once
// One picture: a window on the complex plane plus everything that turns its escape values
// into colours. A plain value, copied field by field, stored as a fixed 624-byte record (and,
// for a deep window, an extension the document layer writes beside it).

#include <array>
#include <cstddef>
#include <cstdint>

#include "model/deep_window.h"

namespace zel {

// Four ASCII bytes read as one little-endian word: MakeIdent('$','Z','e','l').
constexpr uint32_t MakeIdent(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}
constexpr uint32_t kZelIdent = MakeIdent('$', 'Z', 'e', 'l');
constexpr uint32_t kQuilTag = MakeIdent('Q', 'U', 'I', 'L');

// Bits of Picture::flags (and masks).
constexpr uint32_t FL_FILTAA = 0x100;
constexpr uint32_t FL_FILT3X3 = 0x200;
constexpr uint32_t FL_FILT5X5 = 0x400;
constexpr uint32_t FL_FILTBS = 0x800;
constexpr uint32_t FL_EMPTY = 0x2000;
constexpr uint32_t FL_NOBLACK = 0x4000;
constexpr uint32_t FL_DO_TOP = 0x10000;
constexpr uint32_t FL_DO_BOTT = 0x20000;
constexpr uint32_t FL_DO_OFFS = 0x40000;
constexpr uint32_t FL_DO_BORD = 0x80000;
constexpr uint32_t FL_NOI_PAL = 0x100000;
constexpr uint32_t FL_NOI_TOP = 0x200000;
constexpr uint32_t FL_NOI_BOT = 0x400000;
constexpr uint32_t FL_NO_EXP = 0x1000000;
constexpr uint32_t FL_CLRREF = 0x2000000;
constexpr uint32_t FL_NOF3_BOT = 0x10000000;
constexpr uint32_t FL_NOF3_TOP = 0x20000000;

// Indices of Picture::options.
enum OptionIndex : int {
    OO_PALETT = 0,
    OO_COLORS = 1,
    OO_ITERAT = 2,
    OO_UPPER = 3,
    OO_LOWER = 4,
    OO_OFFSET = 5,
    OO_BORDER = 6,
    OO_EXPAND = 7,
    OO_TOPPAL = 8,
    OO_BOTPAL = 9,
};

// Slots of Picture::intParams with a fixed meaning.
enum IntParamIndex : int {
    IP_METHOD_INDEX = 4,  // methodIndex
    IP_AA_MODE = 10,      // aaMode
    IP_SMOOTH_SHIFT = 11, // smoothShift
    IP_SHADE = 12,        // shadeStrength
    IP_BASE_X = 13,       // baseX
    IP_BASE_Y = 14,       // baseY
    IP_BASE_Z = 15,       // baseZ: height in the low bits, shape in bits 28-30
};

constexpr int kPaletteSize = 16;
constexpr int kOptionCount = 16;
constexpr int kIntParamCount = 16;
// intParams below this slot belong to the fractal method; the rest hold the colouring filters.
constexpr int kMethodIntParamCount = 9;
constexpr int kRealParamCount = 4;
constexpr std::size_t kRecordSize = 624;
// OO_EXPAND, the value steps of one iteration, runs from 1 to this.
constexpr int32_t kMaxExpand = 100;

constexpr int32_t kRecordVersion = 4;

// Bounds that ReadRecord puts on a stored record so that no value arithmetic overflows 32 bits:
// OO_ITERAT x OO_EXPAND stays at most kMaxLimit, each palette weight at most kMaxWeight (so
// sixteen of them add up to at most kMaxLimit / 4), OO_OFFSET within 0..kMaxLimit and
// OO_BORDER within 0..kMaxBorder. No picture the program makes comes near them.
constexpr int32_t kMaxLimit = 1 << 30;
constexpr int32_t kMaxWeight = 1 << 24;
constexpr int32_t kMaxBorder = 100;

// ReadRecord status bits.
constexpr int32_t RECORD_BAD_VERSION = 1;
constexpr int32_t RECORD_UNKNOWN_METHOD = 4;

struct PaletteEntry {
    uint32_t color = 0; // 0x00BBGGRR
    int32_t weight = 1; // escape-value steps this colour covers
    bool operator==(const PaletteEntry&) const = default;
};

using Palette = std::array<PaletteEntry, kPaletteSize>;

struct ColourWeight {
    uint32_t color;
    int32_t weight;
};

// Built-in, read-only data that Reset applies over the defaults. Absent parts are null;
// colour lists end with a pair whose weight is 0.
struct PictureTemplate {
    uint32_t flags = 0;
    const double* window = nullptr;          // xmax, xmin, ymax, ymin
    const int32_t* options = nullptr;        // 16 values
    const int32_t* filter = nullptr;         // intParams slots 9-15
    const ColourWeight* middle = nullptr;
    const ColourWeight* top = nullptr;
    const ColourWeight* bottom = nullptr;
    const uint32_t* specials = nullptr;      // upperColor, borderColor
};

// Which method slot holds a method ident; the method table answers it.
class MethodLookup {
public:
    // Slot of a registered method with this ident, or -1.
    virtual int Find(uint32_t ident) const = 0;

protected:
    ~MethodLookup() = default;
};

struct Picture {
    uint32_t ident = kZelIdent;
    uint32_t flags = 0;
    uint32_t masks = 0;
    std::array<int32_t, kOptionCount> options{};
    std::array<int32_t, kIntParamCount> intParams{};
    Palette middle{};
    Palette top{};
    Palette bottom{};
    PaletteEntry upperColor{};
    PaletteEntry borderColor{};
    double xmax = 1.1;
    double xmin = -2.2;
    double ymax = 1.2;
    double ymin = -1.2;
    std::array<double, kRealParamCount> realParams{};
    uint32_t tag = kQuilTag;
    // Set only for windows too deep for the four doubles above, which then hold its rounding.
    // Not part of the 624-byte record: documents carry it in records of their own.
    DeepWindow deep;

    Picture() { Reset(); }

    // Sets every field to its default, then applies the template if one is given.
    void Reset(const PictureTemplate* t = nullptr);
    void CopyFrom(const Picture& other);
    // Takes the other picture's window and the method's parameters (intParams below
    // kMethodIntParamCount): what a zoom or a probe moves between pictures.
    void TakeWindow(const Picture& other);
    // Fills a 624-byte buffer with the stored record (little-endian, field by field).
    void WriteRecord(uint8_t* record) const;
    // Fills and normalises this picture from a stored record; returns 0 or RECORD_* bits.
    // The ident is looked up among the registered slots of `methods`.
    int32_t ReadRecord(const uint8_t* record, int32_t version, const MethodLookup& methods);

    bool operator==(const Picture&) const = default;
};

// Values derived from the record. Products of options saturate at the 32-bit bounds; a record
// that ReadRecord accepted, or one the editors made, never comes near them.

// The value of a point that reaches the iteration limit: iterations x value steps per iteration.
int32_t LimitValue(int32_t iterations, int32_t expand);
// The picture's limit value: OO_ITERAT x OO_EXPAND.
int32_t LimitValue(const Picture& p);
// The value steps the top palette covers: the limit value less OO_UPPER.
int64_t TopSpan(const Picture& p);

}  // namespace zel
