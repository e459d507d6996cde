#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/settings_store.h"
#include "platform/tick_hooks.h"
#include "shell/commands.h"
#include "shell/message_list.h"
#include "shell/status_help.h"
#include "shell/version_text.h"

namespace zel {
namespace {

TEST(MessageListTest, LinesAreSeparatedByOneBreakAndNullEmpties)
{
    MessageList list;
    list.Add("first", true);
    EXPECT_EQ(list.Text(), "first");
    list.Add("second", true);
    list.Add(" more", false);
    EXPECT_EQ(list.Text(), "first\nsecond more");
    list.Add(static_cast<const char*>(nullptr), true);
    EXPECT_TRUE(list.Empty());
    list.Add("Some DLL's missmatch\n", false);
    EXPECT_EQ(list.Text(), "Some DLL's missmatch\n");
}

TEST(StatusHelpTest, HelpStaysEightyTicksThenReady)
{
    StatusHelp help;
    EXPECT_EQ(help.Index(), kHelpReady);
    EXPECT_FALSE(help.Show(kHelpNone)); // nothing over "Ready"
    EXPECT_TRUE(help.Show(64));
    for (int tick = 0; tick < 79; ++tick) EXPECT_FALSE(help.Tick());
    EXPECT_EQ(help.Index(), 64);
    EXPECT_TRUE(help.Tick());
    EXPECT_EQ(help.Index(), kHelpReady);
    EXPECT_FALSE(help.Tick());
}

TEST(StatusHelpTest, SameHelpAgainRestartsTheCountdown)
{
    StatusHelp help;
    help.Show(70);
    for (int tick = 0; tick < 50; ++tick) help.Tick();
    EXPECT_FALSE(help.Show(70));
    EXPECT_EQ(help.Countdown(), 80);
}

TEST(StatusHelpTest, NoHelpShowsAnEmptyPaneForHalfASecond)
{
    StatusHelp help;
    help.Show(64);
    EXPECT_TRUE(help.Show(kHelpNone));
    EXPECT_EQ(help.Index(), kHelpNone);
    EXPECT_FALSE(help.Show(kHelpNone));
    for (int tick = 0; tick < 3; ++tick) EXPECT_FALSE(help.Tick());
    EXPECT_TRUE(help.Tick());
    EXPECT_EQ(help.Index(), kHelpReady);
}

TEST(TickHooksTest, FilledSlotsRunInOrderWithTheTime)
{
    TickHooks hooks;
    std::vector<std::string> calls;
    hooks.Run(1); // every slot empty or the empty routine
    hooks.Set(TICK_REPEAT, [&](uint32_t t) { calls.push_back("repeat " + std::to_string(t)); });
    hooks.Set(TICK_EXPORT, [&](uint32_t t) { calls.push_back("export " + std::to_string(t)); });
    hooks.Set(TICK_STATUS_HELP, [&](uint32_t) { calls.push_back("help"); });
    hooks.Run(250);
    EXPECT_EQ(calls, (std::vector<std::string>{"help", "export 250", "repeat 250"}));
    calls.clear();
    hooks.Clear(TICK_EXPORT);
    hooks.Clear(TICK_REPEAT);
    hooks.Run(375);
    EXPECT_EQ(calls, (std::vector<std::string>{"help"}));
}

TEST(StoredNumberTest, AcceptsWholeNumbersOnly)
{
    struct Case {
        const char* text;
        std::optional<uint32_t> value;
    } cases[] = {
        {"0", 0u}, {"8388608", 0x800000u}, {" 12 ", 12u}, {"+5", 5u}, {"-1", 0xFFFFFFFFu},
        {"-2147483648", 0x80000000u}, {"0x4F817F00", 0x4F817F00u}, {"4294967295", 0xFFFFFFFFu},
        {"4294967296", std::nullopt}, {"-2147483649", std::nullopt}, {"", std::nullopt},
        {"abc", std::nullopt}, {"12abc", std::nullopt}, {"0x", std::nullopt}, {"1e3", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseStoredNumber(c.text), c.value) << c.text;
}

TEST(CommandTableTest, EveryMenuCommandHasItsText)
{
    EXPECT_STREQ(MenuText(ID_FILE_NEW), "&New\tCtrl+N");
    EXPECT_STREQ(MenuText(ID_PREVIEW_BITMAP), "Pre&view bitmap");
    EXPECT_STREQ(MenuText(ID_NEXT_PALETTE), "Next\tCtrl+C");
    EXPECT_STREQ(MenuText(ID_CHANGE_PALETTE), "&Change_palette");
    EXPECT_STREQ(MenuText(ID_URGENT), "Urgent");
    EXPECT_EQ(MenuText(ID_EDIT_COPY), nullptr);
    int depth = 0;
    for (std::size_t i = 0; i < kMainMenuSize; ++i) {
        if (kMainMenu[i].kind == MenuKind::Popup) ++depth;
        if (kMainMenu[i].kind == MenuKind::End) --depth;
        EXPECT_GE(depth, 0);
    }
    EXPECT_EQ(depth, 0);
}

}  // namespace
}  // namespace zel

namespace zel {
namespace {

TEST(VersionTextTest, PartsAndPreReleaseMark)
{
    EXPECT_EQ(VersionText({1, 0, 0, 4}, false), "1.0.0 d:4");
    EXPECT_EQ(VersionText({2, 13, 470, 65535}, false), "2.13.470 d:65535");
    EXPECT_EQ(VersionText({1, 0, 0, 4}, true), "b 1.0.0 d:4");
}

}  // namespace
}  // namespace zel
