#include "command_line.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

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

}  // namespace
