#include "engine/fractal_method.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "model/app_pictures.h"
#include "model/picture.h"

namespace zel {
namespace {

// The escape value of one point, written straight from the definition: follow the orbit
// z(k+1) = z(k)^2 + c from z(0) = 0 and find the first k whose |z(k)|^2 reaches 4.
int32_t ReferenceValue(double cx, double cy, int32_t limit, int32_t scale, int32_t& minCount,
                       int32_t& maxCount)
{
    std::vector<double> modulus; // |z(k)|^2 for k = 0 .. limit - 1
    double x = 0.0, y = 0.0;
    for (int32_t k = 0; k < limit; ++k) {
        modulus.push_back(x * x + y * y);
        const double nx = x * x - y * y + cx;
        const double ny = 2.0 * x * y + cy;
        x = nx;
        y = ny;
    }
    int32_t n = limit;
    for (int32_t k = 0; k < limit; ++k) {
        if (modulus[k] >= 4.0) {
            n = k + 1;
            break;
        }
    }
    if (n < minCount)
        minCount = n;
    if (n == limit)
        return limit * scale;
    if (n > maxCount)
        maxCount = n;
    const double s = modulus[n - 1];
    const double prev = n >= 2 ? modulus[n - 2] : 0.0;
    return n * scale - static_cast<int32_t>((s - 4.0) * scale / (s - prev));
}

struct Window {
    double xmin, xmax, ymax, ymin;
};

// The doubles and integers a context refers to, kept together for one test.
struct Plane : ComputePlane {
    Plane(double l, double r, double t, double b) : ComputePlane{l, r, t, b} {}
    int32_t row = 0, limit = 0;

    ComputeContext Context()
    {
        ComputeContext c;
        WireContext(c, *this);
        c.maxIterations = &limit;
        c.row = &row;
        return c;
    }
};

// Runs the method over a whole frame the way the render worker does.
struct RenderResult {
    std::vector<int32_t> values;
    int32_t minCount, maxCount;
};

RenderResult RenderWithMethod(Window win, int width, int height, int32_t limit, int32_t scale)
{
    Plane plane{win.xmin, win.xmax, win.ymax, win.ymin};
    plane.limit = limit;
    RenderResult result{std::vector<int32_t>(size_t(width) * height), 2147483647, 0};
    ComputeContext c = plane.Context();
    c.areaLeft = 0;
    c.areaRight = width;
    c.areaTop = 0;
    c.areaBottom = height;
    c.frameLeft = 0;
    c.frameRight = width;
    c.frameTop = 0;
    c.frameBottom = height;
    c.scale = scale;
    EXPECT_EQ(Rescale(c), 0);
    c.areaBottom = height;
    for (plane.row = 0; plane.row < height; ++plane.row) {
        c.out = result.values.data() + size_t(plane.row) * width;
        ComputeRow(c);
    }
    result.minCount = c.minCount;
    result.maxCount = c.maxCount;
    return result;
}

struct RowCase {
    Window window;
    int width, height;
    int32_t limit, scale;
};

TEST(ComputeRowTest, MatchesStraightforwardLoopValueForValue)
{
    const RowCase cases[] = {
        {{-2.2, 1.1, 1.2, -1.2}, 97, 61, 128, 1},
        {{-2.2, 1.1, 1.2, -1.2}, 64, 48, 1000, 7},
        {{-0.75, -0.73, 0.2, 0.18}, 50, 40, 500, 100},
        {{-1.8, -1.7, 0.05, -0.05}, 33, 33, 64, 3},
        {{-2.0, 2.0, 2.0, -2.0}, 20, 20, 1, 5},
    };
    for (const RowCase& k : cases) {
        SCOPED_TRACE(testing::Message() << "window " << k.window.xmin << ".." << k.window.xmax
                                        << " limit " << k.limit << " scale " << k.scale);
        const RenderResult got = RenderWithMethod(k.window, k.width, k.height, k.limit, k.scale);
        int32_t minCount = 2147483647, maxCount = 0;
        const double width = k.window.xmax - k.window.xmin;
        const double height = k.window.ymin - k.window.ymax;
        for (int r = 0; r < k.height; ++r) {
            const double cy = k.window.ymax + r * height / k.height;
            for (int j = 0; j < k.width; ++j) {
                const double cx = k.window.xmin + j * width / k.width;
                const int32_t want = ReferenceValue(cx, cy, k.limit, k.scale, minCount, maxCount);
                ASSERT_EQ(got.values[size_t(r) * k.width + j], want) << "pixel " << j << "," << r;
            }
        }
        EXPECT_EQ(got.minCount, minCount);
        EXPECT_EQ(got.maxCount, maxCount);
    }
}

// One pixel at c = (cx, cy), limit and scale as given.
struct PointResult {
    int32_t value, minCount, maxCount, scaleAfter;
};
PointResult ComputePoint(double cx, double cy, int32_t limit, int32_t scale)
{
    Plane plane{cx, 1.0, cy, -1.0};
    plane.rowY = cy;
    plane.limit = limit;
    int32_t value = -1;
    ComputeContext c = plane.Context();
    c.areaLeft = 0;
    c.areaRight = 1;
    c.areaBottom = 1;
    c.scale = scale;
    c.out = &value;
    ComputeRow(c);
    return {value, c.minCount, c.maxCount, c.scale};
}

TEST(ComputeRowTest, IterationEdgeCases)
{
    struct Case {
        const char* what;
        double cx, cy;
        int32_t limit, scale;
        PointResult want;
    };
    const Case cases[] = {
        {"origin never escapes", 0.0, 0.0, 128, 1, {128, 128, 0, 1}},
        {"origin, scaled", 0.0, 0.0, 128, 9, {1152, 128, 0, 9}},
        {"c = 3 escapes at n = 2 with T = 5", 3.0, 0.0, 128, 9, {13, 2, 2, 9}},
        {"scale 1 gives whole counts", 3.0, 0.0, 128, 1, {2, 2, 2, 1}},
        {"limit 0 gives 0", 3.0, 0.0, 0, 5, {0, 0, 0, 5}},
        {"scale 0 is taken as 1", 3.0, 0.0, 128, 0, {2, 2, 2, 1}},
        {"escape on the last allowed step counts as the limit", 3.0, 0.0, 2, 4, {8, 2, 0, 4}},
        {"|z|^2 of exactly 4 escapes: c = -2 at n = 2", -2.0, 0.0, 50, 1, {2, 2, 2, 1}},
        {"c = 1 reaches z = 2 and escapes at n = 3 with T = 0", 1.0, 0.0, 100, 10, {30, 3, 3, 10}},
        {"|z1|^2 overflows to infinity: n = 2, T = scale - 1", 1e200, 0.0, 128, 9, {10, 2, 2, 9}},
        {"the same along the imaginary axis", 0.0, 1e200, 128, 9, {10, 2, 2, 9}},
        // |z1|^2 = 1e308 is finite but (s - 4) * scale overflows: the term's limit again.
        {"a product that overflows: T = scale - 1", 1e154, 0.0, 128, 2, {3, 2, 2, 2}},
        {"the same at the largest scale", 0.0, -1e154, 128, 100, {101, 2, 2, 100}},
        {"infinity itself escapes at once", HUGE_VAL, 0.0, 128, 9, {10, 2, 2, 9}},
        {"NaN never escapes", std::nan(""), 0.0, 40, 3, {120, 40, 0, 3}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const PointResult got = ComputePoint(k.cx, k.cy, k.limit, k.scale);
        EXPECT_EQ(got.value, k.want.value);
        EXPECT_EQ(got.minCount, k.want.minCount);
        EXPECT_EQ(got.maxCount, k.want.maxCount);
        EXPECT_EQ(got.scaleAfter, k.want.scaleAfter);
    }
}

TEST(ComputeRowTest, EscapedValueLiesWithinItsIteration)
{
    // Points just outside the set on a line: every value is in (n-1)*scale+1 .. n*scale.
    const int32_t scale = 64;
    for (int i = 0; i < 200; ++i) {
        const double cx = 0.26 + i * 0.01;
        int32_t minCount = 2147483647, maxCount = 0;
        const int32_t value = ComputePoint(cx, 0.0, 1000, scale).value;
        ReferenceValue(cx, 0.0, 1000, scale, minCount, maxCount);
        const int32_t n = minCount;
        ASSERT_LT(n, 1000);
        EXPECT_GE(value, (n - 1) * scale + 1) << cx;
        EXPECT_LE(value, n * scale) << cx;
    }
}

TEST(ComputeRowTest, NoComputeOnlyStepsTheRow)
{
    Plane plane{-2.0, 4.0, 1.0, -2.0};
    plane.rowY = 1.0;
    plane.row = 3;
    plane.limit = 10;
    int32_t untouched = -7;
    ComputeContext c = plane.Context();
    c.compute = 0;
    c.areaLeft = 0;
    c.areaRight = 1;
    c.areaBottom = 8;
    c.out = &untouched;
    ComputeRow(c);
    EXPECT_EQ(untouched, -7);
    EXPECT_EQ(c.out, &untouched);
    EXPECT_DOUBLE_EQ(plane.rowY, 0.0); // 1 + 4 * -2 / 8
    EXPECT_EQ(c.minCount, 2147483647);
}

TEST(RescaleTest, AreaWithMarginsExtendsTheWindowLinearly)
{
    Plane p{-2.0, 2.0, 1.0, -1.0};
    ComputeContext c = p.Context();
    c.frameLeft = 0;
    c.frameRight = 100;
    c.frameTop = 0;
    c.frameBottom = 50;
    c.areaLeft = -3;
    c.areaRight = 103;
    c.areaTop = -3;
    c.areaBottom = 53;
    EXPECT_EQ(Rescale(c), 0);
    EXPECT_DOUBLE_EQ(p.left, -2.12);
    EXPECT_DOUBLE_EQ(p.right, 4.24);   // the area's width
    EXPECT_DOUBLE_EQ(p.top, 1.12);
    EXPECT_DOUBLE_EQ(p.bottom, -2.24); // the area's signed height
    EXPECT_DOUBLE_EQ(p.rowY, 1.12);
    EXPECT_DOUBLE_EQ(p.scratch, -2.0); // the frame's signed height
}

TEST(RescaleTest, InnerAreaTakesItsPartOfTheWindow)
{
    Plane p{0.0, 10.0, 5.0, 0.0};
    ComputeContext c = p.Context();
    c.frameRight = 100;
    c.frameBottom = 50;
    c.areaLeft = 10;
    c.areaRight = 30;
    c.areaTop = 20;
    c.areaBottom = 40;
    Rescale(c);
    EXPECT_DOUBLE_EQ(p.left, 1.0);
    EXPECT_DOUBLE_EQ(p.right, 2.0);
    EXPECT_DOUBLE_EQ(p.top, 3.0);
    EXPECT_DOUBLE_EQ(p.bottom, -2.0);
}

TEST(InitParamsTest, ZeroRangeRestoresDefaults)
{
    struct Case {
        double values[4];
        double want[4];
    };
    const Case cases[] = {
        {{0.3, 0.0, 0.1, 0.2}, {-1.76, 0.08, 0.0, 0.08}},
        {{0.3, 0.2, 0.1, 0.0}, {-1.76, 0.08, 0.0, 0.08}},
        {{0.3, 0.0001, 0.1, 0.0001}, {0.3, 0.0001, 0.1, 0.0001}},
        {{-4.0, 3.0, 4.0, 2.5}, {-4.0, 3.0, 4.0, 2.5}},
    };
    for (const Case& k : cases) {
        MethodParam p[5];
        for (int i = 0; i < 4; ++i) {
            p[i].value = k.values[i];
            p[i].intValue = 40 + i;
        }
        p[4].index = 77;
        InitParams(p);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(p[i].value, k.want[i]) << i;
            EXPECT_EQ(p[i].index, i);
            EXPECT_EQ(p[i].intValue, 40 + i) << "integer fields are left alone";
        }
        EXPECT_EQ(p[4].index, 77) << "slots past the method's four are left alone";
    }
    MethodParam p[4];
    InitParams(p);
    EXPECT_EQ(p[0].name, "Center value of Real");
    EXPECT_EQ(p[1].name, "Range of Real");
    EXPECT_EQ(p[2].name, "Center value of Image");
    EXPECT_EQ(p[3].name, "Range of Image");
    EXPECT_EQ(p[0].min, -5.0);
    EXPECT_EQ(p[0].max, 5.0);
    EXPECT_EQ(p[1].min, 0.0);
    EXPECT_EQ(p[3].max, 5.0);
}

TEST(MethodTableTest, OnlyRegisteredSlotsAreFound)
{
    MethodTable table;
    EXPECT_EQ(table.Find(kZelIdent), -1);
    EXPECT_EQ(table.Find(0), -1) << "an empty slot's zero ident is not a method";
    RegisterMethods(table);
    EXPECT_EQ(table.Find(kZelIdent), 0);
    EXPECT_EQ(table.Find(MakeIdent('$', 'Z', 'e', 'L')), -1);
    EXPECT_STREQ(table.Slot(0).name, "Mandelbrot fractal");
    EXPECT_EQ(kZelIdent, 0x6C655A24u);
    FractalMethod other = MandelbrotMethod();
    other.ident = MakeIdent('J', 'u', 'l', 'i');
    table.Register(5, other);
    EXPECT_EQ(table.Find(other.ident), 5);
}

class ProbeAreaTest : public testing::Test {
protected:
    void SetUp() override
    {
        saved_ = AppPictures();
        picture_.xmin = -2.0;
        picture_.xmax = 2.0;
        picture_.ymax = 2.0;
        picture_.ymin = -2.0;
        picture_.options[OO_ITERAT] = 100;
        picture_.options[OO_EXPAND] = 4;
        picture_.intParams[0] = 11;
        picture_.intParams[8] = 88;
        picture_.intParams[9] = 99;
        picture_.realParams = {1.5, 2.5, 3.5, 4.5};
        entry_ = {&picture_, {0, 0, 100, 100}};
    }
    void TearDown() override { AppPictures() = saved_; }

    AppPictureTable saved_;
    Picture picture_;
    ShownPicture entry_;
};

TEST_F(ProbeAreaTest, PointInsideTheSetReads999999)
{
    EXPECT_EQ(ProbeArea(entry_, 50, 50, 51, 51, 1), 999999);
}

TEST_F(ProbeAreaTest, EscapingPointReadsItsValue)
{
    // Pixel (99, 50) sits at c = -2 + 99 * 4 / 100 = 1.96, which escapes at n = 3.
    const int32_t value = ProbeArea(entry_, 99, 50, 100, 51, 1);
    EXPECT_GT(value, 2 * 4);
    EXPECT_LE(value, 3 * 4);
    EXPECT_EQ(ProbeArea(entry_, 99, 50, 100, 51, 0), 0) << "no value asked for";
}

TEST_F(ProbeAreaTest, AreaWindowIsLeftInTheScratchPicture)
{
    Picture& scratch = AppPictures()[AP_DOC_PALETTE];
    scratch.intParams[9] = -5;
    scratch.options[OO_ITERAT] = 321;
    ProbeArea(entry_, 25, 25, 75, 75, 0);
    EXPECT_DOUBLE_EQ(scratch.xmin, -1.0);
    EXPECT_DOUBLE_EQ(scratch.xmax, 1.0);
    EXPECT_DOUBLE_EQ(scratch.ymax, 1.0);
    EXPECT_DOUBLE_EQ(scratch.ymin, -1.0);
    EXPECT_EQ(scratch.intParams[0], 11);
    EXPECT_EQ(scratch.intParams[8], 88);
    EXPECT_EQ(scratch.intParams[9], -5) << "slots past 8 are not copied";
    EXPECT_EQ(scratch.realParams[3], 4.5);
    EXPECT_EQ(scratch.options[OO_ITERAT], 321) << "options are not touched";
}

}  // namespace
}  // namespace zel
