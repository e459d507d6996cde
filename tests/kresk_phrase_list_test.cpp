#include "phrase_list.h"

#include <gtest/gtest.h>

#include "kresk_fixed_random.h"
#include "text.h"

namespace {

using kresk::IntFile;

TEST(KreskPhraseListTest, ExamplesComeOutUpperCased)
{
    const IntFile list;
    EXPECT_EQ(list.KolvoStrok(), 471);
    EXPECT_EQ(list.IString(1), U"OOOOOOO");
    EXPECT_EQ(list.IString(2), U"ДОМ МОД");
    EXPECT_EQ(list.IString(11), U"ЛЕНИН ЕЛ");
    EXPECT_EQ(list.IString(15), U"Я ЕМ ЗМЕЯ");
    EXPECT_EQ(list.IString(17), U"ТЕЛО КОЛЕТ");
    EXPECT_EQ(list.IString(471), U"НО НЕВИДИМ АРХАНГЕЛ: МОРОЗ УЗОРОМ ЛЕГ НА ХРАМ И ДИВЕН ОН");
    EXPECT_EQ(list.Stroka(15), "Я ем змея");
}

TEST(KreskPhraseListTest, IndexZeroAndIndicesOutsideTheListAreEmpty)
{
    const IntFile list;
    EXPECT_EQ(list.IString(0), U"");
    EXPECT_EQ(list.IString(472), U"");
    EXPECT_EQ(list.IString(-1), U"");
}

TEST(KreskPhraseListTest, EveryEntryIsFilled)
{
    const IntFile list;
    for (int16_t i = 1; i <= list.KolvoStrok(); ++i) {
        EXPECT_GE(list.IString(i).size(), 7u) << i;
    }
}

TEST(KreskTextTest, UpperCasesCyrillicAndLatinOnly)
{
    EXPECT_EQ(kresk::UpperText(U"ёжик, Zebra-яблоко ъ!"), U"ЁЖИК, ZEBRA-ЯБЛОКО Ъ!");
    EXPECT_EQ(kresk::UpperText(U"абвгдеёжзийклмнопрстуфхцчшщъыьэюя"),
              U"АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ");
    EXPECT_EQ(kresk::UpperText(U"0123 ,.:?!'-"), U"0123 ,.:?!'-");
}

TEST(KreskTextTest, DecodingSurvivesBrokenText)
{
    EXPECT_EQ(kresk::DecodeUtf8("\xD0\x94ом"), U"Дом");
    EXPECT_EQ(kresk::DecodeUtf8("a\xFF" "b"), U"a\uFFFDb");
    EXPECT_EQ(kresk::DecodeUtf8("a\xD0"), U"a\uFFFD");
    EXPECT_EQ(kresk::DecodeUtf8("\xD0" "a"), U"\uFFFDa");
    EXPECT_EQ(kresk::EncodeUtf8(U"Ёж"), "\xD0\x81\xD0\xB6");
}

struct NextCase {
    int current;
    bool scattered;
    double random;
    int expected;
};

TEST(KreskNextPhraseTest, IncreasingOrderStepsOneToThree)
{
    const NextCase cases[] = {
        {1, false, 0.0, 2},         {1, false, 0.3333, 2},   {1, false, 0.34, 3},
        {1, false, 0.6666, 3},      {1, false, 0.67, 4},     {1, false, 0.999999, 4},
        {470, false, 0.0, 471},     {470, false, 0.5, 472},  {470, false, 0.9, 473},
    };
    for (const auto& c : cases) {
        FixedRandom random{c.random};
        EXPECT_EQ(kresk::NextPhraseIndex(c.current, c.scattered, random), c.expected)
            << c.current << " " << c.random;
        EXPECT_EQ(random.Taken(), 1u);
    }
}

TEST(KreskNextPhraseTest, ScatteredOrderPicksAnyEntry)
{
    const NextCase cases[] = {
        {5, true, 0.0, 1},        {5, true, 0.5, 236},      {5, true, 0.999999, 471},
        {471, true, 0.0021, 1},   {471, true, 0.00213, 2},  {300, true, 0.1, 48},
    };
    for (const auto& c : cases) {
        FixedRandom random{c.random};
        EXPECT_EQ(kresk::NextPhraseIndex(c.current, c.scattered, random), c.expected)
            << c.current << " " << c.random;
    }
}

}  // namespace
