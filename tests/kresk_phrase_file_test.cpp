#include "phrase_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "text.h"

namespace {

// The lines of the phrase file as written, one per entry from entry 1 on.
std::vector<std::string> ReadPhraseFile()
{
    std::ifstream in(KRESK_PHRASE_FILE, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

bool IsCyrillicLetter(char32_t c)
{
    return (c >= U'А' && c <= U'я') || c == U'Ё' || c == U'ё';
}

// The letters of a phrase in lower case, ё read as е.
std::u32string Letters(const std::u32string& text)
{
    std::u32string out;
    for (char32_t c : text) {
        if (!IsCyrillicLetter(c)) {
            continue;
        }
        if (c == U'Ё' || c == U'ё') {
            c = U'е';
        } else if (c < U'а') {
            c += U'а' - U'А';
        }
        out.push_back(c);
    }
    return out;
}

bool ReadsBothWays(const std::u32string& s)
{
    return std::equal(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(s.size() / 2), s.rbegin());
}

std::u32string WithoutSigns(std::u32string s)
{
    std::erase_if(s, [](char32_t c) { return c == U'ь' || c == U'ъ'; });
    return s;
}

class KreskPhraseFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        lines = ReadPhraseFile();
        ASSERT_EQ(lines.size(), 471u);
        for (const auto& line : lines) {
            texts.push_back(kresk::DecodeUtf8(line));
        }
    }

    std::vector<std::string> lines;
    std::vector<std::u32string> texts;
};

TEST_F(KreskPhraseFileTest, FirstEntryIsTheFirstBody)
{
    EXPECT_EQ(lines[0], "OOOOOOO");
}

TEST_F(KreskPhraseFileTest, ExamplesStandAtTheirIndices)
{
    EXPECT_EQ(lines[2 - 1], "Дом мод");
    EXPECT_EQ(lines[11 - 1], "Ленин ел");
    EXPECT_EQ(lines[15 - 1], "Я ем змея");
    EXPECT_EQ(lines[17 - 1], "Тело колет");
    EXPECT_EQ(lines[471 - 1], "Но невидим архангел: мороз узором лег на храм и дивен он");
}

TEST_F(KreskPhraseFileTest, OnlyRussianLettersSpacesAndTheSevenMarks)
{
    const std::u32string marks = U" ,-!?:.'";
    for (size_t i = 1; i < texts.size(); ++i) {
        const auto& t = texts[i];
        for (char32_t c : t) {
            EXPECT_TRUE(IsCyrillicLetter(c) || marks.find(c) != std::u32string::npos)
                << "entry " << i + 1 << ": " << lines[i];
        }
        EXPECT_TRUE(IsCyrillicLetter(t.front())) << "entry " << i + 1 << ": " << lines[i];
        EXPECT_EQ(t.find(U"  "), std::u32string::npos) << "entry " << i + 1 << ": " << lines[i];
        EXPECT_NE(t.back(), U' ') << "entry " << i + 1 << ": " << lines[i];
    }
}

TEST_F(KreskPhraseFileTest, EveryPhraseReadsTheSameBackwards)
{
    int signOnly = 0;
    for (size_t i = 1; i < texts.size(); ++i) {
        const std::u32string letters = Letters(texts[i]);
        if (ReadsBothWays(letters)) {
            continue;
        }
        EXPECT_TRUE(ReadsBothWays(WithoutSigns(letters))) << "entry " << i + 1 << ": " << lines[i];
        ++signOnly;
    }
    // Only a few may need a soft or hard sign set aside.
    EXPECT_LE(signOnly, 20);
}

TEST_F(KreskPhraseFileTest, LengthsFollowTheTableInOrder)
{
    const std::map<size_t, int> expected = {
        {7, 2},   {8, 10},  {9, 4},   {10, 14}, {11, 12}, {12, 28}, {13, 14}, {14, 22},
        {15, 14}, {16, 11}, {17, 22}, {18, 26}, {19, 23}, {20, 21}, {21, 16}, {22, 27},
        {23, 24}, {24, 24}, {25, 20}, {26, 24}, {27, 20}, {28, 10}, {29, 10}, {30, 13},
        {31, 5},  {32, 7},  {33, 6},  {34, 10}, {35, 2},  {36, 6},  {37, 3},  {38, 4},
        {39, 1},  {40, 1},  {41, 1},  {42, 3},  {43, 1},  {45, 1},  {46, 5},  {47, 1},
        {49, 1},  {51, 1},  {56, 1},
    };
    std::map<size_t, int> counted;
    for (size_t i = 0; i < texts.size(); ++i) {
        ++counted[texts[i].size()];
        if (i > 0) {
            EXPECT_LE(texts[i - 1].size(), texts[i].size()) << "entry " << i + 1 << ": " << lines[i];
        }
    }
    EXPECT_EQ(counted, expected);
}

TEST_F(KreskPhraseFileTest, EightTextsOccurTwiceAndNoneMore)
{
    std::map<std::string, int> seen;
    for (const auto& line : lines) {
        ++seen[line];
    }
    int twice = 0;
    for (const auto& [text, count] : seen) {
        EXPECT_LE(count, 2) << text;
        twice += count == 2 ? 1 : 0;
    }
    EXPECT_EQ(twice, 8);
}

TEST_F(KreskPhraseFileTest, NoTwoDifferentLinesShareTheirLetters)
{
    // Two lines with the same letters but different spacing or punctuation are one phrase
    // written twice; only the repeated texts above may stand twice, and then exactly alike.
    std::map<std::u32string, size_t> firstWithLetters;
    for (size_t i = 1; i < texts.size(); ++i) {
        const auto [it, inserted] = firstWithLetters.emplace(Letters(texts[i]), i);
        if (!inserted) {
            EXPECT_EQ(lines[it->second], lines[i])
                << "entries " << it->second + 1 << " and " << i + 1 << ": " << lines[it->second] << " / "
                << lines[i];
        }
    }
}

TEST_F(KreskPhraseFileTest, TheProgramHoldsTheFileAsWritten)
{
    const kresk::IntFile list;
    for (int16_t i = 1; i <= list.KolvoStrok(); ++i) {
        EXPECT_EQ(list.Stroka(i), lines[static_cast<size_t>(i - 1)]) << i;
    }
}

}  // namespace
