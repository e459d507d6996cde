#include "export/export_options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "export/bitmap_writer.h"
#include "model/big_float.h"
#include "model/picture.h"
#include "numbers/format.h"

namespace zel {

namespace {

constexpr TemplateId kExportTemplates[] = {
    TemplateId::Default, TemplateId::Raised, TemplateId::Sunken, TemplateId::Dark,
    TemplateId::Design,  TemplateId::Set1,   TemplateId::Set2,   TemplateId::Set3,
    TemplateId::Set4};

constexpr int kMaxSideDigits = 6;
constexpr int kMaxPictureDigits = 9;
constexpr int kMaxLimitDigits = 10;

bool SameNameIgnoringCase(const std::string& a, const char* b)
{
    const std::size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        const auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? char(ch - 'A' + 'a') : ch; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// Decimal digits only, at most maxDigits of them.
bool ParseDigits(const std::string& text, int maxDigits, int32_t& value)
{
    if (text.empty() || text.size() > std::size_t(maxDigits) || text[0] < '0' || text[0] > '9')
        return false;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end;
}

// A whole number within lowest..highest.
bool ParseBounded(const std::string& text, int maxDigits, int32_t lowest, int32_t highest,
                  int32_t& number)
{
    int32_t value = 0;
    if (!ParseDigits(text, maxDigits, value) || value < lowest || value > highest)
        return false;
    number = value;
    return true;
}

bool ParseSize(const std::string& text, int32_t& width, int32_t& height)
{
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string::npos)
        return false;
    return ParseBounded(text.substr(0, x), kMaxSideDigits, kBitmapMinSide, kBitmapMaxSide, width) &&
           ParseBounded(text.substr(x + 1), kMaxSideDigits, kBitmapMinSide, kBitmapMaxSide, height);
}

// RE,IM: two decimal numbers of any length.
bool ParseCentre(const std::string& text, std::string& re, std::string& im)
{
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos ||
        comma > kMaxCentreText || text.size() - comma - 1 > kMaxCentreText)
        return false;
    std::string a, b;
    if (!ReadDecimal(std::string_view(text).substr(0, comma), a) ||
        !ReadDecimal(std::string_view(text).substr(comma + 1), b))
        return false;
    // Within the range of doubles (a window beyond it has no bounds); checked at once, as
    // rounding a window of such a centre would cost work that grows with its exponent.
    for (const std::string* part : {&a, &b}) {
        BigFloat value(64);
        value.SetDecimal(*part);
        if (!mpfr_zero_p(value.get()) && mpfr_get_exp(value.get()) > 1024)
            return false;
    }
    re = std::move(a);
    im = std::move(b);
    return true;
}

// A value that starts with '-' is taken for a number only where one is expected and it looks
// like one ("-0.5,0", "-.5", "-3"); otherwise the option lost its value to the next option.
bool LooksNumeric(const std::string& value)
{
    return value.size() > 1 && value[0] == '-' &&
           ((value[1] >= '0' && value[1] <= '9') || value[1] == '.');
}

std::string DeepestWidthText()
{
    return WideText(WideNumber::Make(0.5, kMinDeepExponent), 3);
}

// Bits that hold a double, or the exact sum of two, whatever their exponents.
constexpr mpfr_prec_t kExactSumBits = 2200;

// Exact decimal text of a finite binary number.
std::string ExactDecimal(mpfr_srcptr value)
{
    if (mpfr_zero_p(value))
        return "0";
    const mpfr_exp_t e = mpfr_get_exp(value);
    const mpfr_prec_t bits = mpfr_min_prec(value);
    // Its last bit weighs 2^(e - bits); 2^-k needs k decimals, an integer of e bits fewer
    // than e digits.
    const std::size_t digits = std::size_t(std::max<mpfr_exp_t>(0, bits - e) + std::max<mpfr_exp_t>(e, 0) + 2);
    std::vector<char> buffer(digits + 8);
    mpfr_exp_t e10 = 0;
    mpfr_get_str(buffer.data(), &e10, 10, digits, value, MPFR_RNDN);
    std::string mant(buffer.data());
    std::string text;
    if (!mant.empty() && mant.front() == '-') {
        text = "-";
        mant.erase(0, 1);
    }
    while (mant.size() > 1 && mant.back() == '0')
        mant.pop_back();
    // 0.mant x 10^e10
    text.append("0.");
    text.append(mant);
    if (e10 != 0) {
        text.push_back('e');
        text.append(std::to_string(int64_t(e10)));
    }
    return text;
}

void SetExactSum(BigFloat& sum, double a, double b)
{
    mpfr_set_d(sum.get(), a, MPFR_RNDN);
    BigFloat other(kExactSumBits);
    mpfr_set_d(other.get(), b, MPFR_RNDN);
    mpfr_add(sum.get(), sum.get(), other.get(), MPFR_RNDN);
}

WideNumber ToWide(mpfr_srcptr value)
{
    if (mpfr_zero_p(value) || !mpfr_number_p(value))
        return {};
    long e = 0;
    const double m = mpfr_get_d_2exp(&e, value, MPFR_RNDN);
    return WideNumber::Make(m, e);
}

void SetWide(mpfr_ptr target, const WideNumber& value)
{
    mpfr_set_d(target, value.mantissa, MPFR_RNDN);
    mpfr_mul_2si(target, target, long(value.exponent), MPFR_RNDN);
}

// The picture's width (xmax - xmin), rounded once.
WideNumber PictureWidth(const Picture& picture)
{
    if (DeepWindowMatches(picture))
        return picture.deep.width;
    BigFloat width(kExactSumBits);
    SetExactSum(width, picture.xmax, -picture.xmin);
    return ToWide(width.get());
}

// width x rows / columns, rounded once.
WideNumber ScaledExtent(const WideNumber& width, int32_t rows, int32_t columns)
{
    BigFloat h(128);
    SetWide(h.get(), width);
    mpfr_mul_si(h.get(), h.get(), rows, MPFR_RNDN);
    BigFloat rounded(53);
    mpfr_div_si(rounded.get(), h.get(), columns, MPFR_RNDN);
    return ToWide(rounded.get());
}

// Sets the iteration limit as a stored record with that limit would be read: the record's
// bounds and the palette's invariants hold afterwards.
std::string SetLimit(Picture& picture, int32_t limit, const MethodLookup& methods)
{
    std::array<uint8_t, kRecordSize> record{};
    Picture stored = picture;
    stored.options[OO_ITERAT] = limit;
    stored.WriteRecord(record.data());
    Picture read;
    if (read.ReadRecord(record.data(), kRecordVersion, methods) != 0)
        return "the picture's method is not known to this program";
    // What a record does not carry stays as it was.
    read.masks = picture.masks;
    read.realParams = picture.realParams;
    read.deep = picture.deep;
    picture = read;
    return {};
}

}  // namespace

std::string ExportTemplateList()
{
    std::string list;
    for (TemplateId id : kExportTemplates) {
        if (!list.empty())
            list += ", ";
        list += TemplateName(id);
    }
    return list;
}

std::string ParseExportArguments(const std::vector<std::string>& args, ExportRequest& request)
{
    struct Option {
        const char* name;
        bool numeric;  // its value may start with '-'
        bool seen;
    };
    std::array<Option, 9> options = {{
        {"--export", false, false},
        {"--size", false, false},
        {"--template", false, false},
        {"--document", false, false},
        {"--picture", false, false},
        {"--centre", true, false},
        {"--width", true, false},
        {"--limit", true, false},
        {"--values", false, false},
    }};
    auto seen = [&options](const char* name) {
        for (const Option& o : options)
            if (std::strcmp(o.name, name) == 0)
                return o.seen;
        return false;
    };
    bool optionsEnded = false;
    std::string firstUnexpected;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        // Nothing here takes plain arguments, but an unknown option is the likelier mistake:
        // it is reported first.
        if (optionsEnded || name.empty() || name[0] != '-' || name == "-") {
            if (firstUnexpected.empty())
                firstUnexpected = "unexpected argument '" + args[i] + "'";
            continue;
        }
        if (name == "--") {
            optionsEnded = true;
            continue;
        }
        std::string value;
        bool inlineValue = false;
        if (name.rfind("--", 0) == 0) {
            const std::size_t eq = name.find('=');
            if (eq != std::string::npos) {
                value = name.substr(eq + 1);
                name.resize(eq);
                inlineValue = true;
            }
        }
        if (name == "--help" || name == "-h") {
            request.help = true;
            continue;
        }
        if (name == "--version") {
            request.version = true;
            continue;
        }
        // The American spelling is the same option.
        if (name == "--center")
            name = "--centre";
        Option* option = nullptr;
        for (Option& o : options)
            if (name == o.name)
                option = &o;
        if (option == nullptr)
            return "unknown option '" + args[i] + "'";
        const bool fileName = name == "--export" || name == "--document" || name == "--values";
        if (!inlineValue) {
            if (i + 1 >= args.size())
                return name + " needs a value";
            value = args[++i];
            // "--export -h" lost its file name; "--export=-h" or "./-h" names such a file.
            // A lone "-" after --export is standard output.
            if (!value.empty() && value[0] == '-' && !(option->numeric && LooksNumeric(value)) &&
                !(name == "--export" && value == "-"))
                return fileName ? name + " needs a file name, not '" + value + "'"
                                : name + " needs a value, not '" + value + "'";
        }
        if (option->seen)
            return name + " is given twice";
        option->seen = true;

        if (fileName) {
            if (value.empty())
                return name + " needs a file name";
            (name == "--export" ? request.outPath
             : name == "--document" ? request.documentPath
                                    : request.valuesPath) = value;
        } else if (name == "--size") {
            if (!ParseSize(value, request.width, request.height))
                return "bad size '" + value + "': give WxH with each side 16..20000";
        } else if (name == "--picture") {
            if (!ParseBounded(value, kMaxPictureDigits, 1, INT32_MAX, request.pictureNumber))
                return "bad picture number '" + value + "': give a whole number from 1";
        } else if (name == "--centre") {
            if (!ParseCentre(value, request.centreRe, request.centreIm))
                return "bad centre '" + value.substr(0, 60) + (value.size() > 60 ? "...": "") +
                       "': give RE,IM as two decimal numbers of at most " +
                       FormatInt(int32_t(kMaxCentreText), 0) + " characters within +-1.8e308, "
                       "such as -0.75,0.1";
        } else if (name == "--width") {
            WideNumber width;
            if (!ReadWide(value, width) || width.mantissa <= 0.0)
                return "bad width '" + value + "': give a decimal number above 0, such as 3.5 "
                       "or 1e-500";
            if (width.exponent < kMinDeepExponent)
                return "width " + WideText(width, 6) + " is finer than the deepest window this "
                       "program takes, " + DeepestWidthText();
            request.planeWidth = width;
        } else if (name == "--limit") {
            if (!ParseBounded(value, kMaxLimitDigits, 1, kMaxExportLimit, request.limit))
                return "bad limit '" + value + "': give a whole number from 1 to " +
                       FormatInt(kMaxExportLimit, 0);
        } else {
            bool found = false;
            for (TemplateId id : kExportTemplates) {
                if (SameNameIgnoringCase(value, TemplateName(id))) {
                    request.picture = id;
                    found = true;
                }
            }
            if (!found)
                return "unknown template '" + value + "': choose one of " + ExportTemplateList();
        }
    }
    if (!firstUnexpected.empty())
        return firstUnexpected;
    if (!request.help && !request.version && !seen("--export"))
        return "--export OUT.bmp is required";
    if (seen("--picture") && !seen("--document"))
        return "--picture needs --document FILE.zel";
    if (seen("--document") && seen("--template"))
        return "--document and --template cannot be given together";
    if (!request.valuesPath.empty() && request.valuesPath == request.outPath)
        return "--values needs a file of its own, not the picture's";
    return {};
}

void PictureCentre(const Picture& picture, std::string& re, std::string& im)
{
    if (DeepWindowMatches(picture)) {
        re = picture.deep.centreRe;
        im = picture.deep.centreIm;
        return;
    }
    BigFloat sum(kExactSumBits);
    SetExactSum(sum, picture.xmin, picture.xmax);
    mpfr_div_2ui(sum.get(), sum.get(), 1, MPFR_RNDN);
    re = ExactDecimal(sum.get());
    SetExactSum(sum, picture.ymin, picture.ymax);
    mpfr_div_2ui(sum.get(), sum.get(), 1, MPFR_RNDN);
    im = ExactDecimal(sum.get());
}

LimitRange AllowedLimits(const Picture& picture)
{
    const int32_t expand = std::clamp(picture.options[OO_EXPAND], 1, kMaxExpand);
    int64_t colours = 0;
    const int32_t count = std::clamp(picture.options[OO_PALETT], 2, kPaletteSize);
    for (int32_t i = 0; i < count; ++i)
        colours += std::clamp(picture.middle[size_t(i)].weight, 1, kMaxWeight);
    LimitRange range;
    range.highest = kMaxLimit / expand;
    range.lowest = int32_t(std::max<int64_t>(count, (colours + expand - 1) / expand));
    range.lowest = std::min(range.lowest, range.highest);
    return range;
}

std::string ApplyExportWindow(const ExportRequest& request, Picture& picture,
                              const MethodLookup& methods)
{
    if (request.SetsWindow()) {
        DeepWindow window;
        if (request.centreRe.empty()) {
            PictureCentre(picture, window.centreRe, window.centreIm);
        } else {
            window.centreRe = request.centreRe;
            window.centreIm = request.centreIm;
        }
        window.width = request.planeWidth.mantissa != 0.0 ? request.planeWidth : PictureWidth(picture);
        window.height = ScaledExtent(window.width, request.height, request.width);
        if (window.width.mantissa <= 0.0 || window.height.mantissa <= 0.0)
            return "the picture's window has no width to keep";
        if (window.height.exponent < kMinDeepExponent)
            return "height " + WideText(window.height, 6) + " is finer than the deepest window "
                   "this program takes, " + DeepestWidthText();
        const PlaneBounds bounds = RoundedBounds(window);
        for (double b : {bounds.xmin, bounds.xmax, bounds.ymin, bounds.ymax}) {
            if (!std::isfinite(b))
                return "the window reaches past the largest numbers a picture can hold "
                       "(about 1.8e308)";
        }
        picture.xmin = bounds.xmin;
        picture.xmax = bounds.xmax;
        picture.ymin = bounds.ymin;
        picture.ymax = bounds.ymax;
        picture.deep = window;
    }
    if (request.limit != 0)
        return SetLimit(picture, request.limit, methods);
    return {};
}

}  // namespace zel
