#include "numbers/info_report.h"

#include <algorithm>
#include <iterator>

#include "model/global_flags.h"
#include "model/picture.h"
#include "numbers/format.h"
#include "numbers/text_table.h"

namespace zel {

namespace {

struct FlagName {
    uint32_t bit;
    const char* name;
};

const FlagName kFlagNames[] = {
    {FL_FILTAA, "\tFL_FILTAA"},     {FL_FILT3X3, "\tFL_FILT3X3"},   {FL_FILT5X5, "\tFL_FILT5X5"},
    {FL_FILTBS, "\tFL_FILTBS"},     {FL_EMPTY, "\tFL_EMPTY"},       {FL_NOBLACK, "\tFL_NOBLACK"},
    {FL_DO_TOP, "\tFL_DO_TOP"},     {FL_DO_BOTT, "\tFL_DO_BOTT"},   {FL_DO_OFFS, "\tFL_DO_OFFS"},
    {FL_DO_BORD, "\tFL_DO_BORD"},   {FL_NOI_PAL, "\tFL_NOI_PAL"},   {FL_NOI_TOP, "\tFL_NOI_TOP"},
    {FL_NOI_BOT, "\tFL_NOI_BOT"},   {FL_NO_EXP, "\tFL_NO_EXP"},     {FL_CLRREF, "\tFL_CLRREF"},
    {FL_NOF3_BOT, "\tFL_NOF3_BOT"}, {FL_NOF3_TOP, "\tFL_NOF3_TOP"},
};

const char* const kOptionNames[] = {
    "OO_PALETT\t", "OO_COLORS\t", "OO_ITERAT\t", "OO_UPPER\t",  "OO_LOWER\t",
    "OO_OFFSET\t", "OO_BORDER\t", "OO_EXPAND\t", "OO_TOPPAL\t", "OO_BOTPAL\t",
};

constexpr uint32_t kSigned20 = 0x40000214;
constexpr uint32_t kUnsigned20 = 0x40000114;

int32_t Saturate(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

void AppendFlagWord(std::string& text, int label, uint32_t word)
{
    text += Text(label);
    if (word == 0) {
        text += Text(TX_NO_FLAGS);
    } else {
        uint32_t known = 0;
        for (const FlagName& flag : kFlagNames) {
            known |= flag.bit;
            if (word & flag.bit) text += flag.name;
        }
        if (word & ~known) {
            text += Text(TX_CRLF);
            text += Text(TX_UNKNOWN_BITS);
            text += FormatInt(int32_t(word & ~known), 0x1000);
        }
    }
    text += Text(TX_CRLF);
}

void AppendWeights(std::string& text, int label, const Palette& palette, int32_t count,
                   const Picture* topOf)
{
    text += Text(label);
    count = std::clamp(count, 0, kPaletteSize);
    int64_t sum = 0;
    for (int32_t k = 0; k < count; ++k) {
        text += FormatInt(palette[k].weight, 0x40000005);
        text += Text(TX_SPACE);
        if (k == 7) {
            text += Text(TX_CRLF);
            text += Text(TX_TAB);
        }
        sum += palette[k].weight;
    }
    text += Text(TX_SUM);
    text += FormatInt(Saturate(sum), 0x40000006);
    if (topOf) {
        const int64_t limit = LimitValue(*topOf);
        text += Text(TX_TAB);
        text += FormatInt(Saturate(limit - sum), 0x40000006);
    }
    text += Text(TX_CRLF);
}

std::string IdentText(uint32_t ident)
{
    std::string text;
    for (int k = 0; k < 4; ++k) {
        const char c = char((ident >> (8 * k)) & 0xFF);
        if (c == 0) break;
        text += c;
    }
    return text;
}

}  // namespace

void AppendWindowInfo(std::string& text, const Picture& p)
{
    text += Text(TX_XMAX);
    text += FormatReal(p.xmax, kSigned20);
    text += Text(TX_XMIN);
    text += FormatReal(p.xmin, kSigned20);
    text += Text(TX_YMAX);
    text += FormatReal(p.ymax, kSigned20);
    text += Text(TX_YMIN);
    text += FormatReal(p.ymin, kSigned20);
    text += Text(TX_X);
    text += FormatReal((p.xmin + p.xmax) * 0.5, kSigned20);
    text += Text(TX_TAB_AT);
    text += FormatReal((p.xmax - p.xmin) * 0.5, kUnsigned20);
    text += Text(TX_Y);
    text += FormatReal((p.ymax + p.ymin) * 0.5, kSigned20);
    text += Text(TX_TAB_AT);
    text += FormatReal((p.ymax - p.ymin) * 0.5, kUnsigned20);
}

std::string BuildInfoReport(const InfoReportInput& in)
{
    std::string text;
    if (!in.messages.empty()) {
        text += Text(TX_MESSAGE_HEAD);
        text += in.messages;
        text += Text(TX_MESSAGE_TAIL);
    }
    if (in.active) AppendWindowInfo(text, *in.active);
    text += Text(TX_ITERATIONS_MIN);
    text += FormatInt(in.lastMinCount, 0x40000008);
    text += Text(TX_ITERATIONS_MAX);
    text += FormatInt(in.lastMaxCount, 0x40000008);

    const bool curObject = in.globalFlags & GF_CUR_OBJECT;
    if (curObject) {
        text += Text(TX_MISC_TDEC);
        text += FormatInt(in.diagInt, 0x4000020b);
        text += Text(TX_THEX);
        text += FormatInt(in.diagInt, 0x4000100a);
        text += " : ";
        for (int k = 0; k < 4; ++k) {
            const int c = int((uint32_t(in.diagInt) >> (8 * k)) & 0xFF);
            text += c < 32 || c > 127 ? '?' : char(c);
        }
        text += Text(TX_TFLT);
        text += FormatReal(in.diagReal, kSigned20);
    } else {
        text += Text(TX_NO_MISC);
    }
    if (in.globalFlags & GF_MISC) {
        text += Text(TX_TIME);
        text += FormatInt(in.renderTime / 1000, 4);
        text += '.';
        text += FormatInt(in.renderTime % 1000, 0x40000003);
    }
    if (curObject) {
        text += Text(TX_TSTR);
        text += in.diagText;
        text += Text(TX_TSTR_END);
        text += Text(TX_INTERNAL_ERRORS);
        text += FormatInt(int32_t(in.internalErrors), 0x4000100a);
    }
    return text;
}

std::string BuildCurObjectReport(const Picture* current, int32_t index, const Picture& active)
{
    const Picture& picture = current ? *current : active;
    if (!current) index = -1;

    std::string text;
    if (index >= 0) {
        text += FormatInt(index + 1, 5);
        text += Text(TX_OBJECT_SELECTED);
    } else {
        text += Text(TX_NO_OBJECT);
    }
    text += IdentText(picture.ident);
    text += Text(TX_CRLF);

    AppendFlagWord(text, TX_FLAGS, picture.flags);
    AppendFlagWord(text, TX_MASKS, picture.masks);

    AppendWindowInfo(text, active);
    text += Text(TX_CRLF);

    for (int k = 0; k < int(std::size(kOptionNames)); ++k) {
        text += kOptionNames[k];
        text += FormatInt(picture.options[k], 0x40000000);
        text += Text(TX_TAB);
        if (k % 2 == 1) text += Text(TX_CRLF);
    }

    text += Text(TX_WEIGHTS_FOR);
    text += Text(TX_CRLF);
    AppendWeights(text, TX_TOP, picture.top, picture.options[OO_TOPPAL], &picture);
    AppendWeights(text, TX_MIDDLE, picture.middle, picture.options[OO_PALETT], nullptr);
    AppendWeights(text, TX_BOTTOM, picture.bottom, picture.options[OO_BOTPAL], nullptr);

    text += Text(TX_MISC_FLT);
    for (double value : picture.realParams) {
        text += FormatReal(value, 0x4000020f);
        text += Text(TX_SPACE);
    }
    text += Text(TX_CRLF);
    text += Text(TX_MISC_INT);
    for (int k = 0; k < 4; ++k) {
        text += FormatInt(picture.intParams[k], 0x40000200);
        text += Text(TX_SPACE);
    }
    text += Text(TX_CRLF);
    return text;
}

}  // namespace zel
