#include <algorithm>
#include <array>

#include "model/app_pictures.h"

namespace zel {

namespace {

using Options = std::array<int32_t, kOptionCount>;
using Filter = std::array<int32_t, 7>;
using Specials = std::array<uint32_t, 2>;

constexpr Options kDefaultOptions = {16, 68, 128, 100, 51, 2, 30, 4, 4, 4};
constexpr Filter kDefaultFilter = {0, 0, 0, 3, 44, 50, 0x30000003};
constexpr ColourWeight kDefaultMiddle[] = {
    {0xBA2E7E, 2}, {0xDC009B, 2}, {0xC500BE, 3}, {0xCC1FFF, 2}, {0x9549FF, 4}, {0x9575FD, 1},
    {0x8687FF, 8}, {0x6C86FF, 5}, {0x5B6EFF, 7}, {0x506FFF, 4}, {0x7B8AFF, 4}, {0x62A2FF, 7},
    {0x84C3FF, 5}, {0xA2B4FF, 5}, {0x78BFFA, 5}, {0xA9ECE1, 4}, {0, 0}};
constexpr ColourWeight kDefaultTop[] = {
    {0x75FFFF, 54}, {0xBBFFFF, 120}, {0xE4FFFF, 237}, {0xF1FFFF, 1}, {0, 0}};
constexpr ColourWeight kDefaultBottom[] = {
    {0x6A1A00, 18}, {0x7C3038, 18}, {0xA71B66, 14}, {0xBA2E7E, 1}, {0, 0}};
constexpr Specials kDefaultSpecials = {0x460000, 0x320000};

constexpr Options kRaisedOptions = {12, 480, 41, 595, 4, 152, 0, 48, 4, 4};
constexpr ColourWeight kRaisedMiddle[] = {
    {0x000000, 40}, {0xFFFFDE, 40}, {0x000000, 40}, {0xFFFFD0, 40}, {0x000000, 40},
    {0xFFFFC2, 40}, {0x000000, 40}, {0xFFFFB4, 40}, {0x000000, 40}, {0xFFFFA6, 40},
    {0x000000, 40}, {0x4E4E1E, 40}, {0, 0}};
constexpr ColourWeight kRaisedTop[] = {
    {0x304E1E, 251}, {0xFFFF00, 443}, {0xE7830B, 678}, {0xB60000, 1}, {0, 0}};

constexpr Options kSunkenOptions = {9, 400, 90, 704, 346, 3, 0, 64, 4, 4};
constexpr Filter kSunkenFilter = {0, 0, 2, 3, 0, 0, 0};
constexpr ColourWeight kSunkenMiddle[] = {
    {0x000000, 45}, {0x003C7B, 45}, {0x3275F0, 45}, {0x3275FF, 45}, {0x1154CF, 44},
    {0x003C75, 44}, {0x001958, 44}, {0x000000, 44}, {0x002E66, 44}, {0, 0}};
constexpr ColourWeight kSunkenTop[] = {
    {0x003E76, 982}, {0xC4FFE8, 1264}, {0x97FFC8, 1264}, {0x68FF9D, 1546}, {0, 0}};
constexpr ColourWeight kSunkenBottom[] = {
    {0x3275FF, 125}, {0x3275EB, 44}, {0x3287FF, 176}, {0x000000, 1}, {0, 0}};
constexpr Specials kSunkenSpecials = {0xEBFFE3, 0x000000};

constexpr Options kDarkOptions = {16, 32, 98, 65, 55, 10, 0, 5, 4, 4};
constexpr ColourWeight kDarkMiddle[] = {
    {0x9400E6, 16}, {0x0000FF, 16}, {0x4646FF, 16}, {0x10ACFF, 16}, {0x1AD1FF, 16},
    {0x4AFFFF, 16}, {0x00FFF1, 16}, {0x00FFA2, 16}, {0x00FF00, 16}, {0x82FF00, 16},
    {0xCDFF00, 16}, {0xFFD233, 16}, {0xFFB20B, 16}, {0xFF5500, 16}, {0xFF3D8A, 16},
    {0xFF00C3, 16}, {0, 0}};
constexpr ColourWeight kDarkTop[] = {
    {0x140032, 29}, {0xBA6C00, 105}, {0xFFFF97, 290}, {0xFFFF00, 1}, {0, 0}};
constexpr ColourWeight kDarkBottom[] = {
    {0x100079, 12}, {0x0B0069, 18}, {0x10004C, 24}, {0x140032, 1}, {0, 0}};

constexpr Options kDesignOptions = {16, 32, 128, 124, 4, 2, 0, 1, 4, 4};
constexpr ColourWeight kDesignMiddle[] = {
    {0x3264FF, 1}, {0x3275F0, 1}, {0x3287E1, 1}, {0x3296D2, 1}, {0x32A5D2, 1}, {0x32B4E1, 1},
    {0x3CD2F0, 1}, {0x46FAFF, 1}, {0x64FAF5, 1}, {0x96F0E6, 1}, {0xC8DCC8, 1}, {0xDCC8A0, 1},
    {0xDC8C8C, 1}, {0xAA82AA, 1}, {0x7878C8, 1}, {0x466EE1, 1}, {0, 0}};

constexpr Options kDeskTopOptions = {8, 76, 100, 100, 36, 3, 0, 4, 4, 4};
constexpr Filter kDeskTopFilter = {0, 0, 3, 0, 0, 0, 0};
constexpr Specials kDeskTopSpecials = {0xEBFFE3, 0x000000};

constexpr Options kSet1Options = {8, 64, 127, 100, 16, 2, 0, 1, 4, 4};
constexpr ColourWeight kSet1Middle[] = {
    {0x97832B, 4}, {0x334090, 4}, {0x000051, 4}, {0x4F6DCC, 20}, {0x6243A2, 4},
    {0x000051, 4}, {0x646EBE, 20}, {0xF5FFFF, 4}, {0, 0}};
constexpr ColourWeight kSet1Top[] = {
    {0x2D41A0, 9}, {0x6478B4, 9}, {0x6478C8, 9}, {0xFFF5FF, 1}, {0, 0}};
constexpr ColourWeight kSet1Bottom[] = {
    {0xAA8C00, 5}, {0xFFF51E, 5}, {0x968200, 5}, {0x97832B, 1}, {0, 0}};

constexpr Options kSet2Options = {16, 256, 320, 292, 36, 2, 0, 2, 4, 4};
constexpr ColourWeight kSet2Bottom[] = {
    {0x630032, 12}, {0x960063, 18}, {0x9600B4, 24}, {0x9600E6, 1}, {0, 0}};

constexpr Options kSet3Options = {16, 48, 127, 100, 32, 2, 0, 1, 4, 4};
constexpr ColourWeight kSet3Middle[] = {
    {0x000083, 3}, {0xA096E6, 3}, {0xC8DCC8, 3}, {0xDCC8A0, 3}, {0xDC8C8C, 3}, {0xA179A1, 3},
    {0x6B6BBB, 3}, {0x3860D3, 3}, {0x2759F4, 3}, {0x3275F0, 3}, {0x3287E1, 3}, {0x9A6FDB, 3},
    {0xBD3BF2, 3}, {0xF336F3, 3}, {0xB722EE, 3}, {0x787FFF, 3}, {0, 0}};
constexpr ColourWeight kSet3Top[] = {
    {0xBCC3F6, 9}, {0x6EFFFF, 9}, {0x43FFFF, 9}, {0xFFFFFF, 1}, {0, 0}};
constexpr ColourWeight kSet3Bottom[] = {
    {0x0000E7, 8}, {0x0000B9, 8}, {0x000083, 8}, {0x000046, 1}, {0, 0}};

constexpr Options kSet4Options = {12, 48, 127, 124, 4, 0, 0, 1, 4, 4};
constexpr ColourWeight kSet4Middle[] = {
    {0x00FF00, 4}, {0x000000, 4}, {0xFFFF00, 4}, {0xFFFFFF, 4}, {0x0000FF, 4}, {0x000000, 4},
    {0xFF00FF, 4}, {0xFFFFFF, 4}, {0xFF0000, 4}, {0x000000, 4}, {0x00FFFF, 4}, {0xFFFFFF, 4},
    {0, 0}};
// Also the top and bottom lists of "Last used".
constexpr ColourWeight kSet4Top[] = {
    {0x000000, 4}, {0x370000, 4}, {0x9B3200, 4}, {0xC83200, 1}, {0, 0}};

constexpr Options kLastUsedOptions = {2, 32, 127, 124, 4, 0, 0, 1, 4, 4};
constexpr ColourWeight kLastUsedMiddle[] = {{0xFFDC96, 16}, {0x000000, 16}, {0, 0}};

constexpr std::array<PictureTemplate, kTemplateCount> kTemplates = {{
    {0xF0600, nullptr, kDefaultOptions.data(), kDefaultFilter.data(), kDefaultMiddle, kDefaultTop,
     kDefaultBottom, kDefaultSpecials.data()},
    {0x50000, nullptr, kRaisedOptions.data(), nullptr, kRaisedMiddle, kRaisedTop, nullptr,
     nullptr},
    {0x270600, nullptr, kSunkenOptions.data(), kSunkenFilter.data(), kSunkenMiddle, kSunkenTop,
     kSunkenBottom, kSunkenSpecials.data()},
    {0x70100, nullptr, kDarkOptions.data(), nullptr, kDarkMiddle, kDarkTop, kDarkBottom, nullptr},
    {0x40000, nullptr, kDesignOptions.data(), nullptr, kDesignMiddle, nullptr, nullptr, nullptr},
    {0x74200, nullptr, kDeskTopOptions.data(), kDeskTopFilter.data(), nullptr, nullptr, nullptr,
     kDeskTopSpecials.data()},
    {0x70000, nullptr, kSet1Options.data(), nullptr, kSet1Middle, kSet1Top, kSet1Bottom, nullptr},
    {0x70000, nullptr, kSet2Options.data(), nullptr, kDarkMiddle, kDarkTop, kSet2Bottom, nullptr},
    {0x70000, nullptr, kSet3Options.data(), nullptr, kSet3Middle, kSet3Top, kSet3Bottom, nullptr},
    {0x40000, nullptr, kSet4Options.data(), nullptr, kSet4Middle, kSet4Top, nullptr, nullptr},
    {0x40000, nullptr, kLastUsedOptions.data(), nullptr, kLastUsedMiddle, kSet4Top, kSet4Top,
     nullptr},
    {0x40000, nullptr, kDesignOptions.data(), nullptr, kDesignMiddle, nullptr, kSet3Bottom,
     nullptr},
}};

constexpr std::array<const char*, kTemplateCount> kTemplateNames = {
    "Default", "Raised", "Sunken", "Dark", "Design", "Desk top",
    "Set1", "Set2", "Set3", "Set4", "Last used", "Last doc",
};

struct DeskTopStep {
    int32_t step;
    int32_t weight;
};
constexpr std::array<DeskTopStep, 8> kDeskTopMiddle = {
    {{14, 10}, {15, 10}, {16, 10}, {17, 10}, {18, 9}, {19, 9}, {19, 9}, {19, 9}}};
constexpr std::array<DeskTopStep, 4> kDeskTopTop = {{{19, 100}, {22, 100}, {26, 99}, {0, 1}}};
constexpr std::array<DeskTopStep, 4> kDeskTopBottom = {{{0, 12}, {4, 12}, {8, 11}, {14, 1}}};

enum class Shading { Light, Normal, Dark };

// A light background is darkened, a dark one lightened twice as fast, any other one lightened.
Shading ShadingOf(uint32_t background)
{
    bool anyHigh = false;
    bool anyLow = false;
    for (int shift = 0; shift < 24; shift += 8) {
        const int32_t byte = int32_t((background >> shift) & 0xFF);
        anyHigh = anyHigh || byte >= 224;
        anyLow = anyLow || byte < 15;
    }
    if (anyHigh)
        return Shading::Light;
    return anyLow ? Shading::Dark : Shading::Normal;
}

uint32_t Shade(uint32_t background, Shading shading, int32_t step)
{
    uint32_t colour = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int32_t byte = int32_t((background >> shift) & 0xFF);
        int32_t shaded = 0;
        switch (shading) {
        case Shading::Light: shaded = std::max(byte - step, 0); break;
        case Shading::Normal: shaded = std::min(byte + step, 255); break;
        case Shading::Dark: shaded = std::min(byte + 2 * step, 255); break;
        }
        colour |= uint32_t(shaded) << shift;
    }
    return colour;
}

template <std::size_t N, std::size_t M>
void FillDeskTopList(std::array<ColourWeight, N>& list, const std::array<DeskTopStep, M>& steps,
                     uint32_t background, Shading shading)
{
    static_assert(N == M + 1, "a list holds its entries and the terminating pair");
    for (std::size_t i = 0; i < M; ++i)
        list[i] = ColourWeight{Shade(background, shading, steps[i].step), steps[i].weight};
    list[M] = ColourWeight{0, 0};
}

}  // namespace

const PictureTemplate& BuiltInTemplate(TemplateId id)
{
    return kTemplates.at(std::size_t(id));
}

const char* TemplateName(TemplateId id)
{
    return kTemplateNames.at(std::size_t(id));
}

DeskTopLists MakeDeskTopLists(uint32_t background)
{
    const Shading shading = ShadingOf(background);
    DeskTopLists lists{};
    FillDeskTopList(lists.middle, kDeskTopMiddle, background, shading);
    FillDeskTopList(lists.top, kDeskTopTop, background, shading);
    FillDeskTopList(lists.bottom, kDeskTopBottom, background, shading);
    return lists;
}

PictureTemplate DeskTopTemplate(const DeskTopLists& lists)
{
    PictureTemplate t = BuiltInTemplate(TemplateId::DeskTop);
    t.middle = lists.middle.data();
    t.top = lists.top.data();
    t.bottom = lists.bottom.data();
    return t;
}

}  // namespace zel
