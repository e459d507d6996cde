#include "numbers/text_table.h"

#include <array>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace zel {
namespace {

TEST(TextTableTest, SampleTexts)
{
    struct Case {
        int index;
        const char* text;
    };
    const Case cases[] = {
        {1, "Ready"},
        {2, "\r\n"},
        {4, " "},
        {5, "\t@"},
        {12, "key HKEY_CURRENT_USER\\Software"},
        {13, " work buffer - no memory. Error: "},
        {14, "\r\n\t  -------- Message ----------------------------\r\n"},
        {15, "\r\n\t  ----------------------------------------------------\r\n\r\n"},
        {22, "\r\n\r\n-------- Misc -------------------------\r\nTdec\t"},
        {26, "\r\nTstr\t->"},
        {30, "\t\tIterations max\t"},
        {47, "\tS:\t"},
        {55, "Magneta"},
        {62, "Set mark"},
        {63, "Create a new document"},
        {78, "Picture/palette locator"},
        {79, "Invalid document format "},
        {81, "Unknown document item "},
        {99, "Cancel"},
        {101, "File already exists. Overwrite it ? "},
        {116, " Approx time reminder"},
        {120, "Enable \"Base\" option"},
        {128, "Set annonce picture to \"rised\""},
        {184, "Enable/Disable \"Makh\" filter"},
        {193, "Change  Z-value at base center"},
        {199, "Show/Hide calculator"},
        {200, "Exit dialog"},
        {201, "Guard_of_list"},
        {202, "End_of_list"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(Text(c.index), c.text) << "index " << c.index;
}

TEST(TextTableTest, NamedIndices)
{
    EXPECT_STREQ(Text(TX_READY), "Ready");
    EXPECT_STREQ(Text(TX_CANT_OPEN), "Can't open ");
    EXPECT_STREQ(Text(TX_MESSAGE_HEAD), Text(14));
    EXPECT_STREQ(Text(TX_INTERNAL_ERRORS), "\r\nInternal errors: ");
    EXPECT_STREQ(Text(TX_URGENT_TITLE), "Urgent - Zel");
    EXPECT_STREQ(Text(TX_NO_OBJECT), "No object selected ident: ");
    EXPECT_STREQ(Text(TX_OBJECT_SELECTED), " - object selected ident: ");
    EXPECT_STREQ(Text(TX_BLUE), "Blue");
    EXPECT_STREQ(Text(TX_YELLOW), "Yellow");
    EXPECT_STREQ(Text(TX_SET_MARK), "Set mark");
    EXPECT_STREQ(Text(TX_UNSUPPORTED_VERSION), "Unsupported document version ");
    EXPECT_STREQ(Text(TX_END), "End_of_list");
}

TEST(TextTableTest, CountAndMissingIndices)
{
    EXPECT_EQ(kTextCount, 203);
    EXPECT_STREQ(Text(0), "");
    EXPECT_STREQ(Text(-1), "");
    EXPECT_STREQ(Text(203), "");
    EXPECT_STREQ(Text(100000), "");
    for (int i = 1; i < kTextCount; ++i)
        EXPECT_GT(std::strlen(Text(i)), 0u) << "index " << i;
}

TEST(ColorTextTest, ThreeDigitBytesAndMean)
{
    struct Case {
        uint32_t color;
        const char* text;
    };
    const Case cases[] = {
        {0x00FF8000, "r:000 g:128 b:255 s:127"},
        {0x00000000, "r:000 g:000 b:000 s:000"},
        {0x00FFFFFF, "r:255 g:255 b:255 s:255"},
        {0x00010203, "r:003 g:002 b:001 s:002"},
        // The top byte is not part of the colour.
        {0xFF00000A, "r:010 g:000 b:000 s:003"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColorText(c.color), c.text) << std::hex << c.color;
}

TEST(ColorTextTest, IntoABufferWithReturnedEnd)
{
    std::array<char, 32> buffer;
    buffer.fill('X');
    char* end = ColorText(buffer, 0x00FF8000);
    EXPECT_STREQ(buffer.data(), "r:000 g:128 b:255 s:127");
    EXPECT_EQ(end, buffer.data() + 23);

    buffer.fill('X');
    end = ColorText(std::span(buffer).first(10), 0x00FF8000);
    EXPECT_STREQ(buffer.data(), "r:000 g:1");
    EXPECT_EQ(end, buffer.data() + 9);
    EXPECT_EQ(buffer[10], 'X');
}

}  // namespace
}  // namespace zel
