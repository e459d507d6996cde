#pragma once
// The number formatters behind every number the program shows, and three small helpers on
// texts and integer cells. Platform-free, no state kept between calls, safe on any thread.
//
// Each formatter writes into a caller's buffer (a span of its whole free room) and returns
// the position of the terminating zero it wrote, so a longer text is built by formatting at
// the returned position; a text longer than the room is cut, never written beyond it. The
// std::string forms give the same text.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zel {

// The flags word of FormatInt and FormatReal.
constexpr uint32_t FMT_WIDTH_MASK = 0xFF;        // width W, or digit count N of a real
constexpr uint32_t FMT_BARE = 0x100;             // no minus sign / no radix prefix
constexpr uint32_t FMT_PLUS = 0x200;             // "+" lead; lower-case hex; "o" and "b" prefixes
constexpr uint32_t FMT_ALT = 0x400;              // "0" lead of a decimal; "0X" prefix
constexpr uint32_t FMT_HEX = 0x1000;
constexpr uint32_t FMT_OCT = 0x2000;
constexpr uint32_t FMT_BIN = 0x4000;
constexpr uint32_t FMT_RADIX_MASK = 0x7000;
constexpr uint32_t FMT_EXP_NOPLUS = 0x40000;     // a real's exponent carries no "+"
constexpr uint32_t FMT_FILL = 0x40000000;        // fill an integer to W; keep a real's trailing zeros

// Longest texts the formatters produce, without the terminating zero.
constexpr int kFormatIntMax = 38;
constexpr int kFormatRealMax = 48;

// Writes value as the flags say (at most 38 characters) and returns the position of the
// terminating zero; an empty dst gets nothing and dst.data() is returned.
char* FormatInt(std::span<char> dst, int32_t value, uint32_t flags);
std::string FormatInt(int32_t value, uint32_t flags);

// Writes value with N = flags & 0xFF digits (0 means 18, more than 48 counts as 48) as the
// flags say and returns the position of the terminating zero, as FormatInt does. Values
// that are not finite are written "inf", "-inf" or "nan", cut to N.
char* FormatReal(std::span<char> dst, double value, uint32_t flags);
std::string FormatReal(double value, uint32_t flags);

// A finite double's decimal expansion rounded to 17 significant digits (ties to even):
// the value is 0.digits x 10^exponent. Zero gives 17 zeros and exponent 0.
struct RealDigits {
    std::array<char, 17> digits{};   // '0'..'9'
    int exponent = 0;
    bool negative = false;           // the sign bit, so also set for -0.0
};
RealDigits ExpandReal(double value);

// Copies the zero-terminated src (nullptr counts as empty) until its end or until limit
// characters are copied (limit <= 0: no limit), cut to the room of dst, and writes the
// terminating zero; returns its position (dst.data() for an empty dst).
char* CopyText(const char* src, std::span<char> dst, int32_t limit = 0);

// Part index of total divided into count nearly equal parts: the first (total mod count)
// parts are one larger (one smaller for a negative total); a count below 1 counts as 1.
constexpr int32_t EvenPart(int32_t total, int32_t count, int32_t index)
{
    if (count < 1)
        count = 1;
    const int32_t rest = total % count;
    const int32_t part = total / count;
    if (rest > 0 && index < rest)
        return part + 1;
    if (rest < 0 && index < -rest)
        return part - 1;
    return part;
}

// Stores EvenPart(total, count, i) in cells[i] for each of the count cells (one cell when
// count is below 1); no more cells than the span holds are written.
void SplitEven(std::span<int32_t> cells, int32_t total, int32_t count);

// Scales the weights so that they add up to target, each kept within minValue..maxValue
// (note the order: the upper bound first), and returns their final sum; a sum other than
// target means the bounds made an exact fit impossible. No weights: nothing to fit, sum 0.
int64_t FitToTotal(std::span<int32_t> weights, int32_t target, int32_t maxValue, int32_t minValue);

// The same two helpers on one int32_t field of each record of an array.
template <class Record, std::size_t Extent>
void SplitEven(std::span<Record, Extent> records, int32_t Record::*field, int32_t total, int32_t count)
{
    const std::size_t cells = count < 1 ? 1 : std::size_t(count);
    for (std::size_t i = 0; i < records.size() && i < cells; ++i)
        records[i].*field = EvenPart(total, count, int32_t(i));
}

template <class Record, std::size_t Extent>
int64_t FitToTotal(std::span<Record, Extent> records, int32_t Record::*field, int32_t target,
                   int32_t maxValue, int32_t minValue)
{
    std::vector<int32_t> weights;
    weights.reserve(records.size());
    for (const Record& record : records)
        weights.push_back(record.*field);
    const int64_t sum = FitToTotal(std::span<int32_t>(weights), target, maxValue, minValue);
    for (std::size_t i = 0; i < records.size(); ++i)
        records[i].*field = weights[i];
    return sum;
}

}  // namespace zel
