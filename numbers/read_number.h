#pragma once
// Reading the numbers a user types: plain decimal text, never the platform's locale.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zel {

// Reads the longest beginning of text of the form digits, optional "." and digits, optional
// exponent ("e" or "E", optional sign, digits), with at least one digit before the exponent.
// Returns the number of characters read, 0 when there is no such beginning (value untouched).
// A value too large for a double becomes infinity, one too small becomes 0.
std::size_t ReadDecimal(std::string_view text, double& value);

// Reads the longest beginning of decimal digits; a value beyond 2147483647 becomes 2147483647.
// Returns the number of characters read, 0 when text does not start with a digit.
std::size_t ReadDecimalInt(std::string_view text, int32_t& value);

}  // namespace zel
