#include "engine/base_surface.h"

#include <gtest/gtest.h>

#include <vector>

#include "model/picture.h"

namespace zel {
namespace {

// A 100 x 100 frame computed with the 3-pixel margin, so context row r is frame row r - 3
// and column c is frame column c; limit 100 at scale 1, offset 2.
class BaseSurfaceTest : public ::testing::Test {
protected:
    BaseSurfaceTest()
    {
        picture.flags = FL_FILTBS | FL_DO_OFFS;
        picture.options[OO_ITERAT] = 100;
        picture.options[OO_EXPAND] = 1;
        picture.options[OO_OFFSET] = 2;
        picture.intParams[IP_BASE_X] = 50;
        picture.intParams[IP_BASE_Y] = 50;
        picture.xmin = -1.0;
        picture.xmax = 1.0;
        picture.ymin = -1.0;
        picture.ymax = 1.0;
        context.frameLeft = 0;
        context.frameRight = 100;
        context.frameTop = 0;
        context.frameBottom = 100;
        context.areaLeft = -3;
        context.areaRight = 103;
        context.areaTop = -3;
        context.areaBottom = 103;
        context.maxIterations = &limit;
        context.scale = 1;
        context.offset = 2;
        context.row = &row;
    }

    // Value of frame pixel (x, y) after the Base step, when it was v.
    int32_t After(int32_t x, int32_t y, int32_t v)
    {
        const BaseSetup base = SetUpBase(context, picture, picture);
        std::vector<int32_t> values(106, 0);
        values[x + 3] = v;
        row = y + 3;
        context.out = values.data();
        BaseRow(base, context);
        return values[x + 3];
    }

    Picture picture;
    ComputeContext context;
    int32_t limit = 100;
    int32_t row = 0;
};

TEST_F(BaseSurfaceTest, HeightZeroActsLikeTheOffsetStep)
{
    picture.intParams[IP_BASE_Z] = BASE_RISED;  // Z percent 0
    const BaseSetup base = SetUpBase(context, picture, picture);
    EXPECT_EQ(base.k, 0.0);
    EXPECT_EQ(base.top, 0.0);
    for (int32_t y : {0, 50, 99}) {
        std::vector<int32_t> values(106);
        for (int i = 0; i < 106; ++i)
            values[i] = i;
        row = y + 3;
        context.out = values.data();
        BaseRow(base, context);
        for (int i = 0; i < 106; ++i)
            EXPECT_EQ(values[i], i < 2 ? 0 : i < 100 ? i - 2 : i) << i;
    }
}

TEST_F(BaseSurfaceTest, SwitchedOffItIsTheOffsetStep)
{
    picture.flags = FL_DO_OFFS;
    picture.intParams[IP_BASE_Z] = 100;
    EXPECT_EQ(After(0, 0, 10), 8);
    EXPECT_EQ(After(50, 50, 1), 0);
    EXPECT_EQ(After(0, 0, 100), 100);
}

TEST_F(BaseSurfaceTest, ShapesAtTheCentreAndAtTheFarCorner)
{
    // Z percent 100: the surface is M - offset = 98 high at the corners (R2 = 5000).
    struct Case {
        const char* shape;
        int32_t bits;
        int32_t x, y, v, expected;
    };
    const Case cases[] = {
        {"parabolic sunken, centre", 0, 50, 50, 40, 38},
        {"parabolic sunken, corner", 0, 0, 0, 0, 96},
        {"parabolic sunken, corner clamped", 0, 0, 0, 10, 100},
        {"parabolic sunken, other corner", 0, 100, 100, 0, 96},
        {"parabolic rised, centre", BASE_RISED, 50, 50, 0, 96},
        {"parabolic rised, corner", BASE_RISED, 0, 0, 40, 38},
        {"hyperbolic rised, centre", BASE_HYPERBOLIC, 50, 50, 0, 96},
        {"hyperbolic rised, corner", BASE_HYPERBOLIC, 0, 0, 40, 38},
        {"hyperbolic sunken, centre", BASE_HYPERBOLIC | BASE_RISED, 50, 50, 40, 38},
        {"hyperbolic sunken, corner", BASE_HYPERBOLIC | BASE_RISED, 0, 0, 0, 96},
        {"inside the set, rised", BASE_RISED, 50, 50, 100, 100},
        {"inside the set, sunken corner", 0, 0, 0, 100, 100},
    };
    for (const Case& c : cases) {
        picture.intParams[IP_BASE_Z] = c.bits | 100;
        EXPECT_EQ(After(c.x, c.y, c.v), c.expected) << c.shape;
    }
}

TEST_F(BaseSurfaceTest, CentreIsCountedInTheContextsRowsAndColumns)
{
    const BaseSetup base = SetUpBase(context, picture, picture);
    EXPECT_EQ(base.cx, 50);
    EXPECT_EQ(base.cy, 53);
    EXPECT_EQ(base.limit, 100);
}

TEST_F(BaseSurfaceTest, WideWindowGivesCircularContoursInThePlane)
{
    // Twice as many plane units per pixel across as down: sx = 2, sy = 1; R2 = 100^2 + 50^2,
    // k = 100 * 100 / (12500 * 100) = 0.008 with offset 0.
    picture.xmin = -2.0;
    picture.xmax = 2.0;
    picture.flags = FL_FILTBS;
    context.offset = 0;
    picture.intParams[IP_BASE_Z] = 100;
    const BaseSetup base = SetUpBase(context, picture, picture);
    EXPECT_EQ(base.sx, 2.0);
    EXPECT_EQ(base.sy, 1.0);
    EXPECT_EQ(After(60, 50, 0), 3);   // (10 * 2)^2 * 0.008 = 3.2
    EXPECT_EQ(After(50, 70, 0), 3);   // (20 * 1)^2 * 0.008 = 3.2
    EXPECT_EQ(After(70, 50, 0), 12);  // (20 * 2)^2 * 0.008 = 12.8
}

TEST_F(BaseSurfaceTest, EmptyWindowDoesNotBreakTheSurface)
{
    picture.xmax = picture.xmin;
    picture.intParams[IP_BASE_Z] = 100;
    const int32_t v = After(10, 10, 5);
    EXPECT_GE(v, 0);
    EXPECT_LE(v, 100);
}

}  // namespace
}  // namespace zel
