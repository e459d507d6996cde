#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kresk {

// Decodes UTF-8; a malformed sequence becomes U+FFFD so that no input can stop the decoder.
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);

// Upper case of one Latin or Cyrillic letter (Ё included); any other character unchanged.
char32_t UpperLetter(char32_t c);
std::u32string UpperText(std::u32string_view text);

// Windows Cyrillic (code page 1251) for ASCII and the Russian alphabet; nothing when a
// character has no place in that code page.
std::optional<std::string> ToCp1251(std::u32string_view text);

}  // namespace kresk
