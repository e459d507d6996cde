#include "numbers/format.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace zel {

namespace {

// A text under construction; large enough for every intermediate text of the formatters.
class WorkText {
public:
    void Append(char c, int count = 1)
    {
        for (; count > 0 && length_ < kCapacity; --count)
            text_[length_++] = c;
    }
    void Append(std::string_view s)
    {
        for (char c : s)
            Append(c);
    }
    void Prepend(char c, int count = 1)
    {
        count = std::min(count, kCapacity - length_);
        if (count <= 0)
            return;
        std::memmove(text_.data() + count, text_.data(), std::size_t(length_));
        std::fill_n(text_.data(), count, c);
        length_ += count;
    }
    void Prepend(std::string_view s)
    {
        for (auto it = s.rbegin(); it != s.rend(); ++it)
            Prepend(*it);
    }
    // Keeps the last count characters.
    void KeepLast(int count)
    {
        count = std::clamp(count, 0, length_);
        std::memmove(text_.data(), text_.data() + (length_ - count), std::size_t(count));
        length_ = count;
    }
    void Cut(int count) { length_ = std::clamp(count, 0, length_); }
    int Length() const { return length_; }
    char& operator[](int i) { return text_[std::size_t(i)]; }
    char Back() const { return length_ > 0 ? text_[std::size_t(length_ - 1)] : '\0'; }
    std::string_view View() const { return {text_.data(), std::size_t(length_)}; }

private:
    static constexpr int kCapacity = 64;
    std::array<char, kCapacity> text_{};
    int length_ = 0;
};

char* WriteOut(std::span<char> dst, std::string_view text)
{
    if (dst.empty())
        return dst.data();
    const std::size_t n = std::min(text.size(), dst.size() - 1);
    std::memcpy(dst.data(), text.data(), n);
    dst[n] = '\0';
    return dst.data() + n;
}

// Overflow of a text longer than the width: its last width characters, the first of them
// replaced by the "~" mark when marked is set.
bool CutToWidth(WorkText& text, int width, bool marked)
{
    if (text.Length() < width)
        return false;
    if (text.Length() > width) {
        text.KeepLast(width);
        if (marked && width > 0)
            text[0] = '~';
    }
    return true;
}

void FormatDecimal(WorkText& text, int64_t value, uint32_t flags, int width)
{
    std::array<char, 24> raw{};
    const auto end = std::to_chars(raw.data(), raw.data() + raw.size(), value).ptr;
    std::string_view digits(raw.data(), std::size_t(end - raw.data()));
    const bool negative = value < 0;
    if (negative)
        digits.remove_prefix(1);
    const bool minus = negative && !(flags & FMT_BARE);
    if (minus)
        text.Append('-');
    text.Append(digits);
    if (CutToWidth(text, width, true))
        return;
    // Shorter than the width: lead character, zeros up to the width with FMT_FILL, digits.
    char lead = minus ? '-' : '\0';
    if (!negative && (flags & FMT_ALT))
        lead = '0';
    else if (!negative && (flags & FMT_PLUS))
        lead = '+';
    text.Cut(0);
    if (lead != '\0')
        text.Append(lead);
    if (flags & FMT_FILL)
        text.Append('0', width - text.Length() - int(digits.size()));
    text.Append(digits);
}

void FormatHex(WorkText& text, uint32_t bits, bool negative, uint32_t flags, int width)
{
    const bool lower = flags & FMT_PLUS;
    std::array<char, 16> raw{};
    const auto end = std::to_chars(raw.data(), raw.data() + raw.size(), bits, 16).ptr;
    std::string_view digits(raw.data(), std::size_t(end - raw.data()));
    const char fill = negative ? (lower ? 'f' : 'F') : '0';
    // A negative value keeps only one of its leading f digits.
    if (negative)
        while (digits.size() > 1 && digits.front() == 'f')
            digits.remove_prefix(1);
    for (char c : digits)
        text.Append(lower ? c : char(std::toupper(static_cast<unsigned char>(c))));
    if (CutToWidth(text, width, true))
        return;
    const bool bare = flags & FMT_BARE;
    int room = width - text.Length() - (bare ? 0 : 2);
    if (room > 0) {
        if (flags & FMT_FILL)
            text.Prepend(fill, room);
        else if (negative)
            text.Prepend(fill);
        room = 0;
    }
    if (bare)
        return;
    // As much of the prefix as fits: "0x", or only the "x" when one character is missing.
    text.Prepend((flags & FMT_ALT) ? 'X' : 'x');
    if (room == 0)
        text.Prepend('0');
}

// Octal and binary: the prefix takes one character; binary overflow carries no mark.
void FormatPrefixed(WorkText& text, uint32_t bits, int radix, uint32_t flags, int width)
{
    std::array<char, 40> raw{};
    const auto end = std::to_chars(raw.data(), raw.data() + raw.size(), bits, radix).ptr;
    text.Append(std::string_view(raw.data(), std::size_t(end - raw.data())));
    if (CutToWidth(text, width, radix == 8))
        return;
    const bool bare = flags & FMT_BARE;
    const int room = width - text.Length() - (bare ? 0 : 1);
    if ((flags & FMT_FILL) && room > 0)
        text.Prepend('0', room);
    if (bare)
        return;
    const bool alt = flags & FMT_PLUS;
    if (radix == 8)
        text.Prepend(alt ? 'o' : '0');
    else
        text.Prepend(alt ? 'b' : 'B');
}

WorkText FormatIntText(int32_t value, uint32_t flags)
{
    WorkText text;
    int64_t wide = value;
    int64_t width;
    if (int32_t(flags) < 0) {
        width = -int64_t(int32_t(flags));
        wide = wide < 0 ? -wide : wide;
        flags = 0;
    } else {
        width = flags & FMT_WIDTH_MASK;
    }
    const uint32_t radixBits = flags & FMT_RADIX_MASK;
    if ((radixBits & FMT_HEX) && (radixBits & FMT_OCT)) {
        text.Append("?RADIX?");
        return text;
    }
    int defaultWidth = 11;
    if (radixBits & FMT_HEX)
        defaultWidth = 10;
    else if (radixBits & FMT_OCT)
        defaultWidth = 12;
    else if (radixBits & FMT_BIN)
        defaultWidth = 33;
    if (width == 0)
        width = defaultWidth;
    const int w = int(std::min<int64_t>(width, kFormatIntMax));
    const uint32_t bits = uint32_t(value);
    if (radixBits & FMT_HEX)
        FormatHex(text, bits, value < 0, flags, w);
    else if (radixBits & FMT_OCT)
        FormatPrefixed(text, bits, 8, flags, w);
    else if (radixBits & FMT_BIN)
        FormatPrefixed(text, bits, 2, flags, w);
    else
        FormatDecimal(text, wide, flags, w);
    return text;
}

// Adds one unit at the last digit; returns true when the carry ran out of the digits,
// which then read 100...0.
bool RoundUp(std::span<char> digits)
{
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return false;
        }
        *it = '0';
    }
    if (!digits.empty())
        digits[0] = '1';
    return true;
}

// Exponent-text flags of a real: width 3, with or without "+".
constexpr uint32_t kExponentFlags = 3;

void FormatNonFinite(WorkText& text, double value, uint32_t flags)
{
    if (std::isnan(value)) {
        text.Append("nan");
        return;
    }
    if (value < 0 && !(flags & FMT_BARE))
        text.Append('-');
    else if (value > 0 && (flags & FMT_PLUS))
        text.Append('+');
    text.Append("inf");
}

WorkText FormatRealText(double value, uint32_t flags)
{
    if (int32_t(flags) < 0)
        flags = 0;
    const int width = int(flags & FMT_WIDTH_MASK);
    const int n = width == 0 ? 18 : std::min(width, kFormatRealMax);
    WorkText text;
    if (!std::isfinite(value)) {
        FormatNonFinite(text, value, flags);
        text.Cut(n);
        return text;
    }
    const RealDigits expansion = ExpandReal(value);
    std::array<char, kFormatRealMax> digits{};
    int exponent = expansion.exponent;
    const int kept = std::min(n, 17);
    std::copy_n(expansion.digits.begin(), kept, digits.begin());
    std::fill(digits.begin() + kept, digits.begin() + n, '0');
    // Round at the n-th digit, half away from zero, from digit n+1 of the 17 alone.
    if (n < 17 && expansion.digits[std::size_t(n)] >= '5' &&
        RoundUp(std::span(digits).first(std::size_t(n))))
        ++exponent;
    const std::string_view d(digits.data(), std::size_t(n));

    if (value < 0 && !(flags & FMT_BARE))
        text.Append('-');
    else if (value >= 0 && (flags & FMT_PLUS))
        text.Append('+');

    WorkText exponentText;
    if (exponent >= 1 && exponent <= 3) {
        for (int i = 0; i < exponent; ++i)
            text.Append(i < n ? d[std::size_t(i)] : '0');
        text.Append('.');
        if (exponent < n)
            text.Append(d.substr(std::size_t(exponent)));
    } else if (exponent >= -3 && exponent <= 0) {
        text.Append('.');
        text.Append('0', -exponent);
        text.Append(d);
    } else {
        text.Append('.');
        text.Append(d);
        const uint32_t plus = (flags & FMT_EXP_NOPLUS) ? 0 : FMT_PLUS;
        exponentText.Append('e');
        exponentText.Append(FormatIntText(exponent, kExponentFlags | plus).View());
    }
    text.Cut(n - exponentText.Length());
    // Trailing zeros go only after the point; a text cut before its point keeps its digits.
    if (!(flags & FMT_FILL) && text.View().find('.') != std::string_view::npos)
        while (text.Back() == '0')
            text.Cut(text.Length() - 1);
    text.Append(exponentText.View());
    if (text.Back() == '.')
        text.Append('0');
    text.Cut(n);
    return text;
}

// Bulk form of single unit steps: while rest > 0 the first smallest weight below maxValue
// gains 1 (rest < 0: the first largest above minValue loses 1). Raising the whole group of
// smallest weights level by level gives the same weights in far fewer steps.
void UnitSteps(std::span<int32_t> weights, int64_t rest, int32_t maxValue, int32_t minValue)
{
    const bool up = rest > 0;
    // Mirror downward steps so that one loop serves both directions.
    const auto key = [up](int32_t w) { return up ? int64_t(w) : -int64_t(w); };
    const int64_t bound = up ? int64_t(maxValue) : -int64_t(minValue);
    int64_t need = up ? rest : -rest;
    while (need > 0) {
        bool movable = false;
        int64_t low = 0;
        for (int32_t w : weights)
            if (key(w) < bound && (!movable || key(w) < low)) {
                low = key(w);
                movable = true;
            }
        if (!movable)
            break;
        // The group at the lowest level, and the next level it may rise to.
        int64_t group = 0;
        int64_t next = bound;
        for (int32_t w : weights) {
            if (key(w) == low)
                ++group;
            else if (key(w) > low)
                next = std::min(next, key(w));
        }
        const int64_t rounds = std::min(next - low, need / group);
        if (rounds > 0) {
            for (int32_t& w : weights)
                if (key(w) == low)
                    w = int32_t(up ? w + rounds : w - rounds);
            need -= rounds * group;
            continue;
        }
        for (int32_t& w : weights)
            if (need > 0 && key(w) == low) {
                w = up ? w + 1 : w - 1;
                --need;
            }
    }
}

int64_t Sum(std::span<const int32_t> weights)
{
    int64_t sum = 0;
    for (int32_t w : weights)
        sum += w;
    return sum;
}

}  // namespace

RealDigits ExpandReal(double value)
{
    RealDigits result;
    result.digits.fill('0');
    result.negative = std::signbit(value);
    if (value == 0 || !std::isfinite(value))
        return result;
    // "d.dddddddddddddddde+x": the exact value correctly rounded to 17 digits, ties to even.
    std::array<char, 32> text{};
    const char* end = std::to_chars(text.data(), text.data() + text.size(), std::fabs(value),
                                    std::chars_format::scientific, 16).ptr;
    result.digits[0] = text[0];
    std::copy_n(text.data() + 2, 16, result.digits.begin() + 1);
    const char* sign = text.data() + 19;
    int exponent = 0;
    std::from_chars(sign + 1, end, exponent);
    result.exponent = (*sign == '-' ? -exponent : exponent) + 1;
    return result;
}

char* FormatInt(std::span<char> dst, int32_t value, uint32_t flags)
{
    return WriteOut(dst, FormatIntText(value, flags).View());
}

std::string FormatInt(int32_t value, uint32_t flags)
{
    return std::string(FormatIntText(value, flags).View());
}

char* FormatReal(std::span<char> dst, double value, uint32_t flags)
{
    return WriteOut(dst, FormatRealText(value, flags).View());
}

std::string FormatReal(double value, uint32_t flags)
{
    return std::string(FormatRealText(value, flags).View());
}

char* CopyText(const char* src, std::span<char> dst, int32_t limit)
{
    if (dst.empty())
        return dst.data();
    std::size_t room = dst.size() - 1;
    if (limit > 0)
        room = std::min(room, std::size_t(limit));
    std::size_t n = 0;
    if (src != nullptr)
        for (; n < room && src[n] != '\0'; ++n)
            dst[n] = src[n];
    dst[n] = '\0';
    return dst.data() + n;
}

void SplitEven(std::span<int32_t> cells, int32_t total, int32_t count)
{
    const std::size_t used = count < 1 ? 1 : std::size_t(count);
    for (std::size_t i = 0; i < cells.size() && i < used; ++i)
        cells[i] = EvenPart(total, count, int32_t(i));
}

int64_t FitToTotal(std::span<int32_t> weights, int32_t target, int32_t maxValue, int32_t minValue)
{
    const int64_t sum = Sum(weights);
    if (sum == target || weights.empty())
        return sum;
    const auto count = int64_t(weights.size());
    int64_t up = count;
    int64_t down = count;
    // An even share when there is nothing to scale; either way the result is kept in bounds.
    const double ratio = sum != 0 ? double(target) / double(sum) : 0.0;
    const double share = double(target / count);
    for (int32_t& w : weights) {
        const double scaled = sum != 0 ? std::trunc(double(w) * ratio) : share;
        if (scaled < minValue) {
            w = minValue;
            --down;
        } else if (scaled > maxValue) {
            w = maxValue;
            --up;
        } else {
            w = int32_t(scaled);
        }
    }
    int64_t rest = target - Sum(weights);
    if (rest == 0)
        return target;
    const int64_t step = rest / std::max<int64_t>(rest >= 0 ? up : down, 1);
    for (int32_t& w : weights) {
        const int64_t moved = w + step;
        w = int32_t(moved < minValue ? minValue : moved > maxValue ? maxValue : moved);
    }
    rest = target - Sum(weights);
    UnitSteps(weights, rest, maxValue, minValue);
    return Sum(weights);
}

}  // namespace zel
