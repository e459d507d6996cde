#include "platform/paint_surface.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include <QPainter>

namespace zel {
namespace {

std::vector<uint8_t> Row(int width, uint8_t blue, uint8_t green, uint8_t red)
{
    std::vector<uint8_t> row(size_t(width) * 3);
    for (size_t i = 0; i < row.size(); i += 3) {
        row[i] = blue;
        row[i + 1] = green;
        row[i + 2] = red;
    }
    return row;
}

// Red is the low byte of a colour word, blue the third; the fourth byte is no colour.
TEST(ColourConversionTest, WordsAndQtColoursMeanTheSameColour)
{
    const struct {
        uint32_t word;
        int red, green, blue;
    } cases[] = {
        {0x000000, 0, 0, 0},       {0xFFFFFF, 255, 255, 255}, {0x0000FF, 255, 0, 0},
        {0x00FF00, 0, 255, 0},     {0xFF0000, 0, 0, 255},     {0x123456, 0x56, 0x34, 0x12},
        {0x7F123456, 0x56, 0x34, 0x12},
    };
    for (const auto& c : cases) {
        const QColor qt = ColourOf(c.word);
        EXPECT_EQ(qt, QColor(c.red, c.green, c.blue)) << std::hex << c.word;
        EXPECT_EQ(ColourWord(qt), c.word & 0xFFFFFFu) << std::hex << c.word;
    }
}

TEST(ColourConversionTest, PixelRectanglesKeepTheirEdges)
{
    EXPECT_EQ(ToQRect(PixelRect{3, 4, 13, 24}), QRect(3, 4, 10, 20));
    EXPECT_EQ(ToQRect(PixelRect{-2, -1, 0, 0}), QRect(QPoint(-2, -1), QPoint(-1, -1)));
    EXPECT_TRUE(ToQRect(PixelRect{5, 5, 5, 9}).isEmpty());
}

TEST(PaintSurfaceTest, RowsLandBlueGreenRedAndReadBackAsColourWords)
{
    PaintSurface surface;
    surface.Resize(8, 4, 0x100078);
    EXPECT_EQ(surface.PixelAt(0, 0), 0x100078u);
    const auto row = Row(3, 0x11, 0x22, 0x33);
    surface.WriteRow(2, 1, 3, row.data());
    EXPECT_EQ(surface.PixelAt(2, 1), 0x112233u);
    EXPECT_EQ(surface.PixelAt(4, 1), 0x112233u);
    EXPECT_EQ(surface.PixelAt(5, 1), 0x100078u);
    EXPECT_EQ(surface.Copy().pixelColor(3, 1), QColor(0x33, 0x22, 0x11));
    EXPECT_EQ(surface.PixelAt(-1, 0), 0u);
}

TEST(PaintSurfaceTest, RowsAreClippedToTheImage)
{
    PaintSurface surface;
    surface.Resize(4, 2, 0);
    const auto row = Row(6, 1, 2, 3);
    EXPECT_TRUE(surface.WriteRow(-2, 0, 6, row.data()));
    EXPECT_EQ(surface.TakeDirty(), QRect(0, 0, 4, 1));
    EXPECT_FALSE(surface.WriteRow(0, 2, 6, row.data()));
    EXPECT_FALSE(surface.WriteRow(4, 1, 6, row.data()));
    EXPECT_TRUE(surface.TakeDirty().isEmpty());
}

TEST(PaintSurfaceTest, OneRepaintIsAskedForUntilTheDirtyAreaIsTaken)
{
    PaintSurface surface;
    surface.Resize(10, 10, 0);
    const auto row = Row(4, 9, 9, 9);
    EXPECT_TRUE(surface.WriteRow(1, 2, 4, row.data()));
    EXPECT_FALSE(surface.WriteRow(3, 5, 4, row.data()));
    EXPECT_EQ(surface.TakeDirty(), QRect(1, 2, 6, 4));
    EXPECT_TRUE(surface.WriteRow(0, 0, 4, row.data()));
    EXPECT_TRUE(surface.TakeDirty() == QRect(0, 0, 4, 1));
    EXPECT_TRUE(surface.Fill(0x123456));
    EXPECT_EQ(surface.TakeDirty(), QRect(0, 0, 10, 10));
}

TEST(PaintSurfaceTest, ResizeKeepsTheOverlapAndFillsTheRest)
{
    PaintSurface surface;
    surface.Resize(4, 4, 0x0000FF);
    surface.Resize(6, 3, 0x00FF00);
    EXPECT_EQ(surface.Size(), QSize(6, 3));
    EXPECT_EQ(surface.PixelAt(3, 2), 0x0000FFu);
    EXPECT_EQ(surface.PixelAt(4, 0), 0x00FF00u);
}

TEST(PaintSurfaceTest, WriterThreadAndPainterShareTheImage)
{
    PaintSurface surface;
    surface.Resize(64, 200, 0);
    std::thread writer([&] {
        for (int pass = 0; pass < 20; ++pass) {
            for (int y = 0; y < 200; ++y) {
                const auto row = Row(64, uint8_t(y), uint8_t(pass), 7);
                surface.WriteRow(0, y, 64, row.data());
            }
        }
    });
    QImage target(64, 200, QImage::Format_RGB32);
    for (int i = 0; i < 200; ++i) {
        surface.TakeDirty();
        QPainter painter(&target);
        surface.Draw(painter, QRect(0, 0, 64, 200));
    }
    writer.join();
    EXPECT_EQ(surface.PixelAt(10, 150), uint32_t(150) << 16 | 19u << 8 | 7u);
}

}  // namespace
}  // namespace zel
