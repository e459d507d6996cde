#pragma once
// A picture window deeper than doubles can hold: its centre as exact decimal text of any length
// and its full width and height as a double mantissa with a wide binary exponent. The picture's
// four doubles always hold the same window rounded to nearest; a deep window whose rounding no
// longer equals them is stale (something moved the doubles alone) and is ignored.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zel {

struct Picture;

// value = mantissa x 2^exponent; mantissa is 0 or 0.5 <= |mantissa| < 1. The one type for
// numbers whose exponent can leave a double's range.
struct WideNumber {
    double mantissa = 0.0;
    int64_t exponent = 0;

    static WideNumber FromDouble(double value);
    // Normalises any finite mantissa.
    static WideNumber Make(double mantissa, int64_t exponent);
    // Nearest double: 0 below a double's range, +-inf above it.
    double ToDouble() const;
    bool operator==(const WideNumber&) const = default;
};

// What every reader of deep windows (the command line, documents) takes at most: centre texts
// of kMaxCentreText characters, and extents of binary exponent kMinDeepExponent ..
// kMaxDeepExponent (about 1e-30000 up to past the largest double). Beyond them the work of
// rounding a window alone would grow without bound.
constexpr std::size_t kMaxCentreText = 100000;
constexpr int64_t kMinDeepExponent = -100000;
constexpr int64_t kMaxDeepExponent = 1100;

struct DeepWindow {
    std::string centreRe;  // empty: the picture has no deep window
    std::string centreIm;
    WideNumber width;      // xmax - xmin
    WideNumber height;     // ymax - ymin

    bool IsSet() const { return !centreRe.empty(); }
    bool operator==(const DeepWindow&) const = default;
};

// A finite decimal number of any length: [+-]digits[.digits][(e|E)[+-]digits], with digits on
// at least one side of the point. On success `out` holds it without blanks or a leading '+'.
bool ReadDecimal(std::string_view text, std::string& out);
// The same syntax read into a wide number (rounded to nearest); false for zero underflow too.
bool ReadWide(std::string_view text, WideNumber& out);
// Decimal text with `digits` significant digits, such as "1.5e-500"; "0" for zero.
std::string WideText(const WideNumber& value, int digits = 17);

struct PlaneBounds {
    double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;
    bool operator==(const PlaneBounds&) const = default;
};
// centre -+ half the extent, each bound rounded once to the nearest double.
PlaneBounds RoundedBounds(const DeepWindow& window);
// The picture's deep window when it is set and its rounding equals the picture's four doubles.
bool DeepWindowMatches(const Picture& picture);

}  // namespace zel
