#include "numbers/calculator.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "numbers/format.h"

namespace zel {
namespace {

// Operator codes: priority in bits 24-27 (lower binds more tightly), then the character.
constexpr int32_t OP_NEGATE = 0x2000040;
constexpr int32_t OP_POWER = 0x300005E;
constexpr int32_t OP_MULTIPLY = 0x400002A;
constexpr int32_t OP_DIVIDE = 0x400002F;
constexpr int32_t OP_ADD = 0x500002B;
constexpr int32_t OP_SUBTRACT = 0x500002D;
constexpr int32_t OP_CLOSE = 0x7000029;
constexpr int32_t OP_OPEN = 0x8000028;
constexpr int kClosePriority = 7;

constexpr int Priority(int32_t code) { return (code >> 24) & 0xF; }
constexpr bool IsOperand(int32_t entry) { return entry >= 0 && entry < kCalcEntries; }

struct CalcFunction {
    std::string_view name;
    int32_t code;
    double (*apply)(double);
};

// In the order the long help lists them; names match with letter case as written.
const std::array<CalcFunction, 13> kFunctions = {{
    {"acos", 0x2000042, [](double x) { return std::acos(x); }},
    {"asin", 0x2000041, [](double x) { return std::asin(x); }},
    {"atan", 0x2000046, [](double x) { return std::atan(x); }},
    {"cos", 0x2000043, [](double x) { return std::cos(x); }},
    {"cosh", 0x2000047, [](double x) { return std::cosh(x); }},
    {"exp", 0x2000045, [](double x) { return std::exp(x); }},
    {"log", 0x200004C, [](double x) { return std::log(x); }},
    {"log10", 0x2000044, [](double x) { return std::log10(x); }},
    {"sin", 0x2000053, [](double x) { return std::sin(x); }},
    {"sinh", 0x2000048, [](double x) { return std::sinh(x); }},
    {"sqrt", 0x2000051, [](double x) { return std::sqrt(x); }},
    {"tan", 0x2000054, [](double x) { return std::tan(x); }},
    {"tanh", 0x200004B, [](double x) { return std::tanh(x); }},
}};

struct ModeCommand {
    std::string_view prefix;
    uint32_t mode;
};

// Longer prefixes first, so that ".1" is not read as "." followed by a number.
constexpr std::array<ModeCommand, 5> kModeCommands = {{
    {"#x", CALC_MODE_HEX},
    {"#X", CALC_MODE_HEX},
    {"#", CALC_MODE_INT},
    {".1", CALC_MODE_DIME},
    {".2", CALC_MODE_CENT},
}};
constexpr ModeCommand kFloatingCommand = {".", CALC_MODE_FLOAT};

constexpr std::string_view kShortHelp = "?[?], #[x], .[1|2], labels: ";
constexpr std::string_view kLongHelpMiddle = ", functions: ; = + - * / ^ () ";
constexpr std::size_t kHelpNameMax = 15;

constexpr int32_t kExpectInfix = 1000000;
constexpr int32_t kExpectBroken = -1000000;

bool IsBlank(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsOctal(char c) { return c >= '0' && c <= '7'; }
bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int HexValue(char c) { return IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c | 0x20) : c; }

// Skips blanks and ";" comments (each runs to the end of its line).
std::size_t SkipBlanks(std::string_view text, std::size_t pos)
{
    while (pos < text.size()) {
        if (IsBlank(text[pos])) {
            ++pos;
        } else if (text[pos] == ';') {
            while (pos < text.size() && text[pos] != '\n' && text[pos] != '\r')
                ++pos;
        } else {
            break;
        }
    }
    return pos;
}

// Truncation toward zero into 32 bits; values beyond the range saturate, NaN gives 0.
int32_t ToInt32(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

// Two's-complement arithmetic of 32 bits: results wrap around.
int32_t WrapAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
int32_t WrapSub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
int32_t WrapMul(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }

// base^exponent in wrapping 32-bit arithmetic, by squaring: the same value as repeated
// multiplication, since products modulo 2^32 do not depend on their grouping.
int32_t IntPower(int32_t base, int32_t exponent)
{
    uint32_t result = 1, factor = uint32_t(base);
    while (exponent > 0) {
        if (exponent & 1)
            result *= factor;
        exponent >>= 1;
        if (exponent == 0 || result == 0)
            break;
        factor *= factor;
        if (factor == 0 || factor == 1) {
            result *= factor;   // every further factor is the same 0 or 1
            break;
        }
    }
    return int32_t(result);
}

// base^exponent for a whole exponent >= 0, by squaring; stops as soon as the outcome is
// settled (a factor of 0, 1 or infinity), so a huge exponent costs no more than ~1100 steps.
double RealPower(double base, double exponent)
{
    double result = 1.0, factor = base;
    while (exponent > 0) {
        const double half = std::floor(exponent / 2);
        if (exponent - 2 * half != 0)
            result *= factor;
        exponent = half;
        if (exponent == 0 || result == 0 || std::isinf(result))
            break;
        factor *= factor;
        if (factor == 0 || factor == 1 || std::isinf(factor)) {
            result *= factor;
            break;
        }
    }
    return result;
}

// The magnitude of a decimal text (digits, ".", digits, optional exponent) that does not fit a
// double: above 1 it overflowed, below it underflowed.
bool Overflowed(std::string_view number)
{
    std::size_t pos = 0;
    int leading = 0;   // decimal position of the first non-zero digit
    bool seenPoint = false, found = false;
    int intDigits = 0, zerosAfterPoint = 0;
    for (; pos < number.size() && (IsDigit(number[pos]) || number[pos] == '.'); ++pos) {
        const char c = number[pos];
        if (c == '.') {
            seenPoint = true;
        } else if (!found && c == '0') {
            if (seenPoint)
                ++zerosAfterPoint;
        } else if (!found) {
            found = true;
            if (!seenPoint)
                ++intDigits;
        } else if (!seenPoint) {
            ++intDigits;
        }
    }
    leading = found && intDigits > 0 ? intDigits : -zerosAfterPoint;
    long exponent = 0;
    if (pos < number.size()) {
        ++pos;   // "e"
        bool negative = false;
        if (number[pos] == '+' || number[pos] == '-')
            negative = number[pos++] == '-';
        for (; pos < number.size(); ++pos)
            exponent = std::min(exponent * 10 + (number[pos] - '0'), 100000L);
        if (negative)
            exponent = -exponent;
    }
    return leading + exponent > 0;
}

class Evaluator {
public:
    Evaluator(std::string_view text, uint32_t mode, std::span<const CalcLabel> labels)
        : text(text), floating((mode & CALC_FLOATING) != 0), labels(labels)
    {
    }

    CalcEvaluation Run(uint32_t mode);

private:
    enum class Stop { End, Help, Malformed };

    bool ReadNumber(std::size_t& pos, double& value) const;
    const CalcFunction* ReadFunction(std::size_t& pos) const;
    Stop Convert(std::size_t pos, CalcEvaluation& out);
    std::size_t stopAt = 0;   // where the tokens stopped
    bool Queue(int32_t entry);
    bool Push(int32_t entry);
    bool PopWhile(int priority);
    bool Compute();
    bool Apply(int32_t code);

    std::string_view text;
    bool floating;
    std::span<const CalcLabel> labels;

    std::array<double, kCalcEntries> items{};
    std::array<int32_t, kCalcEntries> queue{};
    std::array<int32_t, kCalcEntries> stack{};
    std::array<double, kCalcEntries> values{};
    int itemCount = 0, queueCount = 0, stackCount = 0, valueCount = 0;
    int32_t expect = 1;
    bool tooLong = false;
    double lastValue = 0.0;   // the value last loaded or computed
    double result = 0.0;
};

bool Evaluator::Queue(int32_t entry)
{
    if (queueCount == kCalcEntries) {
        tooLong = true;
        return false;
    }
    queue[std::size_t(queueCount++)] = entry;
    return true;
}

bool Evaluator::Push(int32_t entry)
{
    if (stackCount == kCalcEntries) {
        tooLong = true;
        return false;
    }
    stack[std::size_t(stackCount++)] = entry;
    return true;
}

// Moves operators from the stack to the queue while they bind at least as tightly as an
// operator of this priority.
bool Evaluator::PopWhile(int priority)
{
    while (stackCount > 0 && Priority(stack[std::size_t(stackCount - 1)]) <= priority) {
        if (!Queue(stack[std::size_t(--stackCount)]))
            return false;
    }
    return true;
}

bool Evaluator::ReadNumber(std::size_t& pos, double& value) const
{
    std::size_t end = pos;
    if (floating) {
        std::size_t digits = 0;
        for (; end < text.size() && IsDigit(text[end]); ++end)
            ++digits;
        if (end < text.size() && text[end] == '.')
            for (++end; end < text.size() && IsDigit(text[end]); ++end)
                ++digits;
        if (digits == 0)
            return false;
        if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
            std::size_t e = end + 1;
            if (e < text.size() && (text[e] == '+' || text[e] == '-'))
                ++e;
            if (e < text.size() && IsDigit(text[e])) {
                while (e < text.size() && IsDigit(text[e]))
                    ++e;
                end = e;
            }
        }
        const std::string_view number = text.substr(pos, end - pos);
        const auto parsed = std::from_chars(number.data(), number.data() + number.size(), value);
        if (parsed.ec == std::errc::result_out_of_range)
            value = Overflowed(number) ? std::numeric_limits<double>::infinity() : 0.0;
        else if (parsed.ec != std::errc() || parsed.ptr != number.data() + number.size())
            return false;
        pos = end;
        return true;
    }

    uint64_t accumulated = 0;
    constexpr uint64_t kLimit = uint64_t(std::numeric_limits<int32_t>::max());
    auto add = [&](uint64_t radix, int digit) {
        accumulated = std::min(accumulated * radix + uint64_t(digit), kLimit + 1);
    };
    const std::string_view rest = text.substr(pos);
    if (rest.size() > 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X') && IsHex(rest[2])) {
        for (end += 2; end < text.size() && IsHex(text[end]); ++end)
            add(16, HexValue(text[end]));
    } else if (end < text.size() && text[end] == '0') {
        for (; end < text.size() && IsOctal(text[end]); ++end)
            add(8, text[end] - '0');
    } else {
        for (; end < text.size() && IsDigit(text[end]); ++end)
            add(10, text[end] - '0');
    }
    if (end == pos)
        return false;
    value = double(std::min(accumulated, kLimit));
    pos = end;
    return true;
}

// A function name followed by "!" (taken with the name) or "(" (left for the next token).
const CalcFunction* Evaluator::ReadFunction(std::size_t& pos) const
{
    const std::string_view rest = text.substr(pos);
    for (const CalcFunction& function : kFunctions) {
        if (!rest.starts_with(function.name) || rest.size() == function.name.size())
            continue;
        const char next = rest[function.name.size()];
        if (next == '!' || next == '(') {
            pos += function.name.size() + (next == '!' ? 1 : 0);
            return &function;
        }
    }
    return nullptr;
}

// Reads tokens from pos and turns them into postfix order in `queue`.
Evaluator::Stop Evaluator::Convert(std::size_t pos, CalcEvaluation& out)
{
    bool unaryAllowed = true;
    bool afterFunction = false;
    for (;;) {
        pos = SkipBlanks(text, pos);
        if (pos >= text.size())
            return Stop::End;

        const char c = text[pos];
        double number = 0.0;
        std::size_t labelLength = 0;
        int32_t label = -1;
        int32_t code = 0;
        const CalcFunction* function = nullptr;
        if ((IsDigit(c) || c == '.') && ReadNumber(pos, number)) {
            // operand below
        } else if (c == '^' || c == '+' || c == '-' || c == '*' || c == '/' || c == '(' || c == ')') {
            code = c == '^' ? OP_POWER : c == '+' ? OP_ADD : c == '-' ? OP_SUBTRACT : c == '*' ? OP_MULTIPLY
                 : c == '/' ? OP_DIVIDE : c == '(' ? OP_OPEN : OP_CLOSE;
            ++pos;
        } else if (floating && (function = ReadFunction(pos)) != nullptr) {
            code = function->code;
        } else if ((label = CalcMatchLabel(text.substr(pos), labels, labelLength)) >= 0) {
            number = labels[std::size_t(label)].value;
            pos += labelLength;
        } else {
            break;
        }

        if (code == 0) {
            if (itemCount == kCalcEntries) {
                tooLong = true;
                return Stop::Malformed;
            }
            items[std::size_t(itemCount)] = number;
            if (!Queue(itemCount++))
                return Stop::Malformed;
            --expect;
            unaryAllowed = afterFunction = false;
            continue;
        }
        // Two operands in a row: the input is in postfix order, operators go straight on.
        if (expect < 0) {
            if (!Queue(code))
                return Stop::Malformed;
            continue;
        }
        if (function) {
            if (!Push(code))
                return Stop::Malformed;
            afterFunction = true;
            continue;
        }
        if (expect == 0)
            expect = kExpectInfix;
        else if (expect >= 2 && expect < kExpectInfix)
            expect = kExpectBroken;   // infix and postfix mixed, or an operand before "("
        if (code == OP_SUBTRACT && unaryAllowed) {
            if (!Push(OP_NEGATE))
                return Stop::Malformed;
            unaryAllowed = false;
        } else if (code == OP_OPEN) {
            if (!Push(code))
                return Stop::Malformed;
            unaryAllowed = true;
        } else if (code == OP_CLOSE) {
            unaryAllowed = false;
            if (!PopWhile(kClosePriority))
                return Stop::Malformed;
            if (afterFunction)
                expect = kExpectBroken;
            if (stackCount > 0 && stack[std::size_t(stackCount - 1)] == OP_OPEN) {
                --stackCount;
            } else {
                // An unmatched ")" stays and makes the evaluation fail.
                if (!Push(code))
                    return Stop::Malformed;
                ++expect;
            }
        } else {
            unaryAllowed = false;
            if (!PopWhile(Priority(code)) || !Push(code))
                return Stop::Malformed;
            ++expect;
        }
    }

    // Tokens stopped before the end of the text.
    stopAt = pos;
    if (text[pos] == '?')
        return Stop::Help;
    if (text[pos] == '=' && out.request == CALC_REQ_ASSIGN && SkipBlanks(text, pos + 1) == text.size()) {
        out.request = CALC_REQ_ASSIGN_NOW;
        out.equalsAt = pos;
        return Stop::End;
    }
    return Stop::Malformed;
}

bool Evaluator::Apply(int32_t code)
{
    if (code == OP_NEGATE || Priority(code) == 2) {
        if (valueCount < 1)
            return false;
        double& x = values[std::size_t(valueCount - 1)];
        if (code == OP_NEGATE) {
            x = -x;
        } else {
            const auto function = std::find_if(kFunctions.begin(), kFunctions.end(),
                                               [code](const CalcFunction& f) { return f.code == code; });
            x = function->apply(x);
        }
        lastValue = x;
        return true;
    }
    if (code != OP_POWER && code != OP_MULTIPLY && code != OP_DIVIDE && code != OP_ADD && code != OP_SUBTRACT)
        return false;   // a parenthesis left in the queue
    if (valueCount < 2)
        return false;
    const double right = values[std::size_t(--valueCount)];
    double& left = values[std::size_t(valueCount - 1)];
    if (floating) {
        switch (code) {
        case OP_ADD: left = left + right; break;
        case OP_SUBTRACT: left = left - right; break;
        case OP_MULTIPLY: left = left * right; break;
        case OP_DIVIDE: left = left / right; break;
        default:
            if (!(right >= 0) || std::isinf(right) || right != std::floor(right))
                return false;
            left = RealPower(left, right);
        }
    } else {
        const int32_t a = ToInt32(left), b = ToInt32(right);
        int32_t r = 0;
        switch (code) {
        case OP_ADD: r = WrapAdd(a, b); break;
        case OP_SUBTRACT: r = WrapSub(a, b); break;
        case OP_MULTIPLY: r = WrapMul(a, b); break;
        case OP_DIVIDE:
            // The one quotient that does not fit 32 bits is as much an error as a zero divisor.
            if (b == 0 || (b == -1 && a == std::numeric_limits<int32_t>::min()))
                return false;
            r = a / b;
            break;
        default:
            if (b < 0)
                return false;
            r = IntPower(a, b);
        }
        left = double(r);
    }
    lastValue = left;
    return true;
}

bool Evaluator::Compute()
{
    for (int i = 0; i < queueCount; ++i) {
        const int32_t entry = queue[std::size_t(i)];
        if (IsOperand(entry)) {
            lastValue = values[std::size_t(valueCount++)] = items[std::size_t(entry)];
        } else if (!Apply(entry)) {
            return false;
        }
    }
    if (valueCount != 1 || expect < kExpectBroken + 2)
        return false;
    result = values[0];
    return std::isfinite(result);
}

CalcEvaluation Evaluator::Run(uint32_t mode)
{
    CalcEvaluation out;
    std::size_t pos = SkipBlanks(text, 0);

    // A mode command: "#", "#x", ".", ".1" or ".2", alone, or with "=" to switch at once.
    const ModeCommand* command = nullptr;
    for (const ModeCommand& candidate : kModeCommands)
        if (text.substr(pos).starts_with(candidate.prefix)) {
            command = &candidate;
            break;
        }
    if (!command && text.substr(pos).starts_with(kFloatingCommand.prefix))
        command = &kFloatingCommand;
    std::size_t start = pos;
    if (command) {
        out.request = command->mode;
        const std::size_t after = SkipBlanks(text, pos + command->prefix.size());
        if (after == text.size()) {
            out.text = CalcModeName(command->mode);
            out.state = 1;
            out.accept = CalcAccept::Enable;
            out.error = false;
            return out;
        }
        if (text[after] == '=' && SkipBlanks(text, after + 1) == text.size()) {
            out.modeNow = command->mode;
            return out;   // an empty, pale orange result box
        }
        start = after;
    }

    // "Label =": the expression follows the "=".
    std::size_t exprStart = 0;
    std::size_t length = 0;
    const int32_t label = CalcMatchLabel(text.substr(start), labels, length);
    if (label >= 0) {
        const std::size_t after = SkipBlanks(text, start + length);
        if (after < text.size() && text[after] == '=') {
            out.target = label;
            out.request = CALC_REQ_ASSIGN;
            exprStart = after + 1;
        }
    }

    const Stop stop = Convert(exprStart, out);
    if (stop == Stop::Help) {
        out.text = kShortHelp;
        const bool longHelp = stopAt + 1 < text.size() && text[stopAt + 1] == '?';
        for (const CalcLabel& l : labels) {
            out.text += ' ';
            if (longHelp)
                out.text += std::string_view(l.name).substr(0, kHelpNameMax);
            else if (!l.name.empty())
                out.text += l.name[0];
        }
        if (longHelp) {
            out.text += kLongHelpMiddle;
            for (const CalcFunction& f : kFunctions) {
                out.text += ' ';
                out.text += f.name;
                out.text += '!';
            }
        }
        out.state = 0;
        out.accept = CalcAccept::Keep;
        out.error = true;
        return out;
    }

    bool ok = false;
    if (stop == Stop::End) {
        while (stackCount > 0 && Queue(stack[std::size_t(--stackCount)])) {
        }
        ok = !tooLong && Compute();
    }
    out.error = !ok;
    out.result = ok ? result : lastValue;

    if (out.target >= 0) {
        const CalcLabel& l = labels[std::size_t(out.target)];
        out.text = l.name + " { " + FormatInt(ToInt32(l.value), 0) + " } = ";
    }
    if (stop == Stop::End && !tooLong)
        out.text += CalcFormatResult(out.result, mode);
    out.state = ok ? 1 : 0;
    out.accept = ok && out.target >= 0 ? CalcAccept::Enable : CalcAccept::Disable;
    if (out.request == CALC_REQ_ASSIGN_NOW && !ok)
        out.equalsAt = std::string_view::npos;
    return out;
}

}  // namespace

int32_t CalcMatchLabel(std::string_view text, std::span<const CalcLabel> labels, std::size_t& length)
{
    int32_t best = -1;
    std::size_t bestCount = 0;
    bool shared = false;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const std::string& name = labels[i].name;
        std::size_t count = 0;
        while (count < name.size() && count < text.size() && Lower(name[count]) == Lower(text[count]))
            ++count;
        if (count > bestCount) {
            best = int32_t(i);
            bestCount = count;
            shared = false;
        } else if (count == bestCount && count > 0) {
            shared = true;
        }
    }
    if (bestCount == 0 || shared) {
        length = 0;
        return -1;
    }
    length = bestCount;
    return best;
}

CalcEvaluation CalcEvaluate(std::string_view input, uint32_t mode, std::span<const CalcLabel> labels)
{
    return Evaluator(input, mode, labels).Run(mode);
}

std::string CalcModeName(uint32_t mode)
{
    switch (mode & CALC_MODE_MASK) {
    case CALC_MODE_INT: return "Integers";
    case CALC_MODE_HEX: return "Integers & hexadecimal";
    case CALC_MODE_DIME: return "Dime";
    case CALC_MODE_CENT: return "Cent ";
    default: return "Floating";
    }
}

std::string CalcFixedPoint(double value, int decimals)
{
    if (!std::isfinite(value))
        return FormatReal(value, 0);
    const RealDigits expansion = ExpandReal(value);
    // The digits of |value| x 10^decimals rounded to a whole number, most significant first.
    std::string digits;
    const int kept = expansion.exponent + decimals;
    if (value != 0 && kept >= 0) {
        digits.assign(expansion.digits.begin(), expansion.digits.begin() + std::min(kept, 17));
        if (kept < 17 && expansion.digits[std::size_t(kept)] >= '5') {
            std::size_t i = digits.size();
            while (i > 0 && digits[i - 1] == '9')
                digits[--i] = '0';
            if (i == 0)
                digits.insert(digits.begin(), '1');
            else
                ++digits[i - 1];
        }
        if (kept > 17)
            digits.append(std::size_t(kept - 17), '0');
        digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    }
    std::string text;
    if (value < 0)
        text += '-';
    const std::size_t fraction = std::size_t(decimals);
    if (digits.size() > fraction) {
        text.append(digits, 0, digits.size() - fraction);
        text += '.';
        text.append(digits, digits.size() - fraction);
    } else {
        text += "0.";
        text.append(fraction - digits.size(), '0');
        text += digits;
    }
    return text;
}

std::string CalcFormatResult(double value, uint32_t mode)
{
    switch (mode & CALC_MODE_MASK) {
    case CALC_MODE_INT:
        return FormatInt(ToInt32(value), 0);
    case CALC_MODE_HEX:
        return FormatInt(ToInt32(value), 0) + "   " + FormatInt(ToInt32(value), 0x4000100a);
    case CALC_MODE_DIME:
        return CalcFixedPoint(value, 1);
    case CALC_MODE_CENT:
        return CalcFixedPoint(value, 2);
    default:
        return FormatReal(value, 0);
    }
}

CalcPanelModel::CalcPanelModel(std::string& inputText, std::span<CalcLabel> labels, Notify notify)
    : inputText(inputText), labels(labels), notify(std::move(notify))
{
}

CalcPanelModel::Effects CalcPanelModel::InputChanged(std::string_view boxText)
{
    inputText.assign(boxText);
    return Evaluate();
}

CalcPanelModel::Effects CalcPanelModel::Reload()
{
    Effects effects = Evaluate();
    if (!effects.setInputBox) {
        effects.setInputBox = true;
        effects.caret = inputText.size();
    }
    return effects;
}

CalcPanelModel::Effects CalcPanelModel::Evaluate()
{
    Effects effects;
    last = CalcEvaluate(inputText, mode, labels);
    resultText = last.text;
    resultState = last.state;
    if (last.accept != CalcAccept::Keep)
        acceptEnabled = last.accept == CalcAccept::Enable;

    if (last.modeNow != 0) {
        // The command has done its work: it leaves both the box and the kept text, so that
        // reopening the host does not run it again.
        mode = (mode & ~CALC_MODE_MASK) | last.modeNow;
        inputText.clear();
        effects.setInputBox = true;
        if (notify)
            notify(CALC_MODE_CHANGED, mode);
    } else if (last.request == CALC_REQ_ASSIGN_NOW && !last.error) {
        inputText.erase(last.equalsAt, 1);
        effects.postAccept = true;
    }
    return effects;
}

CalcPanelModel::Effects CalcPanelModel::Accept()
{
    Effects effects;
    if (!acceptEnabled)
        return effects;
    if ((last.request == CALC_REQ_ASSIGN || last.request == CALC_REQ_ASSIGN_NOW) && !last.error &&
        last.target >= 0 && std::size_t(last.target) < labels.size()) {
        const double value = (mode & CALC_INTEGERS) ? std::trunc(last.result) : last.result;
        labels[std::size_t(last.target)].value = value;
        if (last.request == CALC_REQ_ASSIGN_NOW) {
            effects.setInputBox = true;
            effects.caret = std::min(last.equalsAt, inputText.size());
        }
        if (notify)
            notify(CALC_LABEL_STORED, uint32_t(last.target));
        const Effects again = Evaluate();
        effects.postAccept = again.postAccept;
        return effects;
    }
    if ((last.request & ~CALC_MODE_MASK) == 0 && (last.request & CALC_MODE_MASK) != 0 && !last.error) {
        mode = (mode & ~CALC_MODE_MASK) | last.request;
        if (notify)
            notify(CALC_MODE_CHANGED, mode);
    }
    return effects;
}

void CalcPanelModel::SetHidden(bool hidden)
{
    mode = hidden ? (mode | CALC_HIDDEN) : (mode & ~CALC_HIDDEN);
}

}  // namespace zel
