#include "mouse_watch.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kresk::MouseWatch;

// Plays a script against a fresh watch: 'm' a mouse movement, 't' a watch tick (only while
// the watch timer runs, as the timer does). Returns the tick number that ends the program,
// or 0 when none does.
int Play(const std::string& script)
{
    MouseWatch watch;
    int ticks = 0;
    for (char step : script) {
        if (step == 'm') {
            watch.OnMouseMove();
        } else if (watch.Enabled()) {
            ++ticks;
            if (watch.OnTick()) {
                return ticks;
            }
        }
    }
    return 0;
}

struct WatchCase {
    const char* name;
    const char* script;
    int endsAt;
};

TEST(KreskMouseWatchTest, SingleMovesAreForgivenContinuedMovementEnds)
{
    const WatchCase cases[] = {
        {"quiet start-up", "ttt", 0},
        {"move as the window appears", "mttt", 0},
        {"single move after start-up", "tttmttt", 0},
        {"two single moves far apart", "tttmtttmttt", 0},
        {"moves before the first tick count once", "mmmttt", 0},
        {"movement into the second tick", "tttmtmt", 5},
        {"movement into the third tick", "tttmttmt", 6},
        {"movement during start-up", "tmt", 2},
        {"continuous movement", "mtmtmtmt", 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Play(c.script), c.endsAt) << c.name;
    }
}

TEST(KreskMouseWatchTest, WatchTimerStopsAfterThreeTicksAndRestartsOnMovement)
{
    MouseWatch watch;
    EXPECT_TRUE(watch.Enabled());
    EXPECT_FALSE(watch.OnTick());
    EXPECT_FALSE(watch.OnTick());
    EXPECT_TRUE(watch.Enabled());
    EXPECT_FALSE(watch.OnTick());
    EXPECT_FALSE(watch.Enabled());
    EXPECT_EQ(watch.WatchTicks, 0);
    watch.OnMouseMove();
    EXPECT_TRUE(watch.Enabled());
    EXPECT_TRUE(watch.MouseMoved);
    EXPECT_FALSE(watch.OnTick());
    EXPECT_FALSE(watch.MouseMoved);
    EXPECT_EQ(watch.WatchTicks, 1);
}

}  // namespace
