#include "phrase_list.h"

#include <string_view>

#include "phrase_data.h"
#include "text.h"

namespace kresk {

IntFile::IntFile()
{
    std::string_view rest(kPhraseFileText);
    for (int index = 1; index <= kLastIndex && !rest.empty(); ++index) {
        const size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        entries[static_cast<size_t>(index)] = std::string(line);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
}

const std::string& IntFile::Stroka(int16_t NomerStroki) const
{
    if (NomerStroki < 0 || NomerStroki > kLastIndex) {
        return entries[0];
    }
    return entries[static_cast<size_t>(NomerStroki)];
}

std::u32string IntFile::IString(int16_t NomerStroki) const
{
    return UpperText(DecodeUtf8(Stroka(NomerStroki)));
}

int NextPhraseIndex(int current, bool scattered, RandomSource& random)
{
    if (scattered) {
        return static_cast<int>(random.Next() * IntFile::kLastIndex) + 1;
    }
    return current + static_cast<int>(random.Next() * 3) + 1;
}

}  // namespace kresk
