#include "model/deep_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "model/picture.h"

namespace zel {
namespace {

TEST(DeepWindowTest, ReadDecimalTakesNumbersOfAnyLengthAndRefusesTheRest)
{
    const std::string longCentre = "-0." + std::string(3000, '7') + "1";
    struct Case {
        std::string text;
        bool ok;
        std::string stored;
    };
    const Case cases[] = {
        {"-0.75", true, "-0.75"},
        {" +.5E3 ", true, ".5E3"},
        {"1e-500", true, "1e-500"},
        {"7.", true, "7."},
        {longCentre, true, longCentre},
        {"", false, ""},
        {".", false, ""},
        {"1e", false, ""},
        {"1e+", false, ""},
        {"inf", false, ""},
        {"nan", false, ""},
        {"0x1p3", false, ""},
        {"1.5.2", false, ""},
        {"1 2", false, ""},
        {"--1", false, ""},
        {"1e99999999999999999999", false, ""},
    };
    for (const Case& c : cases) {
        std::string out = "unchanged";
        EXPECT_EQ(ReadDecimal(c.text, out), c.ok) << c.text.substr(0, 40);
        if (c.ok)
            EXPECT_EQ(out, c.stored);
        else
            EXPECT_EQ(out, "unchanged");
    }
}

TEST(DeepWindowTest, WideNumbersReachFarPastDoubles)
{
    WideNumber w;
    ASSERT_TRUE(ReadWide("1e-500", w));
    EXPECT_EQ(w.ToDouble(), 0.0);
    // 10^-500 = 2^-1660.96...: mantissa in [0.5, 1) and exponent -1660.
    EXPECT_EQ(w.exponent, -1660);
    EXPECT_GE(w.mantissa, 0.5);
    EXPECT_LT(w.mantissa, 1.0);
    EXPECT_EQ(WideText(w, 5), "1e-500");

    ASSERT_TRUE(ReadWide("3.25", w));
    EXPECT_EQ(w.ToDouble(), 3.25);
    EXPECT_EQ(WideNumber::FromDouble(3.25), w);
    EXPECT_EQ(WideText(WideNumber::FromDouble(-0.125), 17), "-1.25e-1");
    EXPECT_FALSE(ReadWide("0", w));
    EXPECT_FALSE(ReadWide("1e-99999999999999", w));
    EXPECT_EQ(WideNumber::Make(3.0, 10), WideNumber::FromDouble(3072.0));
    EXPECT_TRUE(std::isinf(WideNumber::Make(1.0, int64_t(1) << 40).ToDouble()));
}

DeepWindow Window(std::string re, std::string im, WideNumber width, WideNumber height)
{
    return DeepWindow{std::move(re), std::move(im), width, height};
}

TEST(DeepWindowTest, BoundsRoundTheExactWindowOnce)
{
    const WideNumber w35 = WideNumber::FromDouble(3.5), h25 = WideNumber::FromDouble(2.5);
    EXPECT_EQ(RoundedBounds(Window("-0.75", "0", w35, h25)), (PlaneBounds{-2.5, 1.0, -1.25, 1.25}));

    // 0.1 is not a double: each bound is the rounding of the exact sum, not of 0.1 rounded first.
    const PlaneBounds b = RoundedBounds(Window("0.1", "0", WideNumber::FromDouble(0x1p-60), h25));
    EXPECT_EQ(b.xmin, 0.1);
    EXPECT_EQ(b.xmax, 0.1);

    // A deep width collapses the rounded window onto the centre's nearest double.
    WideNumber deep;
    ASSERT_TRUE(ReadWide("1e-300", deep));
    EXPECT_EQ(RoundedBounds(Window("-0.7436438870371587522", "0", deep, deep)).xmin,
              -0.7436438870371587522);
}

TEST(DeepWindowTest, ADeepWindowCountsOnlyWhileTheDoublesAgree)
{
    Picture picture;
    EXPECT_FALSE(DeepWindowMatches(picture));
    picture.deep = Window("-0.75", "0.125", WideNumber::FromDouble(1.0), WideNumber::FromDouble(0.5));
    const PlaneBounds b = RoundedBounds(picture.deep);
    picture.xmin = b.xmin;
    picture.xmax = b.xmax;
    picture.ymin = b.ymin;
    picture.ymax = b.ymax;
    EXPECT_TRUE(DeepWindowMatches(picture));

    Picture copy;
    copy.TakeWindow(picture);
    EXPECT_EQ(copy.deep, picture.deep);
    EXPECT_TRUE(DeepWindowMatches(copy));

    picture.xmax += 1.0;  // moved alone: the deep window is stale
    EXPECT_FALSE(DeepWindowMatches(picture));
    picture.Reset();
    EXPECT_FALSE(picture.deep.IsSet());
}

}  // namespace
}  // namespace zel
