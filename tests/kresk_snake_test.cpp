#include "snake.h"

#include <gtest/gtest.h>

#include <vector>

#include "kresk_fixed_random.h"

namespace {

using kresk::Letter;
using kresk::Snake;

// A 1024 x 768 pixel screen at 96 dots per inch, in points.
constexpr double kWidth = 768;
constexpr double kHeight = 576;

class KreskSnakeTest : public ::testing::Test {
protected:
    KreskSnakeTest() : snake(phrases, random) { snake.SetArea(kWidth, kHeight); }

    // Starts with the apple in the middle: (384, 288).
    void StartMiddle(bool scattered = false, int64_t now = 1000)
    {
        random.Add(0.5);
        random.Add(0.5);
        snake.Start(scattered, now);
    }

    void AddQuietDrift()
    {
        for (int i = 0; i < 6; ++i) {
            random.Add(0.0);
        }
    }

    const kresk::IntFile phrases;
    FixedRandom random{};
    Snake snake;
};

TEST_F(KreskSnakeTest, StartsWithTheFirstEntryOffTheWindow)
{
    StartMiddle();
    EXPECT_EQ(snake.AppleX, 384);
    EXPECT_EQ(snake.AppleY, 288);
    EXPECT_EQ(snake.HeadX, 240);
    EXPECT_EQ(snake.HeadY, 120);
    EXPECT_EQ(snake.DeltaX, -12);
    EXPECT_EQ(snake.DeltaY, -12);
    EXPECT_EQ(snake.PhraseIndex, 1);
    EXPECT_EQ(snake.LastBiteTime, 1000);
    ASSERT_EQ(snake.BodyLength(), 7);
    for (const Letter& l : snake.Letters()) {
        EXPECT_EQ(l.ch, U'O');
        EXPECT_EQ(l.x, -20);
        EXPECT_EQ(l.y, -20);
        EXPECT_FALSE(l.visible);
    }
}

TEST_F(KreskSnakeTest, BodyUnrollsAlongTheHeadsPath)
{
    StartMiddle();
    AddQuietDrift();
    snake.Step(1001);
    AddQuietDrift();
    snake.Step(1001);
    const auto& l = snake.Letters();
    EXPECT_EQ(l[0].x, 216);
    EXPECT_EQ(l[0].y, 96);
    EXPECT_EQ(l[1].x, 228);
    EXPECT_EQ(l[1].y, 108);
    EXPECT_EQ(l[2].x, -20);
    EXPECT_EQ(l[6].y, -20);
    for (const Letter& letter : l) {
        EXPECT_TRUE(letter.visible);
    }
}

TEST_F(KreskSnakeTest, DvigTelaMovesOnlyTheGivenLetters)
{
    StartMiddle();
    snake.DvigTela(24, 36, 3);
    snake.DvigTela(48, 60, 3);
    const auto& l = snake.Letters();
    EXPECT_EQ(l[0].x, 48);
    EXPECT_EQ(l[1].x, 24);
    EXPECT_EQ(l[1].y, 36);
    EXPECT_EQ(l[2].x, -20);
    EXPECT_TRUE(l[2].visible);
    EXPECT_FALSE(l[3].visible);
}

struct CatchCase {
    int headX;
    int headY;
    bool caught;
};

TEST_F(KreskSnakeTest, CatchBoxIsTheApplesTopLeftStepInclusive)
{
    const CatchCase cases[] = {
        {384, 288, true},  {396, 288, true},  {384, 300, true},  {396, 300, true},
        {390, 294, true},  {408, 288, false}, {372, 288, false}, {384, 312, false},
        {384, 276, false}, {408, 312, false}, {372, 276, false},
    };
    for (const auto& c : cases) {
        StartMiddle();
        snake.DvigTela(c.headX, c.headY, snake.BodyLength());
        random.Add(0.0);  // next phrase
        random.Add(0.1);  // new apple
        random.Add(0.1);
        EXPECT_EQ(snake.Ukuskreska(2000), c.caught) << c.headX << "," << c.headY;
        if (c.caught) {
            EXPECT_EQ(snake.PhraseIndex, 2);
            EXPECT_EQ(snake.LastBiteTime, 2000);
        } else {
            EXPECT_EQ(snake.PhraseIndex, 1);
            EXPECT_EQ(snake.LastBiteTime, 1000);
            random = FixedRandom{};
        }
    }
}

TEST_F(KreskSnakeTest, CatchGivesTheNextPhraseAndMovesTheApple)
{
    StartMiddle();
    snake.DvigTela(396, 300, snake.BodyLength());
    random.Add(0.5);  // two entries on
    random.Add(0.0);  // apple to (153.6 / 12 -> 12) * 12, (115.2 / 12 -> 9) * 12
    random.Add(0.0);
    ASSERT_TRUE(snake.Ukuskreska(1500));
    EXPECT_EQ(snake.PhraseIndex, 3);
    EXPECT_EQ(snake.BodyLength(), static_cast<int>(phrases.IString(3).size()));
    EXPECT_EQ(snake.AppleX, 144);
    EXPECT_EQ(snake.AppleY, 108);
    EXPECT_EQ(snake.LastBiteTime, 1500);
}

TEST_F(KreskSnakeTest, NewTeloGrowsATailThatWaitsOffTheWindow)
{
    StartMiddle();
    snake.DvigTela(120, 120, 7);
    snake.DvigTela(132, 120, 7);
    snake.NewTelo(471);
    const auto& l = snake.Letters();
    const std::u32string text = phrases.IString(471);
    ASSERT_EQ(snake.BodyLength(), 56);
    EXPECT_EQ(l[0].x, 132);
    EXPECT_EQ(l[1].x, 120);
    EXPECT_TRUE(l[1].visible);
    for (size_t i = 7; i < l.size(); ++i) {
        EXPECT_EQ(l[i].x, -20) << i;
        EXPECT_FALSE(l[i].visible) << i;
    }
    for (size_t i = 0; i < l.size(); ++i) {
        EXPECT_EQ(l[i].ch, text[i]) << i;
    }
    EXPECT_EQ(l[2].ch, U' ');
}

TEST_F(KreskSnakeTest, NewTeloCutsTheTailAtOnce)
{
    StartMiddle();
    snake.NewTelo(471);
    snake.DvigTela(60, 72, 56);
    snake.NewTelo(2);
    ASSERT_EQ(snake.BodyLength(), 7);
    EXPECT_EQ(snake.Letters()[0].x, 60);
    EXPECT_EQ(snake.Letters()[0].y, 72);
    EXPECT_EQ(snake.Letters()[0].ch, U'Д');
    EXPECT_EQ(snake.Letters()[3].ch, U' ');
}

struct RestartCase {
    double random;
    int phrase;
    int length;
    bool restarted;
};

TEST_F(KreskSnakeTest, CatchPastTheLastEntryRegrowsFromTheFirst)
{
    const RestartCase cases[] = {
        {0.0, 471, 56, false},
        {0.5, 1, 7, true},
        {0.9, 1, 7, true},
    };
    for (const auto& c : cases) {
        random = FixedRandom{};
        StartMiddle();
        snake.PhraseIndex = 470;
        snake.NewTelo(470);
        snake.DvigTela(384, 288, snake.BodyLength());
        random.Add(c.random);
        random.Add(0.0);
        random.Add(0.0);
        ASSERT_TRUE(snake.Ukuskreska(1200));
        EXPECT_EQ(snake.PhraseIndex, c.phrase) << c.random;
        ASSERT_EQ(snake.BodyLength(), c.length) << c.random;
        if (c.restarted) {
            for (const Letter& l : snake.Letters()) {
                EXPECT_EQ(l.ch, U'O');
                EXPECT_EQ(l.x, -20);
                EXPECT_FALSE(l.visible);
            }
        } else {
            EXPECT_EQ(snake.Letters()[0].x, 384);
        }
    }
}

TEST_F(KreskSnakeTest, NewKreskRemovesTheSnake)
{
    StartMiddle();
    snake.PhraseIndex = 40;
    EXPECT_EQ(snake.NewKresk(), 1);
    EXPECT_EQ(snake.BodyLength(), 0);
    EXPECT_EQ(snake.PhraseIndex, 1);
}

struct SeekCase {
    int headX;
    int headY;
    int deltaX;
    int deltaY;
};

TEST_F(KreskSnakeTest, PoiskSteersTowardTheApple)
{
    StartMiddle();
    const SeekCase cases[] = {
        {300, 200, 12, 12},   {500, 400, -12, -12}, {384, 200, 0, 12},
        {300, 288, 12, 0},    {384, 288, 0, 0},     {500, 288, -12, 0},
    };
    for (const auto& c : cases) {
        snake.HeadX = c.headX;
        snake.HeadY = c.headY;
        snake.DeltaX = 0;
        snake.DeltaY = 0;
        snake.Poisk();
        EXPECT_EQ(snake.DeltaX, c.deltaX) << c.headX << "," << c.headY;
        EXPECT_EQ(snake.DeltaY, c.deltaY) << c.headX << "," << c.headY;
    }
    snake.HeadX = 384;
    snake.HeadY = 288;
    snake.DeltaX = -12;
    snake.DeltaY = 12;
    snake.Poisk();
    EXPECT_EQ(snake.DeltaX, -12);
    EXPECT_EQ(snake.DeltaY, 12);
}

struct DriftCase {
    const char* name;
    int headX, headY, deltaX, deltaY;
    std::vector<double> chances;
    int expectX, expectY;
};

TEST_F(KreskSnakeTest, DreifBouncesAndSometimesTurns)
{
    const std::vector<double> quiet(6, 0.0);
    const DriftCase cases[] = {
        {"right edge", 744, 288, 12, 12, quiet, -12, 12},
        {"just inside right", 732, 288, 12, 12, quiet, 12, 12},
        {"left edge", 12, 288, -12, 12, quiet, 12, 12},
        {"just inside left", 24, 288, -12, 12, quiet, -12, 12},
        {"bottom edge", 384, 552, 12, 12, quiet, 12, -12},
        {"top edge", 384, 12, 12, -12, quiet, 12, 12},
        {"corner", 744, 552, 12, 12, quiet, -12, -12},
        {"stop sideways", 384, 288, 12, 12, {0.995, 0, 0, 0, 0, 0}, 0, 12},
        {"stop then go right", 384, 288, -12, 12, {0.995, 0.995, 0, 0, 0, 0}, 12, 12},
        {"start left", 384, 288, 0, 12, {0, 0, 0.995, 0, 0, 0}, -12, 12},
        {"start down", 384, 288, 12, 0, {0, 0, 0, 0, 0.995, 0}, 12, 12},
        {"stop down", 384, 288, 12, 12, {0, 0, 0, 0.995, 0, 0}, 12, 0},
        {"99 is not enough", 384, 288, 12, 12, {0.99, 0, 0, 0.99, 0, 0}, 12, 12},
        {"no turn near the left", 60, 288, 12, 12, {0.995, 0, 0, 0, 0, 0}, 12, 12},
        {"no turn near the right", 708, 288, 12, 12, {0.995, 0, 0, 0, 0, 0}, 12, 12},
        {"no turn near the top", 384, 60, 12, 12, {0, 0, 0, 0.995, 0, 0}, 12, 12},
        {"turn just inside", 72, 72, 12, 12, {0.995, 0, 0, 0.995, 0, 0}, 0, -12},
        {"never still", 384, 288, 0, 12, {0, 0, 0, 0.995, 0, 0}, 0, -12},
        {"still at start", 384, 288, 0, 0, quiet, 0, -12},
    };
    StartMiddle();
    for (const auto& c : cases) {
        random = FixedRandom(c.chances);
        snake.HeadX = c.headX;
        snake.HeadY = c.headY;
        snake.DeltaX = c.deltaX;
        snake.DeltaY = c.deltaY;
        snake.Dreif();
        EXPECT_EQ(snake.DeltaX, c.expectX) << c.name;
        EXPECT_EQ(snake.DeltaY, c.expectY) << c.name;
        EXPECT_EQ(random.Taken(), 6u) << c.name;
    }
}

TEST_F(KreskSnakeTest, SeeksOnlyAfterTwentySecondsAcrossMidnight)
{
    // The last catch at 23:59:55 of the first day; the clock goes on past 86400.
    StartMiddle(false, 86395);
    AddQuietDrift();
    snake.Step(86415);
    EXPECT_EQ(random.Taken(), 2u + 6u) << "20 seconds: still drifting";
    snake.HeadX = 120;
    snake.HeadY = 120;
    snake.DeltaX = -12;
    snake.DeltaY = -12;
    snake.Step(86416);
    EXPECT_EQ(random.Taken(), 8u) << "21 seconds: seeking draws nothing";
    EXPECT_EQ(snake.DeltaX, 12);
    EXPECT_EQ(snake.DeltaY, 12);
    EXPECT_EQ(snake.HeadX, 132);
    EXPECT_EQ(snake.HeadY, 132);
}

TEST_F(KreskSnakeTest, NewTelefonDrawsAgainOverTheBody)
{
    StartMiddle();
    snake.DvigTela(384, 288, 7);
    random.Add(0.5);
    random.Add(0.5);
    random.Add(0.0);
    random.Add(1.0 / 3);
    snake.NewTelefon();
    EXPECT_EQ(snake.AppleX, 144);
    // (576 * 0.6 / 3 + 115.2) / 12 = 19.2
    EXPECT_EQ(snake.AppleY, 228);
    EXPECT_EQ(random.Left(), 0u);
}

TEST_F(KreskSnakeTest, NewTelefonGivesUpInAWindowWithNoFreePlace)
{
    snake.SetArea(0, 0);
    StartMiddle();
    snake.DvigTela(0, 0, 7);
    random = FixedRandom(std::vector<double>(5000, 0.0));
    snake.NewTelefon();
    EXPECT_EQ(snake.AppleX, 0);
    EXPECT_LT(random.Taken(), 5000u);
}

TEST_F(KreskSnakeTest, LettersStayOnTheGridAndInsideTheWindow)
{
    kresk::SeededRandom seeded(12345);
    Snake free(phrases, seeded);
    free.SetArea(kWidth, kHeight);
    free.Start(true, 0);
    int catches = 0;
    for (int tick = 1; tick <= 20000; ++tick) {
        const int before = free.PhraseIndex;
        free.Step(tick / 5);
        catches += free.PhraseIndex != before ? 1 : 0;
        for (const Letter& l : free.Letters()) {
            if (l.x == -20 && l.y == -20) {
                continue;
            }
            ASSERT_EQ(l.x % 12, 0) << tick;
            ASSERT_EQ(l.y % 12, 0) << tick;
            ASSERT_GE(l.x, 0) << tick;
            ASSERT_LE(l.x, kWidth) << tick;
            ASSERT_GE(l.y, 0) << tick;
            ASSERT_LE(l.y, kHeight) << tick;
        }
    }
    EXPECT_GT(catches, 10);
}

}  // namespace
