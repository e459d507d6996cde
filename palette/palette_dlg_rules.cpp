#include "palette/palette_dlg_rules.h"

#include <algorithm>
#include <cmath>

#include "engine/base_surface.h"
#include "engine/filters.h"
#include "palette/palette_model.h"

namespace zel {

namespace {

constexpr int32_t kAaIds[] = {1150, IDC_PAL_FILTAA};
constexpr int32_t k3x3Ids[] = {1149, 1153, IDC_PAL_FILT3X3};
constexpr int32_t k5x5Ids[] = {1148, 1154, IDC_PAL_FILT5X5};
constexpr int32_t kBaseIds[] = {1147, 1155, 1156, 1157, 1158, 1159, 1160, IDC_PAL_FILTBS,
                                IDC_PAL_BASE_X_SLIDER, IDC_PAL_BASE_Y_SLIDER, IDC_PAL_BASE_X,
                                IDC_PAL_BASE_Y, IDC_PAL_BASE_Z, IDC_PAL_GET, IDC_PAL_BASE_Z_SPIN,
                                IDC_PAL_SHAPE_PS, IDC_PAL_SHAPE_HS, IDC_PAL_SHAPE_HR,
                                IDC_PAL_SHAPE_PR, IDC_PAL_SHAPE_IMAGE};
constexpr int32_t kExpandIds[] = {IDC_PAL_EXPAND_SPIN};
constexpr int32_t kNoiPalIds[] = {IDC_PAL_NOI_PAL, IDC_PAL_LOAD1, IDC_PAL_LOAD2, IDC_PAL_LOAD3,
                                  IDC_PAL_LOAD4, IDC_PAL_INITIAL, IDC_PAL_LAST_DOC};
constexpr int32_t kTopIds[] = {1135, IDC_PAL_DO_TOP};
constexpr int32_t kBottomIds[] = {1136, IDC_PAL_DO_BOTT};
constexpr int32_t kOffsetIds[] = {1137, IDC_PAL_DO_OFFS};
constexpr int32_t kBorderIds[] = {1138, IDC_PAL_DO_BORD};
constexpr int32_t kNoBlackIds[] = {IDC_PAL_NOBLACK};

const MaskRule kMaskRules[] = {
    {FL_FILTAA, kAaIds},       {FL_FILT3X3, k3x3Ids},     {FL_FILT5X5, k5x5Ids},
    {FL_FILTBS, kBaseIds},     {FL_NO_EXP, kExpandIds},   {FL_NOI_PAL, kNoiPalIds},
    {FL_DO_TOP, kTopIds},      {FL_DO_BOTT, kBottomIds},  {FL_DO_OFFS, kOffsetIds},
    {FL_DO_BORD, kBorderIds},  {FL_NOBLACK, kNoBlackIds},
};

constexpr int32_t kMaxBaseHeight = 100;
constexpr int32_t kPercentBits = 16;
constexpr int32_t kPercentMask = 0xFFFF;
constexpr int kPaddingZeros = 8;
constexpr int32_t kMaxDigit = 10;

}  // namespace

// The hyperbolic surface is a peak; the rised bit turns it into a funnel, as it turns the
// parabolic bowl into a dome.
const std::array<BaseShapeRadio, 4> kBaseShapeRadios = {{
    {IDC_PAL_SHAPE_PS, 0, 146, 194},
    {IDC_PAL_SHAPE_HS, BASE_HYPERBOLIC | BASE_RISED, 151, 195},
    {IDC_PAL_SHAPE_HR, BASE_HYPERBOLIC, 152, 196},
    {IDC_PAL_SHAPE_PR, BASE_RISED, 145, 197},
}};

const std::array<CalcVariable, 13> kPaletteCalcVariables = {{
    {"Offset", OO_OFFSET},
    {"Bottom", OO_LOWER},
    {"Middle", OO_COLORS},
    {"Top", OO_UPPER},
    {"Iterations", OO_ITERAT},
    {"Expand", OO_EXPAND},
    {"X", -1},
    {"Y", -1},
    {"Z", -1},
    {"Lower_limit", -1},
    {"Upper_limit", -1},
    {"Store", -1},
    {"Value", -1},
}};

const std::array<DragText, 5> kDragTexts = {{
    {IDC_PAL_COLORS, OO_COLORS},
    {IDC_PAL_ITERAT, OO_ITERAT},
    {IDC_PAL_UPPER, OO_UPPER},
    {IDC_PAL_LOWER, OO_LOWER},
    {IDC_PAL_OFFSET, OO_OFFSET},
}};

std::span<const MaskRule> PaletteMaskRules()
{
    return kMaskRules;
}

bool PaletteControlEnabled(int32_t id, uint32_t masks, bool baseOption)
{
    if (!baseOption)
        masks |= FL_FILTBS;
    for (const MaskRule& rule : kMaskRules)
        if ((masks & rule.bit) && std::find(rule.ids.begin(), rule.ids.end(), id) != rule.ids.end())
            return false;
    return true;
}

int32_t ToggleAaMode(int32_t word, int32_t bit)
{
    word ^= bit;
    // Turning one 3D mode on turns the other off.
    if (bit == AA_WEAK && (word & AA_WEAK))
        word &= ~AA_STRONG;
    else if (bit == AA_STRONG && (word & AA_STRONG))
        word &= ~AA_WEAK;
    return word;
}

int32_t BaseHeight(int32_t word)
{
    return word & BASE_HEIGHT_MASK;
}

int32_t StepBaseHeight(int32_t word, int32_t delta)
{
    const int64_t height = std::clamp<int64_t>(int64_t(BaseHeight(word)) - delta, 0, kMaxBaseHeight);
    return (word & ~BASE_HEIGHT_MASK) | int32_t(height);
}

int32_t WithBaseShape(int32_t word, int32_t shape)
{
    return (word & ~BASE_SHAPE_MASK) | (shape & BASE_SHAPE_MASK);
}

const BaseShapeRadio& ShapeRadioOf(int32_t word)
{
    for (const BaseShapeRadio& radio : kBaseShapeRadios)
        if ((word & BASE_SHAPE_MASK) == radio.shape)
            return radio;
    return kBaseShapeRadios[0];
}

bool TakeLocatorCentre(Picture& picture, int32_t percent)
{
    if (percent <= 0)
        return false;
    picture.intParams[IP_BASE_Y] = percent & kPercentMask;
    picture.intParams[IP_BASE_X] = (percent >> kPercentBits) & kPercentMask;
    return true;
}

std::optional<int32_t> CalcStoreAmount(double value)
{
    if (std::isnan(value))
        return std::nullopt;
    // No option goes below 0 or above the largest value limit, so the clamp changes no store's
    // outcome; it only keeps the conversion defined.
    return int32_t(std::trunc(std::clamp(value, 0.0, double(kMaxLimit))));
}

std::vector<Stripe> PaneStripes(int32_t width, int32_t count)
{
    std::vector<Stripe> stripes;
    if (count <= 0 || width <= 0)
        return stripes;
    const int32_t step = width / count;
    const int32_t wider = width % count;
    int32_t left = 0;
    for (int32_t k = 0; k < count; ++k) {
        const int32_t w = step + (k < wider ? 1 : 0);
        stripes.push_back({left, std::max(w - 1, 0)});
        left += w;
    }
    return stripes;
}

int32_t DigitUnderMouse(std::string_view text, int32_t distance,
                        const std::function<int32_t(std::string_view)>& width)
{
    const std::string padded = std::string(kPaddingZeros, '0') + std::string(text);
    const int32_t reach = std::max(distance - 2, 0);
    const int32_t longest = std::min<int32_t>(int32_t(padded.size()), kMaxDigit);
    for (int32_t j = 1; j <= longest; ++j)
        if (width(std::string_view(padded).substr(padded.size() - std::size_t(j))) > reach)
            return j;
    return longest;
}

std::string PaddedDigits(std::string_view text, int32_t position)
{
    if (position <= int32_t(text.size()))
        return std::string(text);
    return std::string(std::size_t(position) - text.size(), '0') + std::string(text);
}

void DigitDrag::Press(int32_t digit, int32_t y, int32_t value)
{
    digit_ = digit;
    lastY_ = y;
    pressValue_ = value;
    second_ = false;
}

std::optional<int32_t> DigitDrag::Cancel()
{
    if (digit_ == 0)
        return std::nullopt;
    digit_ = 0;
    return pressValue_;
}

std::optional<int32_t> DigitDrag::Move(int32_t y)
{
    if (digit_ == 0 || y == lastY_)
        return std::nullopt;
    const bool down = y > lastY_;
    lastY_ = y;
    second_ = !second_;
    if (second_)
        return std::nullopt;
    return digit_ | (down ? kDigitDecrease : 0);
}

}  // namespace zel
