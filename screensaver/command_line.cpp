#include "command_line.h"

#include <array>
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

}  // namespace kresk
