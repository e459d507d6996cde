#include "numbers/calculator.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace zel {
namespace {

// The palette dialog's labels, with values easy to recognise.
std::vector<CalcLabel> PaletteLabels()
{
    return {
        {10, "Offset"}, {20, "Bottom"}, {30, "Middle"}, {40, "Top"}, {128, "Iterations"},
        {4, "Expand"}, {7.9, "X"}, {2, "Y"}, {3, "Z"}, {5, "Lower_limit"}, {1e12, "Upper_limit"},
        {0, "Store"}, {0, "Value"},
    };
}

constexpr uint32_t kInt = 0x011, kHex = 0x031, kFloat = 0x101, kDime = 0x301, kCent = 0x501;

struct Case {
    uint32_t mode;
    std::string input;
    std::string text;
    bool ok;   // a value (pale green) rather than an error
};

void CheckCases(const std::vector<Case>& cases)
{
    const std::vector<CalcLabel> labels = PaletteLabels();
    for (const Case& c : cases) {
        const CalcEvaluation e = CalcEvaluate(c.input, c.mode, labels);
        SCOPED_TRACE("input '" + c.input + "' mode " + std::to_string(c.mode));
        EXPECT_EQ(e.text, c.text);
        EXPECT_EQ(e.error, !c.ok);
        EXPECT_EQ(e.state, c.ok ? 1 : 0);
    }
}

TEST(CalculatorTest, PrioritiesPostfixAndUnaryMinus)
{
    CheckCases({
        {kCent, "1+2*3", "7.00", true},
        {kCent, "(1+2)*3", "9.00", true},
        {kCent, "2 3 + 4 *", "20.00", true},
        {kCent, "1 + 2 3 *", "7.00", false},   // infix and postfix mixed
        {kCent, "-2^2", "4.00", true},         // the unary minus binds more tightly than "^"
        {kCent, "2^3^2", "64.00", true},       // equal priorities group from the left
        {kCent, "8-2-1", "5.00", true},
        {kCent, "8/2/2", "2.00", true},
        {kCent, "-(2+3)*2", "-10.00", true},
        {kCent, "(-2)*3", "-6.00", true},
        {kCent, "2*-3", "2.00", false},        // a unary minus only at the start or after "("
        {kCent, "2^0.5", "0.50", false},
        {kCent, "2^-1", "2.00", false},
        {kCent, "2(3)", "3.00", false},
        {kCent, "(1+2", "3.00", false},
        {kCent, "1+2)", "3.00", false},
        {kCent, "()", "0.00", false},
        {kCent, "+", "0.00", false},
        {kCent, "1 2", "2.00", false},         // operands left over
    });
}

TEST(CalculatorTest, BlanksCommentsAndEmptyInput)
{
    CheckCases({
        {kCent, "", "0.00", false},
        {kCent, " \t\r\n", "0.00", false},
        {kCent, "; note", "0.00", false},
        {kCent, "; note\r\n1 + 1", "2.00", true},
        {kCent, "1 + ; two\n 2 ; three", "3.00", true},
        {kCent, "1 $ 2", "", false},           // a character no token starts with
    });
}

TEST(CalculatorTest, FloatingFunctionsAndNumbers)
{
    CheckCases({
        {kFloat, "sqrt(2)", "1.4142135623730951", true},
        {kFloat, "sqrt!2", "1.4142135623730951", true},
        {kFloat, "sin!()", ".0", false},
        {kFloat, "sin()", ".0", false},
        {kFloat, "sin(0)+cos!0", "1.0", true},
        {kFloat, "cosh(0)+log10(100)+exp(0)", "4.0", true},
        {kFloat, "exp(log!1)", "1.0", true},
        {kFloat, "atan(1)*4", "3.1415926535897931", true},
        {kFloat, "-sqrt(4)", "-2.0", true},
        {kFloat, "Sqrt(4)", "", false},          // names keep their letter case: "S" is "Store"
        {kFloat, "sqrt(-1)", "nan", false},
        {kFloat, "1/0", "inf", false},
        {kFloat, "1/(1/0)", ".0", true},         // only the result must be finite
        {kFloat, ".5", ".5", true},              // a number, not the "." command
        {kFloat, ".25*2", ".5", true},
        {kFloat, "1e3+1E-1", ".10001e+4", true},
        {kFloat, "2.5e+2", "250.0", true},
        {kFloat, "1e", "4.0", false},            // "1", then "e" is "Expand": two operands
        {kFloat, "1e999", "inf", false},
        {kFloat, "1e-999", ".0", true},
        {kFloat, "0.00000000000000000000000000000000000000000000000000000000000000000000000000000"
                 "0000000000000000000000000000000000000000000000000000000000000000000000000000000"
                 "0000000000000000000000000000000000000000000000000000000000000000000000000000000"
                 "0000000000000000000000000000000000000000000000000000000000000000000000000000000"
                 "0000000000000000000000000000000000000000000000000000000000000000000000000000001",
         ".0", true},
        {kFloat, "1000000000000000000000000000000000000000000000000000000000000000000000000000000"
                 "0000000000000000000000000000000000000000000000000000000000000000000000000000000"
                 "0000000000000000000000000000000000000000000000000000000000000000000000000000000"
                 "0000000000000000000000000000000000000000000000000000000000000000000000000000000",
         "inf", false},
        {kFloat, "2^10", ".1024e+4", true},
        {kFloat, "(-3)^3", "-27.0", true},
        {kFloat, "0^0", "1.0", true},
        {kFloat, ".", "Floating", true},
    });
}

// "^" by squaring: huge exponents finish at once, with the values repeated multiplication gives.
TEST(CalculatorTest, PowerWithHugeExponents)
{
    CheckCases({
        {kFloat, "1.5^1e300", "inf", false},
        {kFloat, ".5^1e300", ".0", true},
        {kFloat, "1^1e300", "1.0", true},
        {kFloat, "(-1)^1000000000000001", "-1.0", true},
        {kFloat, "(-1)^1e300", "1.0", true},
        {kFloat, "1.0000001^1e18", "inf", false},
        {kFloat, "0^1e300", ".0", true},
        {kFloat, "2^(1/0)", "inf", false},
        {kFloat, "1.1^3", "1.3310000000000004", true},
        {kInt, "7^2147483647", "-1227133513", true},
        {kInt, "3^40", "689956897", true},
        {kInt, "(-3)^12345", "602261981", true},
        {kInt, "2^31", "-2147483648", true},
        {kInt, "2^32", "0", true},
        {kInt, "(-1)^2147483647", "-1", true},
        {kInt, "1^99999999999", "1", true},
        {kInt, "2^(-1)", "-1", false},
    });
}

TEST(CalculatorTest, IntegerArithmetic)
{
    CheckCases({
        {kInt, "7/2", "3", true},
        {kInt, "-7/2", "-3", true},
        {kInt, "0x10+017", "31", true},
        {kInt, "0X1f", "31", true},
        {kInt, "1/0", "0", false},
        {kInt, "sin(1)", "", false},            // no functions: "S" is "Store", "i" "Iterations", "n" nothing
        {kInt, "1.5", "", false},               // "." reads no number here
        // Sums, differences and products wrap around in 32 bits.
        {kInt, "2147483647+1", "-2147483648", true},
        {kInt, "(-2147483647)-2", "2147483647", true},
        {kInt, "0x7FFFFFFF*2", "-2", true},
        {kInt, "65536*65536", "0", true},
        // Numbers and label values beyond the range saturate.
        {kInt, "99999999999", "2147483647", true},
        {kInt, "0xFFFFFFFF", "2147483647", true},
        {kInt, "0xFFFFFFFFFFFFFFFFFFFF", "2147483647", true},
        {kInt, "Upper_limit+0", "2147483647", true},
        {kInt, "0-Upper_limit*1", "-2147483647", true},
        // The one quotient that does not fit is refused, like a zero divisor.
        {kInt, "(-2147483647-1)/(-1)", "-1", false},
        {kInt, "(-2147483647-1)/1", "-2147483648", true},
        {kInt, "#", "Integers", true},
        {kHex, "255", "255   0x000000FF", true},
        {kHex, "-1", "-1   0xFFFFFFFF", true},
        {kHex, "0x10*0x10", "256   0x00000100", true},
    });
}

TEST(CalculatorTest, FixedPoint)
{
    CheckCases({
        {kCent, "3.14159", "3.14", true},
        {kCent, "0.05", "0.05", true},
        {kCent, "0.009", "0.01", true},
        {kCent, "0.001", "0.00", true},
        {kCent, "-2.5", "-2.50", true},
        {kCent, "0", "0.00", true},
        {kCent, "0.995", "1.00", true},   // rounded from the 17-digit expansion .99500000000000000
        {kCent, "0.125", "0.13", true},   // half away from zero
        {kCent, "99.999", "100.00", true},
        {kDime, "1234.5", "1234.5", true},
        {kDime, "0.05", "0.1", true},
        {kDime, "-0.04", "-0.0", true},
        {kCent, "1/0", "inf", false},
    });
    // 1e300 is 1.0000000000000000525e300, whose 17-digit expansion ends in 1.
    EXPECT_EQ(CalcFixedPoint(1e300, 2), "10000000000000001" + std::string(284, '0') + ".00");
    EXPECT_EQ(CalcFixedPoint(123456789012345678901.0, 1), "123456789012345680000.0");
    EXPECT_EQ(CalcFixedPoint(-1e-300, 2), "-0.00");
}

TEST(CalculatorTest, ModeCommands)
{
    const std::vector<CalcLabel> labels = PaletteLabels();
    struct ModeCase {
        std::string input;
        uint32_t request;
        std::string name;
    };
    for (const ModeCase& c : std::vector<ModeCase>{
             {"#", CALC_MODE_INT, "Integers"},
             {"#x", CALC_MODE_HEX, "Integers & hexadecimal"},
             {"\t#X ", CALC_MODE_HEX, "Integers & hexadecimal"},
             {".", CALC_MODE_FLOAT, "Floating"},
             {".1", CALC_MODE_DIME, "Dime"},
             {".2\n", CALC_MODE_CENT, "Cent "},
         }) {
        SCOPED_TRACE(c.input);
        const CalcEvaluation alone = CalcEvaluate(c.input, kCent, labels);
        EXPECT_EQ(alone.text, c.name);
        EXPECT_EQ(alone.state, 1);
        EXPECT_EQ(alone.accept, CalcAccept::Enable);
        EXPECT_EQ(alone.request, c.request);
        EXPECT_EQ(alone.modeNow, 0u);

        const CalcEvaluation now = CalcEvaluate(c.input + " = ", kCent, labels);
        EXPECT_EQ(now.modeNow, c.request);
        EXPECT_EQ(now.text, "");
        EXPECT_EQ(now.state, 0);
        EXPECT_EQ(now.accept, CalcAccept::Disable);
    }
    // Anything else after the command makes the input fail at the command.
    CheckCases({
        {kCent, "#x = 5", "", false},
        {kCent, "# 5", "", false},
        {kCent, ".1=2", "", false},
        {kCent, ".25", "0.25", true},
    });
}

TEST(CalculatorTest, Assignment)
{
    CheckCases({
        {kCent, "Top = Iterations*2", "Top { 40 } = 256.00", true},
        {kCent, "t=1", "Top { 40 } = 1.00", true},
        {kCent, "up = lo", "Upper_limit { 2147483647 } = 5.00", true},
        {kCent, "X = 1", "X { 7 } = 1.00", true},
        {kCent, "Top = #", "Top { 40 } = ", false},
        {kCent, "Top = 5 = 3", "Top { 40 } = ", false},
        {kCent, "Top = ", "Top { 40 } = 0.00", false},
        {kInt, "Top = 1/0", "Top { 40 } = 0", false},
        {kCent, "5 =", "", false},
        {kCent, "Top + 1 = 2", "", false},
        {kCent, "#Top=5", "Top { 40 } = 5.00", true},   // the command is only skipped
    });
    const std::vector<CalcLabel> labels = PaletteLabels();
    const CalcEvaluation e = CalcEvaluate("Top = Iterations*2", kCent, labels);
    EXPECT_EQ(e.target, 3);
    EXPECT_EQ(e.request, CALC_REQ_ASSIGN);
    EXPECT_EQ(e.accept, CalcAccept::Enable);
    EXPECT_EQ(e.result, 256.0);

    const std::string now = "Top = Iterations/3 = ; at once";
    const CalcEvaluation n = CalcEvaluate(now, kCent, labels);
    EXPECT_EQ(n.request, CALC_REQ_ASSIGN_NOW);
    EXPECT_EQ(n.equalsAt, now.find("= ;"));
    EXPECT_EQ(n.text, "Top { 40 } = 42.67");
    EXPECT_FALSE(n.error);

    const CalcEvaluation failed = CalcEvaluate("Top = 1/0 =", kFloat, labels);
    EXPECT_EQ(failed.request, CALC_REQ_ASSIGN_NOW);
    EXPECT_TRUE(failed.error);
    EXPECT_EQ(failed.accept, CalcAccept::Disable);
}

TEST(CalculatorTest, LabelsMatchByUnambiguousPrefix)
{
    const std::vector<CalcLabel> labels = {{1, "Alpha"}, {2, "Alps"}, {3, "beta"}, {4, "B"}};
    struct MatchCase {
        std::string text;
        int32_t label;
        std::size_t length;
    };
    for (const MatchCase& c : std::vector<MatchCase>{
             {"alph", 0, 4},
             {"ALPHABET", 0, 5},     // no further than the name
             {"Alps+1", 1, 4},
             {"Alp", -1, 0},         // shared by two labels
             {"a", -1, 0},
             {"Be", 2, 2},
             {"B", -1, 0},           // "beta" and "B" agree equally far
             {"bx", -1, 0},
             {"q", -1, 0},
             {"", -1, 0},
         }) {
        std::size_t length = 99;
        EXPECT_EQ(CalcMatchLabel(c.text, labels, length), c.label) << c.text;
        EXPECT_EQ(length, c.length) << c.text;
    }
    EXPECT_EQ(CalcEvaluate("alph+alps*BE", kFloat, labels).text, "7.0");
    EXPECT_EQ(CalcEvaluate("alp+1", kFloat, labels).text, "");
}

TEST(CalculatorTest, Help)
{
    const std::vector<CalcLabel> labels = PaletteLabels();
    const std::string shortHelp = "?[?], #[x], .[1|2], labels:  O B M T I E X Y Z L U S V";
    const std::string longHelp =
        "?[?], #[x], .[1|2], labels:  Offset Bottom Middle Top Iterations Expand X Y Z Lower_limit "
        "Upper_limit Store Value, functions: ; = + - * / ^ ()  acos! asin! atan! cos! cosh! exp! "
        "log! log10! sin! sinh! sqrt! tan! tanh!";
    for (const auto& [input, text] : std::vector<std::pair<std::string, std::string>>{
             {"?", shortHelp}, {"?x", shortHelp}, {"1+?", shortHelp}, {"Top = ?", shortHelp},
             {"; what?\n?", shortHelp}, {"??", longHelp}, {" ??? ", longHelp}}) {
        const CalcEvaluation e = CalcEvaluate(input, kCent, labels);
        EXPECT_EQ(e.text, text) << input;
        EXPECT_EQ(e.state, 0) << input;
        EXPECT_EQ(e.accept, CalcAccept::Keep) << input;
    }
    const std::vector<CalcLabel> longName = {{0, "Abcdefghijklmnopqrstu"}};
    EXPECT_TRUE(CalcEvaluate("??", kCent, longName).text.starts_with(
        "?[?], #[x], .[1|2], labels:  Abcdefghijklmno, functions:"));
}

// An expression that does not fit the 100 entries of the postfix queue or the operator stack is
// refused, never evaluated shortened.
TEST(CalculatorTest, LongExpressionsAreRefused)
{
    auto ones = [](int count, const char* separator) {
        std::string text = "1";
        for (int i = 1; i < count; ++i) {
            text += separator;
            text += '1';
        }
        return text;
    };
    CheckCases({
        {kCent, ones(50, "+"), "50.00", true},      // 99 entries
        {kCent, ones(51, "+"), "", false},          // 101 entries
        {kCent, ones(100, " ") + std::string(99, '+'), "", false},
        {kCent, std::string(99, '(') + "2" + std::string(99, ')'), "2.00", true},
        {kCent, std::string(101, '(') + "2" + std::string(101, ')'), "", false},
        {kCent, "Top = " + ones(51, "*"), "Top { 40 } = ", false},
    });
}

// The panel's state between key presses.
class CalcPanelModelTest : public ::testing::Test {
protected:
    std::vector<CalcLabel> labels = PaletteLabels();
    std::string input;
    std::vector<std::pair<uint32_t, uint32_t>> notices;
    CalcPanelModel model{input, labels, [this](uint32_t code, uint32_t arg) { notices.emplace_back(code, arg); }};
};

TEST_F(CalcPanelModelTest, StartsInCentAndEvaluatesAsTyped)
{
    EXPECT_EQ(model.Mode(), CALC_MODE_START);
    model.InputChanged("1/3");
    EXPECT_EQ(input, "1/3");
    EXPECT_EQ(model.ResultText(), "0.33");
    EXPECT_EQ(model.ResultState(), 1);
    EXPECT_FALSE(model.AcceptEnabled());
    model.InputChanged("1/");
    EXPECT_EQ(model.ResultState(), 0);
}

TEST_F(CalcPanelModelTest, ModeCommandAloneSwitchesOnAccept)
{
    model.InputChanged("#x");
    EXPECT_TRUE(model.AcceptEnabled());
    EXPECT_EQ(model.Mode(), CALC_MODE_START);
    model.InputChanged("?");   // help leaves "Accept" as it was
    EXPECT_TRUE(model.AcceptEnabled());
    model.InputChanged("#x");
    model.Accept();
    EXPECT_EQ(model.Mode(), 0x031u);
    EXPECT_EQ(notices, (std::vector<std::pair<uint32_t, uint32_t>>{{CALC_MODE_CHANGED, 0x031}}));
}

TEST_F(CalcPanelModelTest, ModeCommandWithEqualsSwitchesAtOnceAndIsGone)
{
    model.SetHidden(true);
    const CalcPanelModel::Effects effects = model.InputChanged(".1=");
    EXPECT_EQ(model.Mode(), 0x305u);
    EXPECT_EQ(notices, (std::vector<std::pair<uint32_t, uint32_t>>{{CALC_MODE_CHANGED, 0x305}}));
    EXPECT_TRUE(effects.setInputBox);
    EXPECT_EQ(effects.caret, 0u);
    EXPECT_EQ(input, "");
    EXPECT_EQ(model.ResultText(), "");
    EXPECT_EQ(model.ResultState(), 0);

    // Reopening the host evaluates the kept text, which no longer holds the command.
    model.SetHidden(false);
    notices.clear();
    model.Reload();
    EXPECT_EQ(model.Mode(), 0x301u);
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(model.ResultText(), "0.0");
}

TEST_F(CalcPanelModelTest, AcceptStoresIntoTheLabel)
{
    model.InputChanged("Top = Iterations*2");
    EXPECT_TRUE(model.AcceptEnabled());
    const CalcPanelModel::Effects effects = model.Accept();
    EXPECT_FALSE(effects.setInputBox);
    EXPECT_EQ(labels[3].value, 256.0);
    EXPECT_EQ(notices, (std::vector<std::pair<uint32_t, uint32_t>>{{CALC_LABEL_STORED, 3}}));
    EXPECT_EQ(model.ResultText(), "Top { 256 } = 256.00");
}

TEST_F(CalcPanelModelTest, FinalEqualsStoresAtOnce)
{
    CalcPanelModel::Effects effects = model.InputChanged("Top = Iterations/3 =");
    EXPECT_TRUE(effects.postAccept);
    EXPECT_EQ(input, "Top = Iterations/3 ");
    EXPECT_TRUE(notices.empty());
    effects = model.Accept();
    EXPECT_DOUBLE_EQ(labels[3].value, 128.0 / 3);
    EXPECT_TRUE(effects.setInputBox);
    EXPECT_EQ(effects.caret, 19u);
    EXPECT_FALSE(effects.postAccept);
    EXPECT_EQ(model.ResultText(), "Top { 42 } = 42.67");
    EXPECT_EQ(notices, (std::vector<std::pair<uint32_t, uint32_t>>{{CALC_LABEL_STORED, 3}}));

    // A failing expression keeps its "=" and stores nothing.
    effects = model.InputChanged("Top = 1/0 =");
    EXPECT_FALSE(effects.postAccept);
    EXPECT_EQ(input, "Top = 1/0 =");
    EXPECT_FALSE(model.AcceptEnabled());
}

TEST_F(CalcPanelModelTest, IntegerModeStoresTruncatedValues)
{
    model.InputChanged("#=");
    model.InputChanged("Top = X");
    EXPECT_EQ(model.ResultText(), "Top { 40 } = 7");
    model.Accept();
    EXPECT_EQ(labels[3].value, 7.0);
    model.InputChanged("Top = 0-X*1");
    model.Accept();
    EXPECT_EQ(labels[3].value, -7.0);
}

TEST_F(CalcPanelModelTest, DisabledAcceptDoesNothing)
{
    model.InputChanged("Top = 1 +");
    EXPECT_FALSE(model.AcceptEnabled());
    model.Accept();
    EXPECT_EQ(labels[3].value, 40.0);
    EXPECT_EQ(model.Mode(), CALC_MODE_START);
    EXPECT_TRUE(notices.empty());
}

TEST_F(CalcPanelModelTest, ReloadShowsTheKeptTextWithNewLabelValues)
{
    model.InputChanged("Top*2");
    labels[3].value = 50;
    const CalcPanelModel::Effects effects = model.Reload();
    EXPECT_TRUE(effects.setInputBox);
    EXPECT_EQ(effects.caret, 5u);
    EXPECT_EQ(model.ResultText(), "100.00");
}

TEST_F(CalcPanelModelTest, HiddenBit)
{
    model.SetHidden(true);
    EXPECT_EQ(model.Mode(), CALC_MODE_START | CALC_HIDDEN);
    model.SetHidden(false);
    EXPECT_EQ(model.Mode(), CALC_MODE_START);
}

}  // namespace
}  // namespace zel
