#pragma once
// The program's version as the about box shows it.

#include <array>
#include <cstdint>
#include <string>

namespace zel {

// "major.minor.build d:fourth", preceded by "b " for a pre-release.
std::string VersionText(const std::array<uint32_t, 4>& fileVersion, bool preRelease);

}  // namespace zel
