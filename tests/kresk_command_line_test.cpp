#include "command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using kresk::Launch;
using kresk::LaunchAction;
using kresk::ParseArguments;
using kresk::ParseCommandLine;
using kresk::StartMode;

struct ModeCase {
    std::string_view line;
    StartMode mode;
};

TEST(KreskCommandLineTest, FirstTwoCharactersChooseTheMode)
{
    const ModeCase cases[] = {
        {"/s", StartMode::Run},
        {"/S", StartMode::Run},
        {"/c:1234", StartMode::Configure},
        {"/C", StartMode::Configure},
        {"/c 99", StartMode::Configure},
        {"/p 5678", StartMode::Preview},
        {"/P", StartMode::Preview},
        {"/a", StartMode::Password},
        {"/A 42", StartMode::Password},
        {"/sx-anything", StartMode::Run},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseCommandLine(c.line), c.mode) << c.line;
    }
}

TEST(KreskCommandLineTest, AnythingElseShowsTheAnimation)
{
    const std::string_view lines[] = {"", "/", "s", "S/", " /s", "-s", "/x", "/1", "//s", "\xD0\xA1"};
    for (const auto line : lines) {
        EXPECT_EQ(ParseCommandLine(line), StartMode::Show) << line;
    }
}

struct ArgumentsCase {
    std::vector<std::string> args;
    const char* screensaverWindow;
    LaunchAction action;
    StartMode mode;
    uint64_t window;  // 0: none
};

TEST(KreskCommandLineTest, ArgumentsOfALinuxDesktop)
{
    const ArgumentsCase cases[] = {
        {{}, nullptr, LaunchAction::Start, StartMode::Show, 0},
        {{"/s"}, nullptr, LaunchAction::Start, StartMode::Run, 0},
        {{"/c:", "1234"}, nullptr, LaunchAction::Start, StartMode::Configure, 0},
        {{"/p", "5678"}, "0x42", LaunchAction::Start, StartMode::Preview, 0},
        {{"/A"}, nullptr, LaunchAction::Start, StartMode::Password, 0},
        {{"--help"}, nullptr, LaunchAction::Help, StartMode::Show, 0},
        {{"-h"}, nullptr, LaunchAction::Help, StartMode::Show, 0},
        {{"-root", "--help"}, nullptr, LaunchAction::Help, StartMode::Show, 0},
        {{"--version"}, nullptr, LaunchAction::Version, StartMode::Show, 0},
        {{"-V"}, nullptr, LaunchAction::BadArguments, StartMode::Show, 0},
        {{"--bogus"}, nullptr, LaunchAction::BadArguments, StartMode::Show, 0},
        {{"-s"}, nullptr, LaunchAction::BadArguments, StartMode::Show, 0},
        {{"--", "-s"}, nullptr, LaunchAction::Start, StartMode::Show, 0},
        {{"anything"}, nullptr, LaunchAction::Start, StartMode::Show, 0},
        // XScreenSaver: its window comes as an option or in the environment.
        {{"-root"}, nullptr, LaunchAction::Start, StartMode::Run, 0},
        {{"-root"}, "0x1a00007", LaunchAction::Start, StartMode::Run, 0x1a00007},
        {{}, "4194311", LaunchAction::Start, StartMode::Run, 4194311},
        {{"-window-id", "0x2C00003"}, nullptr, LaunchAction::Start, StartMode::Run, 0x2c00003},
        {{"-window-id=77"}, "0x42", LaunchAction::Start, StartMode::Run, 77},
        {{"-root", "-mono", "-install", "-visual", "default", "-fps"}, "0x42", LaunchAction::Start,
         StartMode::Run, 0x42},
        {{"-window"}, "0x42", LaunchAction::Start, StartMode::Show, 0},
        {{"-window-id"}, nullptr, LaunchAction::BadArguments, StartMode::Show, 0},
        {{"-window-id", "0"}, nullptr, LaunchAction::BadArguments, StartMode::Show, 0},
        {{"-window-id", "0xZZ"}, nullptr, LaunchAction::BadArguments, StartMode::Show, 0},
        {{"-window-id", "-root"}, nullptr, LaunchAction::BadArguments, StartMode::Show, 0},
        {{"-root"}, "none", LaunchAction::BadArguments, StartMode::Show, 0},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& a : c.args) {
            shown += "[" + a + "]";
        }
        shown += c.screensaverWindow ? std::string(" window ") + c.screensaverWindow : "";
        const Launch launch = ParseArguments(c.args, c.screensaverWindow);
        EXPECT_EQ(launch.action, c.action) << shown;
        EXPECT_EQ(launch.action == LaunchAction::BadArguments, !launch.message.empty()) << shown;
        if (c.action != LaunchAction::Start) {
            continue;
        }
        EXPECT_EQ(launch.mode, c.mode) << shown;
        EXPECT_EQ(launch.window.value_or(0), c.window) << shown;
    }
    EXPECT_EQ(ParseArguments({"-V"}, nullptr).message, "unknown option '-V'");
    EXPECT_NE(kresk::UsageText().find("--version"), std::string::npos);
}

}  // namespace
