#include "shell/version_text.h"

#include "numbers/format.h"

namespace zel {

std::string VersionText(const std::array<uint32_t, 4>& fileVersion, bool preRelease)
{
    // Each part is a 16-bit number of the version block.
    auto part = [&](int k) { return FormatInt(int32_t(fileVersion[size_t(k)] & 0xFFFF), 0); };
    std::string text = preRelease ? "b " : "";
    text += part(0) + "." + part(1) + "." + part(2) + " d:" + part(3);
    return text;
}

}  // namespace zel
