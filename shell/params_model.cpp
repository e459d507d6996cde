#include "shell/params_model.h"

#include <cmath>

#include "model/picture.h"
#include "numbers/format.h"
#include "numbers/read_number.h"

namespace zel {
namespace {

constexpr uint32_t kRealTextFlags = 0x40016;   // 22 digits, trimmed, exponent without "+"
constexpr const char* kUnknownName = "Unknown ";
constexpr const char* kNoParameters = "No parameters";

// Where each axis of the window lives: its centre slot and its half-range slot.
struct Axis {
    int centre;
    int range;
};
constexpr Axis kAxes[2] = {{0, 1}, {2, 3}};

}  // namespace

void ParamsModel::ParamsFromPicture(const Picture& picture)
{
    for (MethodParam& slot : paramSlots) {
        slot = MethodParam{};
        slot.name = kUnknownName;
    }
    paramSlots[0].value = (picture.xmax + picture.xmin) / 2;
    paramSlots[1].value = (picture.xmax - picture.xmin) / 2;
    paramSlots[2].value = (picture.ymax + picture.ymin) / 2;
    paramSlots[3].value = (picture.ymax - picture.ymin) / 2;
    for (std::size_t i = 0; i < 4; ++i) {
        paramSlots[4 + i].value = picture.realParams[i];
        paramSlots[8 + i].intValue = picture.intParams[i];
    }
    ident = picture.ident;
}

void ParamsModel::InitParams(const MethodTable& methods)
{
    if (const InitParamsFn init = methods.Slot(0).initParams)
        init(paramSlots.data());
}

void ParamsModel::FormatSlot(int slot)
{
    const MethodParam& p = paramSlots[std::size_t(slot)];
    if (IsRealSlot(slot)) {
        valueText[std::size_t(slot)] = FormatReal(p.value, kRealTextFlags);
        minText[std::size_t(slot)] = FormatReal(p.min, kRealTextFlags);
        maxText[std::size_t(slot)] = FormatReal(p.max, kRealTextFlags);
    } else if (slot < kNoParamSlot) {
        valueText[std::size_t(slot)] = FormatInt(p.intValue, 0);
        minText[std::size_t(slot)] = FormatInt(p.intMin, 0);
        maxText[std::size_t(slot)] = FormatInt(p.intMax, 0);
    } else {
        const std::size_t i = std::size_t(slot);
        for (std::string* text : {&valueText[i], &minText[i], &maxText[i]})
            text->assign(1, '?');
    }
}

void ParamsModel::BuildTexts()
{
    paramCount = 0;
    selected = 0;
    order.fill(kNoParamSlot);
    for (int slot = 0; slot < kNoParamSlot; ++slot) {
        const int32_t index = paramSlots[std::size_t(slot)].index;
        if (index >= 0 && index < kNoParamSlot) {
            order[std::size_t(index)] = slot;
            ++paramCount;
        }
    }
    for (int slot = 0; slot < kParamSlots; ++slot)
        FormatSlot(slot);
}

std::string ParamsModel::Title(const MethodTable& methods) const
{
    const char* name = methods.Slot(0).name;
    std::string title = name ? name : "";
    title += "   <";
    for (int i = 0; i < 4; ++i) {
        const auto byte = uint8_t(ident >> (8 * i));
        if (byte > 15)
            title += char(byte);
    }
    title += "> ident";
    return title;
}

void ParamsModel::Refresh()
{
    for (int r = 0; r < kParamRows; ++r) {
        const int32_t p = selected + r - kParamRows / 2;
        ParamRow& row = rows[std::size_t(r)];
        if (p >= 0 && p < paramCount) {
            const int slot = order[std::size_t(p)];
            row.name = paramSlots[std::size_t(slot)].name;
            row.value = r == kParamRows / 2 ? std::string() : valueText[std::size_t(slot)];
        } else {
            row = ParamRow{};
        }
    }
    if (paramCount > 0) {
        const int slot = SelectedSlot();
        editText = valueText[std::size_t(slot)];
        minShown = minText[std::size_t(slot)];
        maxShown = maxText[std::size_t(slot)];
    } else {
        rows[kParamRows / 2].name = kNoParameters;
        minShown.clear();
        maxShown.clear();
    }
    Check(editText);
}

void ParamsModel::StoreNumber(int slot, std::string_view text)
{
    MethodParam& p = paramSlots[std::size_t(slot)];
    const bool negative = !text.empty() && text.front() == '-';
    const std::string_view digits = negative ? text.substr(1) : text;
    if (IsRealSlot(slot)) {
        double value = 0.0;
        ReadDecimal(digits, value);
        p.value = negative ? -value : value;
    } else {
        int32_t value = 0;
        ReadDecimalInt(digits, value);
        p.intValue = negative ? -value : value;
    }
}

int32_t ParamsModel::Check(std::string_view text)
{
    editText.assign(text.substr(0, kParamEditMax));
    const int slot = SelectedSlot();
    const bool real = IsRealSlot(slot);

    bool wellFormed = !editText.empty();
    bool seenE = false, seenPoint = false;
    for (std::size_t i = 0; i < editText.size() && wellFormed; ++i) {
        const char c = editText[i];
        if (c >= '0' && c <= '9')
            continue;
        if (c == '-') {
            wellFormed = i == 0 || editText[i - 1] == 'e' || editText[i - 1] == 'E';
        } else if (c == 'e' || c == 'E') {
            wellFormed = real && !seenE;
            seenE = true;
        } else if (c == '.') {
            wellFormed = real && !seenPoint && !seenE;
            seenPoint = true;
        } else {
            wellFormed = false;
        }
    }

    StoreNumber(slot, editText);
    const MethodParam& p = paramSlots[std::size_t(slot)];
    const bool inBounds = real ? (p.min <= p.value && p.value <= p.max)
                               : (p.intMin <= p.intValue && p.intValue <= p.intMax);
    editState = wellFormed && inBounds ? PARAMS_ACCEPTABLE : PARAMS_NOT_ACCEPTABLE;
    return editState;
}

void ParamsModel::Spin(int32_t delta)
{
    const int slot = SelectedSlot();
    StoreNumber(slot, editText);
    FormatSlot(slot);
    selected += delta <= 0 ? 1 : -1;
    selected = std::clamp(selected, 0, std::max(paramCount - 1, 0));
    Refresh();
}

bool ParamsModel::CheckWindow()
{
    int fault = -1;
    for (const Axis& axis : kAxes) {
        const double c = paramSlots[std::size_t(axis.centre)].value;
        const double r = std::fabs(paramSlots[std::size_t(axis.range)].value);
        const double high = c + r, low = c - r;
        // The picture keeps only the bounds: its centre and range are taken back from them.
        if (!std::isfinite(c))
            fault = axis.centre;
        else if (!std::isfinite(r) || !std::isfinite(high) || !std::isfinite(low) || !(high > low))
            fault = axis.range;
        else if (!std::isfinite(high + low))
            fault = axis.centre;
        else if (!std::isfinite(high - low))
            fault = axis.range;
        if (fault >= 0)
            break;
    }
    if (fault < 0)
        return true;
    // The slot being edited shows its stored number wherever it lands in the list.
    if (paramCount > 0)
        FormatSlot(SelectedSlot());
    for (int32_t p = 0; p < paramCount; ++p) {
        if (order[std::size_t(p)] == fault) {
            if (p != selected) {
                selected = p;
                Refresh();
            }
            break;
        }
    }
    editState = PARAMS_NOT_ACCEPTABLE;
    return false;
}

void ParamsModel::WriteWindow(Picture& target) const
{
    const double cRe = paramSlots[0].value, rRe = std::fabs(paramSlots[1].value);
    const double cIm = paramSlots[2].value, rIm = std::fabs(paramSlots[3].value);
    target.xmax = cRe + rRe;
    target.xmin = cRe - rRe;
    target.ymax = cIm + rIm;
    target.ymin = cIm - rIm;
}

}  // namespace zel
