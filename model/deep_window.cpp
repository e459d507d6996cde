#include "model/deep_window.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <vector>

#include "model/big_float.h"
#include "model/picture.h"

namespace zel {

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string_view Trimmed(std::string_view text)
{
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Checks the syntax; MPFR itself would also take "inf", "nan" and "@" forms.
bool DecimalSyntax(std::string_view text)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < text.size() && IsDigit(text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        std::size_t expDigits = 0;
        while (i < text.size() && IsDigit(text[i]))
            ++i, ++expDigits;
        if (expDigits == 0)
            return false;
    }
    return i == text.size();
}

// Bits that hold a centre of binary exponent `centreExp` to 2^-128 of an extent of exponent
// `extentExp`.
mpfr_prec_t CentreBits(mpfr_exp_t centreExp, int64_t extentExp)
{
    const int64_t gap = std::max<int64_t>(0, int64_t(centreExp) - extentExp);
    return mpfr_prec_t(std::min<int64_t>(gap + 128, MPFR_PREC_MAX));
}

void SetWide(mpfr_ptr target, const WideNumber& value)
{
    mpfr_set_d(target, value.mantissa, MPFR_RNDN);
    mpfr_mul_2si(target, target, long(value.exponent), MPFR_RNDN);
}

// centre + sign x extent / 2, rounded once to a double.
double Bound(std::string_view centre, const WideNumber& extent, int sign)
{
    BigFloat probe(64);
    if (!probe.SetDecimal(centre))
        return std::numeric_limits<double>::quiet_NaN();
    const mpfr_exp_t centreExp = mpfr_zero_p(probe.get()) ? 0 : mpfr_get_exp(probe.get());
    BigFloat c(CentreBits(centreExp, extent.exponent));
    c.SetDecimal(centre);
    BigFloat half(64);
    SetWide(half.get(), extent);
    mpfr_div_2ui(half.get(), half.get(), 1, MPFR_RNDN);
    BigFloat bound(53);
    if (sign < 0)
        mpfr_sub(bound.get(), c.get(), half.get(), MPFR_RNDN);
    else
        mpfr_add(bound.get(), c.get(), half.get(), MPFR_RNDN);
    return mpfr_get_d(bound.get(), MPFR_RNDN);
}

}  // namespace

bool BigFloat::SetDecimal(std::string_view text)
{
    text = Trimmed(text);
    if (!DecimalSyntax(text))
        return false;
    const std::string copy(text);
    return mpfr_set_str(value_, copy.c_str(), 10, MPFR_RNDN) == 0 && mpfr_number_p(value_);
}

WideNumber WideNumber::FromDouble(double value)
{
    WideNumber w;
    if (value == 0.0 || !std::isfinite(value))
        return w;
    int e = 0;
    w.mantissa = std::frexp(value, &e);
    w.exponent = e;
    return w;
}

WideNumber WideNumber::Make(double mantissa, int64_t exponent)
{
    WideNumber w = FromDouble(mantissa);
    if (w.mantissa != 0.0)
        w.exponent += exponent;
    return w;
}

double WideNumber::ToDouble() const
{
    if (mantissa == 0.0)
        return 0.0;
    if (exponent > std::numeric_limits<int>::max())
        return std::copysign(std::numeric_limits<double>::infinity(), mantissa);
    if (exponent < std::numeric_limits<int>::min())
        return std::copysign(0.0, mantissa);
    return std::ldexp(mantissa, int(exponent));
}

bool ReadDecimal(std::string_view text, std::string& out)
{
    text = Trimmed(text);
    if (!DecimalSyntax(text))
        return false;
    // Exponents far outside MPFR's range become inf or 0; both are not a usable number.
    BigFloat check(64);
    if (!check.SetDecimal(text))
        return false;
    if (text.front() == '+')
        text.remove_prefix(1);
    out.assign(text);
    return true;
}

bool ReadWide(std::string_view text, WideNumber& out)
{
    BigFloat v(64);
    if (!v.SetDecimal(text) || mpfr_zero_p(v.get()))
        return false;
    long e = 0;
    const double m = mpfr_get_d_2exp(&e, v.get(), MPFR_RNDN);
    out = WideNumber::Make(m, e);
    return true;
}

std::string WideText(const WideNumber& value, int digits)
{
    if (value.mantissa == 0.0)
        return "0";
    BigFloat v(64);
    SetWide(v.get(), value);
    digits = std::clamp(digits, 1, 40);
    mpfr_exp_t e10 = 0;
    std::vector<char> buffer(std::size_t(digits) + 8);
    mpfr_get_str(buffer.data(), &e10, 10, std::size_t(digits), v.get(), MPFR_RNDN);
    std::string mant(buffer.data());
    std::string sign;
    if (!mant.empty() && mant.front() == '-') {
        sign = "-";
        mant.erase(0, 1);
    }
    while (mant.size() > 1 && mant.back() == '0')
        mant.pop_back();
    std::string text = sign;
    text.push_back(mant.front());
    if (mant.size() > 1) {
        text.push_back('.');
        text.append(mant, 1, std::string::npos);
    }
    text.push_back('e');
    text.append(std::to_string(int64_t(e10) - 1));
    return text;
}

PlaneBounds RoundedBounds(const DeepWindow& window)
{
    PlaneBounds b;
    b.xmin = Bound(window.centreRe, window.width, -1);
    b.xmax = Bound(window.centreRe, window.width, +1);
    b.ymin = Bound(window.centreIm, window.height, -1);
    b.ymax = Bound(window.centreIm, window.height, +1);
    return b;
}

bool DeepWindowMatches(const Picture& picture)
{
    if (!picture.deep.IsSet())
        return false;
    const PlaneBounds b = RoundedBounds(picture.deep);
    return b.xmin == picture.xmin && b.xmax == picture.xmax && b.ymin == picture.ymin &&
           b.ymax == picture.ymax;
}

}  // namespace zel
