#include "export/bitmap_writer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace zel {
namespace {

uint32_t Read32(const std::string& s, std::size_t at)
{
    return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 |
           uint32_t(uint8_t(s[at + 2])) << 16 | uint32_t(uint8_t(s[at + 3])) << 24;
}

uint32_t Read16(const std::string& s, std::size_t at)
{
    return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8;
}

// Writes a width x height file whose row r is filled with the byte r + 1.
std::string WriteFile(int32_t width, int32_t height)
{
    std::ostringstream out(std::ios::binary);
    BitmapWriter writer(out, width, height);
    EXPECT_TRUE(writer.WriteHeader());
    for (int32_t r = 0; r < height; ++r) {
        const std::vector<uint8_t> row(3 * width, uint8_t(r + 1));
        EXPECT_TRUE(writer.WriteRow(row.data()));
    }
    EXPECT_TRUE(writer.Finish());
    EXPECT_EQ(writer.RowsWritten(), height);
    return out.str();
}

TEST(BitmapWriterTest, FileSizesCountPaddedRows)
{
    struct Case {
        int32_t width, height;
        uint32_t rowSize, fileSize;
    };
    const Case cases[] = {
        {16, 16, 48, 54 + 768},
        {17, 16, 52, 54 + 52 * 16},
        {18, 20, 56, 54 + 56 * 20},  // 54 bytes of pixels, 2 of padding
        {19, 3, 60, 54 + 180},       // 57 bytes of pixels, 3 of padding
        {20000, 20000, 60000, 54 + 60000u * 20000u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BitmapRowSize(c.width), c.rowSize) << c.width;
        EXPECT_EQ(BitmapFileSize(c.width, c.height), c.fileSize) << c.width;
    }
}

TEST(BitmapWriterTest, HeaderFields)
{
    const std::string file = WriteFile(17, 5);
    ASSERT_EQ(file.size(), 54u + 52u * 5u);
    EXPECT_EQ(file.substr(0, 2), "BM");
    struct Field {
        std::size_t offset;
        int size;
        uint32_t value;
    };
    const Field fields[] = {
        {2, 4, 54 + 52 * 5}, {6, 2, 0},  {8, 2, 0},  {10, 4, 54}, {14, 4, 40},
        {18, 4, 17},         {22, 4, 5}, {26, 2, 1}, {28, 2, 24}, {30, 4, 0},
        {34, 4, 52 * 5},     {38, 4, 0}, {42, 4, 0}, {46, 4, 0},  {50, 4, 0},
    };
    for (const Field& f : fields) {
        const uint32_t value = f.size == 2 ? Read16(file, f.offset) : Read32(file, f.offset);
        EXPECT_EQ(value, f.value) << "offset " << f.offset;
    }
}

TEST(BitmapWriterTest, RowsFollowInOrderWithZeroPadding)
{
    const std::string file = WriteFile(17, 3);
    for (int r = 0; r < 3; ++r) {
        const std::size_t start = 54 + 52 * r;
        for (std::size_t i = 0; i < 51; ++i)
            ASSERT_EQ(uint8_t(file[start + i]), r + 1) << "row " << r << " byte " << i;
        EXPECT_EQ(file[start + 51], 0) << "row " << r;
    }
}

TEST(BitmapWriterTest, WriteFailureIsReported)
{
    std::ostream broken(nullptr);
    BitmapWriter writer(broken, 16, 16);
    EXPECT_FALSE(writer.WriteHeader());
    const std::vector<uint8_t> row(48, 1);
    EXPECT_FALSE(writer.WriteRow(row.data()));
    EXPECT_FALSE(writer.Finish());
    EXPECT_EQ(writer.RowsWritten(), 0);
}

}  // namespace
}  // namespace zel
