#pragma once
// The calculator behind the calculator panel: an expression evaluator with labels, functions
// and five number modes, and the panel's state between the user's key presses. Platform-free:
// an evaluation is a pure function of the input text, the mode word and the label values.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace zel {

// The mode word of the panel. The number mode lives in CALC_MODE_MASK; floating arithmetic is
// used when CALC_FLOATING is set, integer arithmetic otherwise.
constexpr uint32_t CALC_MODE_INT = 0x010;      // "Integers"
constexpr uint32_t CALC_MODE_HEX = 0x030;      // "Integers & hexadecimal"
constexpr uint32_t CALC_MODE_FLOAT = 0x100;    // "Floating"
constexpr uint32_t CALC_MODE_DIME = 0x300;     // "Dime": fixed point, one decimal
constexpr uint32_t CALC_MODE_CENT = 0x500;     // "Cent ": fixed point, two decimals
constexpr uint32_t CALC_MODE_MASK = 0x730;
constexpr uint32_t CALC_FLOATING = 0x100;
constexpr uint32_t CALC_INTEGERS = 0x010;      // stored values are truncated toward zero
constexpr uint32_t CALC_HIDDEN = 0x004;        // set while the panel is hidden
constexpr uint32_t CALC_MODE_START = 0x501;    // every new panel starts in "Cent "

// Notices to the host: {code, argument}.
constexpr uint32_t CALC_LABEL_STORED = 1;      // argument: the label's index
constexpr uint32_t CALC_MODE_CHANGED = 2;      // argument: the new mode word

// The request word of one evaluation, besides a mode typed as a command.
constexpr uint32_t CALC_REQ_ASSIGN = 1;        // "Label = expression"
constexpr uint32_t CALC_REQ_ASSIGN_NOW = 3;    // the same ending in "=": store at once

// An expression holds at most this many operands, and its postfix form this many entries.
constexpr int kCalcEntries = 100;

// One named value the host lends the calculator; names match regardless of letter case.
struct CalcLabel {
    double value = 0.0;
    std::string name;
    int32_t hostWord1 = 0;   // the host's own
    int32_t hostWord2 = 0;
};

enum class CalcAccept { Keep, Enable, Disable };

// What one evaluation shows and asks for.
struct CalcEvaluation {
    std::string text;                   // the result box's text
    int state = 0;                      // 1: a value (pale green); 0: error or help (pale orange)
    CalcAccept accept = CalcAccept::Disable;
    bool error = true;
    uint32_t request = 0;               // 0, a mode command's mode, or CALC_REQ_*
    int32_t target = -1;                // the label assigned to, or -1
    double result = 0.0;                // the value, or the last one loaded or computed
    uint32_t modeNow = 0;               // a mode command with "=": switch to it at once
    std::size_t equalsAt = std::string_view::npos;   // the final "=" of CALC_REQ_ASSIGN_NOW
};

CalcEvaluation CalcEvaluate(std::string_view input, uint32_t mode, std::span<const CalcLabel> labels);

// "Integers", "Integers & hexadecimal", "Floating", "Dime" or "Cent " for the mode's bits.
std::string CalcModeName(uint32_t mode);

// value in fixed point with `decimals` decimals, rounded half away from zero from its
// 17-significant-digit expansion: 3.14159 -> "3.14", 0.05 -> "0.05", -2.5 -> "-2.50".
std::string CalcFixedPoint(double value, int decimals);

// value as the mode shows a result: integers (and their hexadecimal form), fixed point or real.
std::string CalcFormatResult(double value, uint32_t mode);

// The label whose name agrees with the longest beginning of text (letter case aside), or -1
// when no characters agree or two labels agree equally far; `length` gets the agreed count.
int32_t CalcMatchLabel(std::string_view text, std::span<const CalcLabel> labels, std::size_t& length);

// The panel's state: the input text (owned by the host, so it outlives the panel), the mode,
// the result box, and "Accept". The window class shows what this holds and carries out the
// effects each step returns.
class CalcPanelModel {
public:
    using Notify = std::function<void(uint32_t code, uint32_t argument)>;

    // What the window must do besides showing the result box and "Accept" afresh.
    struct Effects {
        bool setInputBox = false;      // put InputText() into the input box without a change
        std::size_t caret = 0;         // notice, and the caret at this position
        bool postAccept = false;       // click "Accept" once the current event is done
    };

    CalcPanelModel(std::string& inputText, std::span<CalcLabel> labels, Notify notify);

    // The user changed the input box: keep its text and evaluate.
    Effects InputChanged(std::string_view boxText);
    // The host changed label values: show the input again (caret at its end) and evaluate.
    Effects Reload();
    Effects Evaluate();
    Effects Accept();
    void SetHidden(bool hidden);

    uint32_t Mode() const { return mode; }
    const std::string& InputText() const { return inputText; }
    const std::string& ResultText() const { return resultText; }
    int ResultState() const { return resultState; }
    bool AcceptEnabled() const { return acceptEnabled; }
    const CalcEvaluation& Last() const { return last; }

private:
    std::string& inputText;
    std::span<CalcLabel> labels;
    Notify notify;
    uint32_t mode = CALC_MODE_START;
    CalcEvaluation last;
    std::string resultText;
    int resultState = 0;
    bool acceptEnabled = false;
};

}  // namespace zel
