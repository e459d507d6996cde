#pragma once
// The hot-loop sibling of WideNumber: value = m x 2^e with 1 <= |m| < 2 (or m = 0), kept
// normalised by bit operations on the double rather than frexp and ldexp. Used for the
// differences and coefficients of pictures deeper than a double's exponent reaches.

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "model/deep_window.h"

namespace zel {

struct FloatExp {
    static constexpr int64_t kZeroExponent = std::numeric_limits<int64_t>::min() / 4;

    double m = 0.0;
    int64_t e = kZeroExponent;  // zero keeps the lowest exponent, so that sums ignore it

    // m x 2^e for any finite double m.
    static FloatExp Make(double m, int64_t e)
    {
        uint64_t bits = std::bit_cast<uint64_t>(m);
        const auto field = int64_t((bits >> 52) & 0x7ff);
        if (field == 0) {
            // Zero or subnormal: rare, done the slow way.
            if (m == 0.0)
                return FloatExp{0.0, kZeroExponent};
            int shift = 0;
            const double f = std::frexp(m, &shift);
            return Make(f * 2.0, e + shift - 1);
        }
        bits = (bits & ~(uint64_t(0x7ff) << 52)) | (uint64_t(1023) << 52);
        return FloatExp{std::bit_cast<double>(bits), e + field - 1023};
    }
    static FloatExp FromDouble(double v) { return Make(v, 0); }
    static FloatExp FromWide(const WideNumber& w)
    {
        return w.mantissa == 0.0 ? FloatExp{} : Make(w.mantissa, w.exponent);
    }

    // Nearest double: 0 below a double's range, +-inf above it.
    double ToDouble() const
    {
        if (m == 0.0 || e < -1100)
            return 0.0 * m;
        if (e > 1100)
            return m * std::numeric_limits<double>::infinity();
        return std::ldexp(m, int(e));
    }
    WideNumber ToWide() const { return WideNumber::Make(m, m == 0.0 ? 0 : e); }
};

// 2^k for -1022 <= k <= 1023.
inline double PowerOfTwo(int64_t k)
{
    return std::bit_cast<double>(uint64_t(k + 1023) << 52);
}

inline FloatExp operator*(const FloatExp& a, const FloatExp& b)
{
    return FloatExp::Make(a.m * b.m, a.e + b.e);
}

inline FloatExp operator*(const FloatExp& a, double b)
{
    return FloatExp::Make(a.m * b, a.e);
}

inline FloatExp operator+(const FloatExp& a, const FloatExp& b)
{
    const int64_t d = a.e - b.e;
    if (d >= 0) {
        if (d > 60 || b.m == 0.0)
            return a;
        return FloatExp::Make(a.m + b.m * PowerOfTwo(-d), a.e);
    }
    if (d < -60 || a.m == 0.0)
        return b;
    return FloatExp::Make(b.m + a.m * PowerOfTwo(d), b.e);
}

inline FloatExp operator-(const FloatExp& a)
{
    return FloatExp{-a.m, a.e};
}

inline FloatExp operator-(const FloatExp& a, const FloatExp& b)
{
    return a + (-b);
}

// For values that are not negative (squared magnitudes).
inline bool operator<(const FloatExp& a, const FloatExp& b)
{
    if (a.m == 0.0 || b.m == 0.0)
        return a.m < b.m;
    return a.e < b.e || (a.e == b.e && a.m < b.m);
}

}  // namespace zel
