#include "shell/params_model.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/picture.h"
#include "numbers/format.h"

namespace zel {
namespace {

// A method with one real and one integer parameter, shown in that order after the window.
void TwoExtraParams(MethodParam* params)
{
    InitParams(params);
    params[5].index = 4;
    params[5].name = "Power";
    params[5].min = 1;
    params[5].max = 8;
    params[9].index = 5;
    params[9].name = "Steps";
    params[9].intMin = -3;
    params[9].intMax = 300;
}

MethodTable TableWith(InitParamsFn init)
{
    MethodTable table;
    FractalMethod method = MandelbrotMethod();
    method.initParams = init;
    table.Register(0, method);
    return table;
}

class ParamsModelTest : public ::testing::Test {
protected:
    void Open(const MethodTable& methods)
    {
        model.ParamsFromPicture(picture);
        model.InitParams(methods);
        model.BuildTexts();
        model.Refresh();
    }
    // Types text into the edit box of the parameter at display position `position`.
    int32_t TypeAt(int32_t position, const std::string& text)
    {
        while (model.Selected() < position)
            model.Spin(-1);
        while (model.Selected() > position)
            model.Spin(1);
        return model.Check(text);
    }

    Picture picture;   // the default window: x -2.2 .. 1.1, y -1.2 .. 1.2
    ParamsModel model;
    MethodTable mandelbrot = TableWith(&InitParams);
};

TEST_F(ParamsModelTest, DefaultWindowAsCentresAndRanges)
{
    Open(mandelbrot);
    EXPECT_EQ(model.Title(mandelbrot), "Mandelbrot fractal   <$Zel> ident");
    EXPECT_EQ(model.ParamCount(), 4);
    const std::array<ParamRow, kParamRows>& rows = model.Rows();
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(rows[std::size_t(r)].name, "");
        EXPECT_EQ(rows[std::size_t(r)].value, "");
    }
    EXPECT_EQ(rows[3].name, "Center value of Real");
    EXPECT_EQ(model.EditText(), "-.55000000000000004");
    EXPECT_EQ(model.MinText(), "-5.0");
    EXPECT_EQ(model.MaxText(), "5.0");
    EXPECT_EQ(model.EditState(), PARAMS_ACCEPTABLE);
    EXPECT_EQ(rows[4].name, "Range of Real");
    EXPECT_EQ(rows[4].value, "1.6500000000000001");
    EXPECT_EQ(rows[5].name, "Center value of Image");
    EXPECT_EQ(rows[5].value, ".0");
    EXPECT_EQ(rows[6].name, "Range of Image");
    EXPECT_EQ(rows[6].value, "1.2");

    model.Spin(-1);
    EXPECT_EQ(model.Rows()[2].name, "Center value of Real");
    EXPECT_EQ(model.Rows()[3].name, "Range of Real");
    EXPECT_EQ(model.MinText(), ".0");
    EXPECT_EQ(model.MaxText(), "5.0");
    EXPECT_EQ(model.Rows()[6].name, "");
}

TEST_F(ParamsModelTest, TextsAreCheckedAsTyped)
{
    Open(TableWith(&TwoExtraParams));
    struct Case {
        int32_t position;   // 0: a real centre (-5..5), 4: a real (1..8), 5: an integer (-3..300)
        std::string text;
        int32_t state;
    };
    const int32_t ok = PARAMS_ACCEPTABLE, bad = PARAMS_NOT_ACCEPTABLE;
    for (const Case& c : std::vector<Case>{
             {0, "1e-3", ok}, {0, "1E-3", ok}, {0, "1e3e", bad}, {0, "-.5", ok}, {0, "5-", bad},
             {0, "+5", bad}, {0, "", bad}, {0, "1.2.3", bad}, {0, "1e2.5", bad}, {0, " 1", bad},
             {0, "-5", ok}, {0, "5", ok}, {0, "5.0000001", bad}, {0, "7", bad}, {0, "-1e-3", ok},
             {4, "8", ok}, {4, "0.5", bad},
             {5, "300", ok}, {5, "-3", ok}, {5, "301", bad}, {5, "1.5", bad}, {5, "1e2", bad},
             {5, "99999999999", bad},
         }) {
        EXPECT_EQ(TypeAt(c.position, c.text), c.state) << c.position << " '" << c.text << "'";
    }
}

TEST_F(ParamsModelTest, UnacceptableValuesAreStillApplied)
{
    Open(mandelbrot);
    EXPECT_EQ(TypeAt(0, "7"), PARAMS_NOT_ACCEPTABLE);
    EXPECT_EQ(TypeAt(1, "-0.5"), PARAMS_NOT_ACCEPTABLE);   // below the range's minimum 0
    ASSERT_TRUE(model.CheckWindow());
    Picture target;
    model.WriteWindow(target);
    EXPECT_EQ(target.xmax, 7.5);
    EXPECT_EQ(target.xmin, 6.5);
    EXPECT_DOUBLE_EQ(target.ymax, 1.2);
    EXPECT_DOUBLE_EQ(target.ymin, -1.2);
}

TEST_F(ParamsModelTest, NegativeRangeCountsByItsMagnitude)
{
    Open(mandelbrot);
    TypeAt(0, "0");
    TypeAt(1, "-0.5");
    ASSERT_TRUE(model.CheckWindow());
    Picture target;
    model.WriteWindow(target);
    EXPECT_EQ(target.xmax, 0.5);
    EXPECT_EQ(target.xmin, -0.5);
}

TEST_F(ParamsModelTest, UpDownCommitsAndStopsAtBothEnds)
{
    Open(mandelbrot);
    model.Check("0.50");
    model.Spin(1);   // already the first: stays, but the value is committed and re-formatted
    EXPECT_EQ(model.Selected(), 0);
    EXPECT_EQ(model.EditText(), ".5");
    EXPECT_EQ(model.ValueText(0), ".5");
    for (int i = 0; i < 5; ++i)
        model.Spin(0);
    EXPECT_EQ(model.Selected(), 3);
    EXPECT_EQ(model.Rows()[3].name, "Range of Image");
    EXPECT_EQ(model.Rows()[0].name, "Center value of Real");
    EXPECT_EQ(model.Rows()[0].value, ".5");
    model.Check("2");
    model.Spin(-1);
    EXPECT_EQ(model.Selected(), 3);
    EXPECT_EQ(model.EditText(), "2.0");
}

// A window that is empty or not finite would be stored in the document as it is: refused, and
// the slot at fault comes to the edit box in the error state.
TEST_F(ParamsModelTest, EmptyOrInfiniteWindowsAreRefused)
{
    struct Case {
        int32_t position;
        std::string text;
        int32_t faultPosition;
    };
    for (const Case& c : std::vector<Case>{
             {1, "0", 1},
             {3, "-0", 3},
             {0, "1e999", 0},
             {2, "-1e400", 2},
             {1, "1e999", 1},
             {1, "1e-300", 1},   // centre +- range rounds to one value
         }) {
        SCOPED_TRACE(c.text);
        Open(mandelbrot);
        TypeAt(c.position, c.text);
        TypeAt(c.position == 0 ? 3 : 0, c.position == 0 ? "1" : "0.25");   // the cursor elsewhere
        EXPECT_FALSE(model.CheckWindow());
        EXPECT_EQ(model.Selected(), c.faultPosition);
        EXPECT_EQ(model.EditState(), PARAMS_NOT_ACCEPTABLE);
    }
    Open(mandelbrot);
    TypeAt(0, "1e308");
    TypeAt(1, "1e308");   // the centre plus the range overflows
    EXPECT_FALSE(model.CheckWindow());
    EXPECT_EQ(model.Selected(), 1);
}

// A window whose bounds are finite but whose centre or range, taken back from the bounds,
// overflows: the next dialog would show "inf" and refuse it. Refused now, at the slot to blame.
TEST_F(ParamsModelTest, WindowsThatDoNotComeBackFromTheirBoundsAreRefused)
{
    struct Case {
        std::string centre, range;
        int32_t faultPosition;   // -1: accepted
    };
    for (const Case& c : std::vector<Case>{
             {"1e308", "1e300", 0},    // xmax + xmin overflows
             {"-1e308", "1e300", 0},
             {"0", "1e308", 1},        // xmax - xmin overflows
             {"1e307", "8e307", -1},
             {"0", "8e307", -1},
         }) {
        SCOPED_TRACE(c.centre + " " + c.range);
        Open(mandelbrot);
        TypeAt(0, c.centre);
        TypeAt(1, c.range);
        TypeAt(2, "0");
        EXPECT_EQ(model.CheckWindow(), c.faultPosition < 0);
        if (c.faultPosition < 0) {
            Picture target;
            model.WriteWindow(target);
            ParamsModel again;
            again.ParamsFromPicture(target);
            EXPECT_TRUE(std::isfinite(again.Slot(0).value));
            EXPECT_TRUE(std::isfinite(again.Slot(1).value));
        } else {
            EXPECT_EQ(model.Selected(), c.faultPosition);
            EXPECT_EQ(model.EditState(), PARAMS_NOT_ACCEPTABLE);
        }
    }
}

// After a refusal the selection moves to the slot at fault; every row must then show the value
// its slot holds, including the one that was being edited when "EX" was pressed.
TEST_F(ParamsModelTest, AfterARefusalEveryRowShowsWhatIsStored)
{
    struct Case {
        std::vector<std::pair<int32_t, std::string>> typed;   // position and text, in order
        int32_t faultPosition;
    };
    for (const Case& c : std::vector<Case>{
             {{{1, "0"}, {0, "3"}}, 1},
             {{{0, "7"}, {3, "0"}, {0, "1e3"}}, 3},
             {{{3, "-0"}, {2, "1e-3"}, {1, "0.25"}}, 3},
         }) {
        SCOPED_TRACE(c.typed.back().second);
        Open(mandelbrot);
        for (const auto& [position, text] : c.typed)
            TypeAt(position, text);
        ASSERT_FALSE(model.CheckWindow());
        ASSERT_EQ(model.Selected(), c.faultPosition);
        for (int32_t r = 0; r < kParamRows; ++r) {
            const int32_t p = model.Selected() + r - kParamRows / 2;
            if (p < 0 || p >= model.ParamCount() || r == kParamRows / 2)
                continue;
            const int slot = p;   // the Mandelbrot method keeps slots in display order
            EXPECT_EQ(model.Rows()[std::size_t(r)].value, FormatReal(model.Slot(slot).value, 0x40016))
                << "row " << r;
        }
        EXPECT_EQ(model.EditText(), FormatReal(model.Slot(c.faultPosition).value, 0x40016));
    }
}

TEST_F(ParamsModelTest, NoParameters)
{
    picture.xmax = 3;
    picture.xmin = 1;
    Open(TableWith([](MethodParam*) {}));
    EXPECT_EQ(model.ParamCount(), 0);
    EXPECT_FALSE(model.EditWritable());
    EXPECT_EQ(model.Rows()[3].name, "No parameters");
    EXPECT_EQ(model.Rows()[2].name, "");
    EXPECT_EQ(model.MinText(), "");
    EXPECT_EQ(model.MaxText(), "");
    EXPECT_EQ(model.ValueText(12), "?");
    model.Spin(-1);
    EXPECT_EQ(model.Selected(), 0);
    // The window still comes from the picture.
    ASSERT_TRUE(model.CheckWindow());
    Picture target;
    model.WriteWindow(target);
    EXPECT_EQ(target.xmax, 3);
    EXPECT_EQ(target.xmin, 1);
}

TEST_F(ParamsModelTest, ExtraParametersComeFromThePicture)
{
    picture.realParams[1] = 2.5;
    picture.intParams[1] = 42;
    Open(TableWith(&TwoExtraParams));
    EXPECT_EQ(model.ParamCount(), 6);
    EXPECT_EQ(model.ValueText(5), "2.5");
    EXPECT_EQ(model.ValueText(9), "42");
    EXPECT_EQ(model.ValueText(8), "0");
    EXPECT_EQ(model.Slot(4).name, "Unknown ");
    TypeAt(5, "");
    EXPECT_EQ(model.Rows()[1].name, "Range of Image");
    EXPECT_EQ(model.Rows()[2].value, "2.5");
}

}  // namespace
}  // namespace zel
