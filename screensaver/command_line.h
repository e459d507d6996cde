#pragma once

#include <string_view>

namespace kresk {

enum class StartMode {
    Run,        // "/S": the animation with the cursor hidden
    Configure,  // "/C": the Setup form
    Preview,    // "/P": nothing, the program ends at once
    Password,   // "/A": says there is no password, then ends
    Show,       // anything else: the animation with the cursor visible
};

// The mode of the first two characters of the command line, in any case; what follows them
// is ignored.
StartMode ParseCommandLine(std::string_view commandLine);

}  // namespace kresk
