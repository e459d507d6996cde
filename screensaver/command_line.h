#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The program's version, as its Setup form names it.
constexpr const char* kVersionNumber = "1.3";

enum class LaunchAction {
    Start,         // start in `mode`
    Help,          // print the usage and end
    Version,       // print the version and end
    BadArguments,  // print `message` and the usage, end with status 2
};

struct Launch {
    LaunchAction action = LaunchAction::Start;
    StartMode mode = StartMode::Show;
    // An XScreenSaver hack draws into the window it is given instead of a screen of its own.
    std::optional<uint64_t> window;
    std::string message;
};

// The whole command line (without the program name): a first argument beginning with "/" is
// read by ParseCommandLine; otherwise the usual options (--help, --version) and XScreenSaver's
// (-root, -window-id ID, and the ones it passes to every hack) are taken, and any other option
// is refused. `screensaverWindow` is the XSCREENSAVER_WINDOW variable (nullptr when unset): with
// -root, or with no arguments at all, that is the window to draw into.
Launch ParseArguments(const std::vector<std::string>& args, const char* screensaverWindow);

// The text that --help prints.
std::string UsageText();

}  // namespace kresk
