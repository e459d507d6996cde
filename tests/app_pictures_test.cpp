#include "model/app_pictures.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "test_pictures.h"

namespace zel {
namespace {

int ListLength(const ColourWeight* list)
{
    int n = 0;
    while (list[n].weight != 0)
        ++n;
    return n;
}

TEST(TemplateTest, Names)
{
    const char* expected[kTemplateCount] = {"Default", "Raised", "Sunken", "Dark",
                                            "Design",  "Desk top", "Set1", "Set2",
                                            "Set3",    "Set4",   "Last used", "Last doc"};
    for (int i = 0; i < kTemplateCount; ++i)
        EXPECT_EQ(std::string(TemplateName(TemplateId(i))), expected[i]);
}

TEST(TemplateTest, DefaultData)
{
    const PictureTemplate& t = BuiltInTemplate(TemplateId::Default);
    EXPECT_EQ(t.flags, 0xF0600u);
    EXPECT_EQ(t.window, nullptr);
    EXPECT_EQ(t.middle[0].color, 0xBA2E7Eu);
    EXPECT_EQ(t.middle[0].weight, 2);
    EXPECT_EQ(t.middle[6].color, 0x8687FFu);
    EXPECT_EQ(t.middle[6].weight, 8);
    EXPECT_EQ(ListLength(t.middle), 16);
    EXPECT_EQ(t.top[2].color, 0xE4FFFFu);
    EXPECT_EQ(t.top[2].weight, 237);
    EXPECT_EQ(ListLength(t.top), 4);
    EXPECT_EQ(t.bottom[0].color, 0x6A1A00u);
    EXPECT_EQ(t.specials[0], 0x460000u);
    EXPECT_EQ(t.specials[1], 0x320000u);
    EXPECT_EQ(t.options[OO_BORDER], 30);
    EXPECT_EQ(t.options[10], 0);
    EXPECT_EQ(t.filter[3], 3);
    EXPECT_EQ(t.filter[6], 0x30000003);

    Picture p;
    p.Reset(&t);
    EXPECT_EQ(p.options[OO_COLORS], 68);
    EXPECT_EQ(p.options[OO_UPPER], 100);
    EXPECT_EQ(p.options[OO_LOWER], 51);
    EXPECT_EQ(p.intParams[IP_SHADE], 3);
    EXPECT_EQ(p.intParams[IP_BASE_X], 44);
    EXPECT_EQ(p.intParams[IP_BASE_Z], 0x30000003);
    EXPECT_EQ(p.upperColor, (PaletteEntry{0x460000, 1}));
    EXPECT_EQ(p.borderColor, (PaletteEntry{0x320000, 1}));
}

TEST(TemplateTest, AbsentPartsAndSharedLists)
{
    const PictureTemplate& raised = BuiltInTemplate(TemplateId::Raised);
    EXPECT_EQ(raised.filter, nullptr);
    EXPECT_EQ(raised.bottom, nullptr);
    EXPECT_EQ(raised.specials, nullptr);
    EXPECT_EQ(raised.top[2].color, 0xE7830Bu);
    EXPECT_EQ(raised.top[2].weight, 678);
    EXPECT_EQ(ListLength(raised.middle), 12);

    const PictureTemplate& sunken = BuiltInTemplate(TemplateId::Sunken);
    EXPECT_EQ(sunken.flags, 0x270600u);
    EXPECT_EQ(ListLength(sunken.middle), 9);
    EXPECT_EQ(sunken.top[3].weight, 1546);
    EXPECT_EQ(sunken.specials[0], 0xEBFFE3u);

    const PictureTemplate& desk = BuiltInTemplate(TemplateId::DeskTop);
    EXPECT_EQ(desk.flags, 0x74200u);
    EXPECT_EQ(desk.middle, nullptr);
    EXPECT_EQ(desk.top, nullptr);
    EXPECT_EQ(desk.bottom, nullptr);
    EXPECT_EQ(desk.filter[2], 3);

    const PictureTemplate& set2 = BuiltInTemplate(TemplateId::Set2);
    EXPECT_EQ(set2.middle[15].color, 0xFF00C3u);
    EXPECT_EQ(set2.middle[15].weight, 16);
    EXPECT_EQ(set2.top[2].color, 0xFFFF97u);
    EXPECT_EQ(set2.bottom[0].color, 0x630032u);

    const PictureTemplate& lastDoc = BuiltInTemplate(TemplateId::LastDocPalette);
    EXPECT_EQ(lastDoc.flags, 0x40000u);
    EXPECT_EQ(lastDoc.middle[0].color, 0x3264FFu);
    EXPECT_EQ(lastDoc.top, nullptr);
    EXPECT_EQ(lastDoc.bottom[0].color, 0x0000E7u);
    EXPECT_EQ(lastDoc.bottom[3].weight, 1);
}

TEST(AppPicturesTest, FillFromTemplates)
{
    AppPictureTable table;
    table[8].options[OO_ITERAT] = 9;
    table[0].flags = 1;
    FillAppPictures(table);

    Picture announce = TemplatePicture(TemplateId::Default);
    EXPECT_EQ(table[AP_ANNOUNCE], announce);
    EXPECT_EQ(table[AP_STORED_ANNOUNCE], announce);
    EXPECT_EQ(table[7], Picture());
    EXPECT_EQ(table[8], Picture());

    const Picture& lastUsed = table[AP_LAST_USED];
    EXPECT_EQ(lastUsed.options[OO_PALETT], 2);
    EXPECT_EQ(lastUsed.options[OO_UPPER], 114);
    EXPECT_EQ(lastUsed.options[OO_LOWER], 13);
    EXPECT_EQ(lastUsed.bottom[2], (PaletteEntry{0x9B3200, 4}));

    const Picture& docPalette = table[AP_DOC_PALETTE];
    EXPECT_EQ(docPalette.middle[1], (PaletteEntry{0x3275F0, 1}));
    EXPECT_EQ(docPalette.options[OO_LOWER], 25);
    EXPECT_EQ(docPalette.options[OO_UPPER], 124);
    EXPECT_EQ(docPalette.top[0].color, 0xFFC0C0u);

    EXPECT_EQ(table[AP_SET1].middle[3], (PaletteEntry{0x4F6DCC, 20}));
    EXPECT_EQ(table[AP_SET2].options[OO_UPPER], 215);
    EXPECT_EQ(table[AP_SET3].middle[15], (PaletteEntry{0x787FFF, 3}));
    EXPECT_EQ(table[AP_SET4].options[OO_PALETT], 12);
    EXPECT_EQ(table[AP_SET4].flags, 0x40000u);
}

struct DeskTopCase {
    const char* name;
    uint32_t background;
    // Colours of middle[0] (step 14), middle[7] (19), top[2] (26), top[3] (0), bottom[3] (14).
    uint32_t middle0, middle7, top2, top3, bottom3;
};

const DeskTopCase kDeskTopCases[] = {
    {"normal", 0x808080, 0x8E8E8E, 0x939393, 0x9A9A9A, 0x808080, 0x8E8E8E},
    {"normalJustBelowLight", 0x0F0FDF, 0x1D1DED, 0x2222F2, 0x2929F9, 0x0F0FDF, 0x1D1DED},
    {"light", 0xF0C080, 0xE2B272, 0xDDAD6D, 0xD6A666, 0xF0C080, 0xE2B272},
    {"lightNotBelowZero", 0x0500E0, 0x0000D2, 0x0000CD, 0x0000C6, 0x0500E0, 0x0000D2},
    {"lightWinsOverDark", 0x0E10E0, 0x0002D2, 0x0000CD, 0x0000C6, 0x0E10E0, 0x0002D2},
    {"dark", 0x0E0F0F, 0x2A2B2B, 0x343535, 0x424343, 0x0E0F0F, 0x2A2B2B},
    {"darkNotAbove255", 0x00DF05, 0x1CFB21, 0x26FF2B, 0x34FF39, 0x00DF05, 0x1CFB21},
};

void PrintTo(const DeskTopCase& c, std::ostream* os)
{
    *os << c.name;
}

class DeskTopListsTest : public ::testing::TestWithParam<DeskTopCase> {};

TEST_P(DeskTopListsTest, ShadesTheBackground)
{
    const DeskTopCase& c = GetParam();
    const DeskTopLists lists = MakeDeskTopLists(c.background);
    EXPECT_EQ(lists.middle[0].color, c.middle0);
    EXPECT_EQ(lists.middle[7].color, c.middle7);
    EXPECT_EQ(lists.top[2].color, c.top2);
    EXPECT_EQ(lists.top[3].color, c.top3);
    EXPECT_EQ(lists.bottom[0].color, c.background);
    EXPECT_EQ(lists.bottom[3].color, c.bottom3);
}

INSTANTIATE_TEST_SUITE_P(Backgrounds, DeskTopListsTest, ::testing::ValuesIn(kDeskTopCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DeskTopTemplateTest, DerivedListsMatchTheTemplateOptions)
{
    const DeskTopLists lists = MakeDeskTopLists(0x808080);
    const int32_t middleWeights[] = {10, 10, 10, 10, 9, 9, 9, 9, 0};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(lists.middle[i].weight, middleWeights[i]) << i;
    EXPECT_EQ(lists.top[0].weight, 100);
    EXPECT_EQ(lists.top[2].weight, 99);
    EXPECT_EQ(lists.top[4].weight, 0);
    EXPECT_EQ(lists.bottom[2].weight, 11);
    EXPECT_EQ(lists.bottom[4].weight, 0);

    const PictureTemplate t = DeskTopTemplate(lists);
    Picture p;
    p.Reset(&t);
    EXPECT_EQ(p.flags, 0x74200u);
    EXPECT_EQ(p.options[OO_PALETT], 8);
    EXPECT_EQ(p.options[OO_COLORS], 76);
    EXPECT_EQ(p.options[OO_UPPER], 100);
    EXPECT_EQ(p.options[OO_LOWER], 36);
    EXPECT_EQ(p.options[OO_EXPAND], 4);
    EXPECT_EQ(p.intParams[IP_SMOOTH_SHIFT], 3);
    EXPECT_EQ(p.upperColor.color, 0xEBFFE3u);
    EXPECT_EQ(p.middle[4], (PaletteEntry{0x929292, 9}));
    EXPECT_EQ(p.middle[8], (PaletteEntry{0, 1}));
}

}  // namespace
}  // namespace zel
