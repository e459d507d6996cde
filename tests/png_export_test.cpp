// PNG output: the same pixels as the bitmap, decoded by Qt's own reader; no scratch file left.
#include "export/png_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include <QImage>

#include "export/bitmap_writer.h"
#include "export/export_cli.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

class PngExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               ("zel_png_" + std::string(info->name()) + "_" + std::to_string(std::random_device{}()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    int Run(const std::vector<std::string>& args, bool withPng = true, bool interrupt = false)
    {
        out_.str("");
        err_.str("");
        CommandLineIo io{out_, err_, false, [interrupt] { return interrupt; }};
        if (withPng)
            io.pngWriter = MakePngWriter;
        return RunCommandLine(args, io);
    }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    static std::string ReadAll(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path dir_;
    std::ostringstream out_, err_;
};

// Pixel (x, y), y counted from the top, of a 24-bit bitmap file as 0xRRGGBB.
uint32_t BitmapPixel(const std::string& file, int width, int height, int x, int y)
{
    const std::size_t rowSize = BitmapRowSize(width);
    const std::size_t at = kBitmapHeaderSize + rowSize * std::size_t(height - 1 - y) + 3 * std::size_t(x);
    return uint32_t(uint8_t(file[at + 2])) << 16 | uint32_t(uint8_t(file[at + 1])) << 8 |
           uint8_t(file[at]);
}

TEST_F(PngExportTest, PngPixelsEqualBitmapPixels)
{
    struct Case {
        const char* templ;
        int width, height;
    };
    // Odd widths pad the bitmap's rows; Design and the sets switch filters and the Base on.
    const Case cases[] = {
        {"Default", 16, 16}, {"Default", 17, 23}, {"Design", 97, 61},
        {"Raised", 64, 48},  {"Set3", 33, 70},    {"Dark", 120, 17},
    };
    for (const Case& c : cases) {
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        SCOPED_TRACE(std::string(c.templ) + " " + size);
        ASSERT_EQ(Run({"--export", Path("p.bmp"), "--size", size, "--template", c.templ}), kExitOk);
        ASSERT_EQ(Run({"--export", Path("p.png"), "--size", size, "--template", c.templ}), kExitOk)
            << err_.str();
        EXPECT_EQ(Entries(), (std::vector<std::string>{"p.bmp", "p.png"}));

        QImage png;
        ASSERT_TRUE(png.load(QString::fromStdString(Path("p.png")), "PNG"));
        ASSERT_EQ(png.width(), c.width);
        ASSERT_EQ(png.height(), c.height);
        EXPECT_FALSE(png.hasAlphaChannel());
        const std::string bmp = ReadAll(Path("p.bmp"));
        ASSERT_EQ(bmp.size(), BitmapFileSize(c.width, c.height));
        int differing = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                differing += (png.pixel(x, y) & 0xFFFFFF) != BitmapPixel(bmp, c.width, c.height, x, y);
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(PngExportTest, PngNameIsRecognisedInAnyCase)
{
    EXPECT_EQ(ImageFormatForName("a.png"), ImageFormat::Png);
    EXPECT_EQ(ImageFormatForName("/x/A.PnG"), ImageFormat::Png);
    EXPECT_EQ(ImageFormatForName(".png"), ImageFormat::Png);
    EXPECT_EQ(ImageFormatForName("a.bmp"), ImageFormat::Bitmap);
    EXPECT_EQ(ImageFormatForName("a.png.bmp"), ImageFormat::Bitmap);
    EXPECT_EQ(ImageFormatForName("apng"), ImageFormat::Bitmap);
    EXPECT_EQ(ImageFormatForName("png"), ImageFormat::Bitmap);
    EXPECT_EQ(ImageFormatForName(""), ImageFormat::Bitmap);

    ASSERT_EQ(Run({"--export", Path("upper.PNG"), "--size", "16x16"}), kExitOk);
    QImage png;
    EXPECT_TRUE(png.load(QString::fromStdString(Path("upper.PNG")), "PNG"));
}

TEST_F(PngExportTest, InterruptedPngExportLeavesTheOldFileAndNoScratch)
{
    {
        std::ofstream old(Path("out.png"), std::ios::binary);
        old << "old picture";
    }
    EXPECT_EQ(Run({"--export", Path("out.png"), "--size", "64x64"}, true, true), kExitInterrupted);
    EXPECT_EQ(ReadAll(Path("out.png")), "old picture");
    EXPECT_EQ(Entries(), std::vector<std::string>{"out.png"});
}

TEST_F(PngExportTest, WithoutAPngWriterPngNamesAreRefused)
{
    EXPECT_EQ(Run({"--export", Path("out.png"), "--size", "16x16"}, false), kExitIoError);
    EXPECT_NE(err_.str().find("PNG"), std::string::npos) << err_.str();
    EXPECT_TRUE(Entries().empty());
}

// A stream that takes `room` bytes and then fails.
class FullBuffer : public std::streambuf {
public:
    explicit FullBuffer(std::size_t room) : room_(room) {}

protected:
    int_type overflow(int_type ch) override
    {
        if (room_ == 0)
            return traits_type::eof();
        --room_;
        return ch;
    }
    std::streamsize xsputn(const char*, std::streamsize n) override
    {
        const auto taken = std::min<std::streamsize>(n, std::streamsize(room_));
        room_ -= std::size_t(taken);
        return taken;
    }

private:
    std::size_t room_;
};

TEST_F(PngExportTest, WriterFailuresAreReportedAndTheScratchGoes)
{
    const int width = 40, height = 30;
    // Varied bytes, so that the pixels do not compress into a few bytes.
    std::vector<uint8_t> row(3 * width);
    for (std::size_t i = 0; i < row.size(); ++i)
        row[i] = uint8_t(i * 37 + i / 7);
    struct Case {
        std::size_t room;  // bytes the stream takes
        int rows;          // rows handed over before Finish
    };
    // A full disk at the signature, in the middle of the pixels; too few rows.
    const Case cases[] = {{0, height}, {200, height}, {1 << 20, height - 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room);
        FullBuffer buffer(c.room);
        std::ostream out(&buffer);
        {
            PngWriter writer(out, width, height, Path("target.png"));
            ASSERT_TRUE(writer.WriteHeader());
            for (int r = 0; r < c.rows; ++r)
                ASSERT_TRUE(writer.WriteRow(row.data()));
            EXPECT_FALSE(writer.Finish());
            EXPECT_FALSE(writer.Finish());
        }
        EXPECT_TRUE(Entries().empty());
    }
}

TEST_F(PngExportTest, AnExistingScratchNameIsLeftAlone)
{
    {
        std::ofstream other(Path("target.png.rows.tmp"), std::ios::binary);
        other << "someone else's";
    }
    std::ostringstream out(std::ios::binary);
    const int width = 16, height = 16;
    std::vector<uint8_t> row(3 * width);
    PngWriter writer(out, width, height, Path("target.png"));
    ASSERT_TRUE(writer.WriteHeader());
    EXPECT_EQ(writer.ScratchPath(), Path("target.png.1.rows.tmp"));
    for (int r = 0; r < height; ++r) {
        std::fill(row.begin(), row.end(), uint8_t(r * 16));
        ASSERT_TRUE(writer.WriteRow(row.data()));
    }
    ASSERT_TRUE(writer.Finish());
    EXPECT_EQ(ReadAll(Path("target.png.rows.tmp")), "someone else's");
    EXPECT_EQ(Entries(), std::vector<std::string>{"target.png.rows.tmp"});

    // The first row handed over is the lowest of the picture.
    const std::string bytes = out.str();
    QImage png;
    ASSERT_TRUE(png.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()), "PNG"));
    EXPECT_EQ(png.pixel(0, height - 1) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(png.pixel(0, 0) & 0xFFFFFF, 0xF0F0F0u);
}

}  // namespace
}  // namespace zel
