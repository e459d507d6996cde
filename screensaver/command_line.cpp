#include "command_line.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <iterator>
#include <utility>

namespace kresk {

namespace {

constexpr std::array<std::pair<std::string_view, StartMode>, 4> kModes = {{
    {"/S", StartMode::Run},
    {"/C", StartMode::Configure},
    {"/P", StartMode::Preview},
    {"/A", StartMode::Password},
}};

char Upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Options XScreenSaver may give any hack, which mean nothing here.
constexpr std::string_view kIgnoredHackFlags[] = {"-mono", "-install", "-fps", "-no-fps", "-pair"};
constexpr std::string_view kIgnoredHackOptionsWithValue[] = {"-visual"};

bool Contains(const std::string_view* first, const std::string_view* last, std::string_view item)
{
    return std::find(first, last, item) != last;
}

// An X window id: decimal, or hexadecimal after "0x"; never 0.
std::optional<uint64_t> ParseWindowId(std::string_view text)
{
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, base);
    if (text.empty() || error != std::errc() || stop != end || value == 0) {
        return std::nullopt;
    }
    return value;
}

Launch Refuse(std::string message)
{
    Launch launch;
    launch.action = LaunchAction::BadArguments;
    launch.message = std::move(message);
    return launch;
}

}  // namespace

StartMode ParseCommandLine(std::string_view commandLine)
{
    if (commandLine.size() < 2) {
        return StartMode::Show;
    }
    const std::array<char, 2> head = {Upper(commandLine[0]), Upper(commandLine[1])};
    for (const auto& [text, mode] : kModes) {
        if (text[0] == head[0] && text[1] == head[1]) {
            return mode;
        }
    }
    return StartMode::Show;
}

Launch ParseArguments(const std::vector<std::string>& args, const char* screensaverWindow)
{
    Launch launch;
    if (!args.empty() && !args[0].empty() && args[0][0] == '/') {
        std::string line;
        for (const std::string& arg : args) {
            line += (line.empty() ? "" : " ") + arg;
        }
        launch.mode = ParseCommandLine(line);
        return launch;
    }
    bool root = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--") {
            break;
        }
        if (arg.size() < 2 || arg[0] != '-') {
            continue;  // like any other command line: the animation
        }
        if (arg == "--help" || arg == "-h") {
            launch.action = LaunchAction::Help;
            return launch;
        }
        if (arg == "--version") {
            launch.action = LaunchAction::Version;
            return launch;
        }
        if (arg == "-root") {
            root = true;
        } else if (arg == "-window") {
            root = false;
        } else if (arg == "-window-id" || arg.rfind("-window-id=", 0) == 0) {
            std::string_view value;
            if (arg.size() > 10) {
                value = arg.substr(11);
            } else if (i + 1 < args.size()) {
                value = args[++i];
            } else {
                return Refuse("-window-id needs a window id");
            }
            launch.window = ParseWindowId(value);
            if (!launch.window) {
                return Refuse("bad window id '" + std::string(value) + "'");
            }
        } else if (Contains(std::begin(kIgnoredHackOptionsWithValue),
                            std::end(kIgnoredHackOptionsWithValue), arg)) {
            ++i;
        } else if (!Contains(std::begin(kIgnoredHackFlags), std::end(kIgnoredHackFlags), arg)) {
            return Refuse("unknown option '" + std::string(arg) + "'");
        }
    }
    // XScreenSaver names its window in the environment; on the whole screen the saver hides
    // the cursor, as with "/S".
    if (!launch.window && (root || args.empty()) && screensaverWindow != nullptr) {
        launch.window = ParseWindowId(screensaverWindow);
        if (!launch.window && root) {
            return Refuse(std::string("bad window id in XSCREENSAVER_WINDOW: '") +
                          screensaverWindow + "'");
        }
    }
    if (root || launch.window) {
        launch.mode = StartMode::Run;
    }
    return launch;
}

std::string UsageText()
{
    return "usage: kresk [/s | /c | /p | /a]\n"
           "       kresk [-root] [-window-id ID]\n"
           "       kresk --help | --version\n"
           "\n"
           "A screen saver: a snake of letters spelling Russian palindromes chases an apple.\n"
           "  /s              run full screen with the mouse cursor hidden\n"
           "  /c              open the Setup form (colours, speed, order of phrases)\n"
           "  /p              preview: ends at once\n"
           "  /a              password change: there is no password\n"
           "  -root           run as an XScreenSaver hack: in the window XSCREENSAVER_WINDOW\n"
           "                  names, or else full screen\n"
           "  -window-id ID   draw into the X window ID (decimal or 0x hexadecimal)\n"
           "  --help          show this text\n"
           "  --version       show the version\n"
           "Without arguments kresk runs full screen with the cursor shown. A key press or a\n"
           "mouse movement ends it, except inside a window it was given.\n"
           "The settings live in $XDG_CONFIG_HOME/kresk/kresk.ini (~/.config/kresk/kresk.ini).\n";
}

}  // namespace kresk
