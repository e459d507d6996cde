#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "random_source.h"

namespace kresk {

// The built-in list of phrases the snake spells: entry 1 is its first body, entries 2 on
// are Russian palindromes by non-decreasing length. Entry 0 stays empty.
class IntFile {
public:
    static constexpr int16_t kLastIndex = 471;

    IntFile();

    // Highest index of the list.
    int16_t KolvoStrok() const { return kLastIndex; }

    // Entry NomerStroki upper-cased, one char32_t per shown character; index 0 or any
    // index outside the list gives the empty text.
    std::u32string IString(int16_t NomerStroki) const;

    // Entry NomerStroki as stored (mixed case, UTF-8).
    const std::string& Stroka(int16_t NomerStroki) const;

private:
    std::array<std::string, kLastIndex + 1> entries;
};

// The phrase that follows a catch: any entry at random when scattered, otherwise 1, 2 or 3
// entries on. The second kind may pass KolvoStrok; the snake then starts again from entry 1.
int NextPhraseIndex(int current, bool scattered, RandomSource& random);

}  // namespace kresk
