#include "numbers/read_number.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace zel {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether a decimal text that does not fit a double is beyond its range (else below it): the
// decimal position of its first non-zero digit plus its exponent.
bool AboveRange(std::string_view number)
{
    std::size_t pos = 0;
    long position = 0;
    bool seenPoint = false, found = false;
    for (; pos < number.size() && (IsDigit(number[pos]) || number[pos] == '.'); ++pos) {
        if (number[pos] == '.')
            seenPoint = true;
        else if (!found && number[pos] != '0')
            found = true;
        if (found && !seenPoint && number[pos] != '.')
            ++position;                      // digits before the point, from the first non-zero
        else if (!found && seenPoint && number[pos] == '0')
            --position;                      // zeros after the point before the first non-zero
    }
    long exponent = 0;
    if (pos < number.size()) {
        ++pos;   // the "e"
        bool negative = false;
        if (number[pos] == '+' || number[pos] == '-')
            negative = number[pos++] == '-';
        for (; pos < number.size(); ++pos)
            exponent = std::min(exponent * 10 + (number[pos] - '0'), 1000000L);
        if (negative)
            exponent = -exponent;
    }
    return position + exponent > 0;
}

}  // namespace

std::size_t ReadDecimal(std::string_view text, double& value)
{
    std::size_t end = 0, digits = 0;
    for (; end < text.size() && IsDigit(text[end]); ++end)
        ++digits;
    if (end < text.size() && text[end] == '.')
        for (++end; end < text.size() && IsDigit(text[end]); ++end)
            ++digits;
    if (digits == 0)
        return 0;
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        std::size_t e = end + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-'))
            ++e;
        if (e < text.size() && IsDigit(text[e])) {
            while (e < text.size() && IsDigit(text[e]))
                ++e;
            end = e;
        }
    }
    const std::string_view number = text.substr(0, end);
    double parsed = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), parsed,
                                        std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range)
        parsed = AboveRange(number) ? std::numeric_limits<double>::infinity() : 0.0;
    else if (result.ec != std::errc())
        return 0;
    value = parsed;
    return end;
}

std::size_t ReadDecimalInt(std::string_view text, int32_t& value)
{
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    std::size_t end = 0;
    int64_t accumulated = 0;
    for (; end < text.size() && IsDigit(text[end]); ++end)
        accumulated = std::min(accumulated * 10 + (text[end] - '0'), kMax + 1);
    if (end > 0)
        value = int32_t(std::min(accumulated, kMax));
    return end;
}

}  // namespace zel
