#include "view/gallery_grid.h"

#include <gtest/gtest.h>

namespace zel {
namespace {

struct GridCase {
    int32_t width, height, maxPerRow;
    int32_t cols, rows, thumbWidth, thumbHeight, gapX, gapY;
};

TEST(GalleryGridTest, GridForViewSizes)
{
    const GridCase cases[] = {
        // 800 x 600 on a 1024 screen: 88 is refused (5 rows), 83 and then 85 are kept.
        {800, 600, 6, 6, 6, 85, 63, 41, 31},
        // The smallest area that holds a thumbnail.
        {138, 118, 1, 1, 1, 78, 58, 30, 30},
        // A 4K screen: every widening step costs a row, so the thumbnails stay at 78.
        {3840, 2100, 26, 26, 23, 78, 58, 67, 31},
        // Plenty of room: the width stops at 117.
        {1000, 1000, 6, 6, 6, 117, 87, 42, 68},
        // Few per row: the columns follow maxPerRow, the rows its square.
        {800, 600, 2, 2, 2, 117, 87, 188, 142},
        // A tall narrow area: the rows stop at maxPerRow squared / cols.
        {300, 2000, 6, 2, 18, 100, 75, 33, 34},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " per row " << c.maxPerRow);
        const GalleryGrid grid = ComputeGalleryGrid(c.width, c.height, c.maxPerRow);
        EXPECT_EQ(grid.cols, c.cols);
        EXPECT_EQ(grid.rows, c.rows);
        EXPECT_EQ(grid.thumbWidth, c.thumbWidth);
        EXPECT_EQ(grid.thumbHeight, c.thumbHeight);
        EXPECT_EQ(grid.gapX, c.gapX);
        EXPECT_EQ(grid.gapY, c.gapY);
        EXPECT_LE(grid.PageSize(), c.maxPerRow * c.maxPerRow);
        // Every cell lies inside the area, its bevel too, and no two cells meet.
        const PixelRect last = grid.Cell(grid.PageSize() - 1);
        EXPECT_GE(grid.gapX, 7);
        EXPECT_GE(grid.gapY, 7);
        EXPECT_LE(last.right + 6, c.width);
        EXPECT_LE(last.bottom + 6, c.height);
        if (grid.cols > 1) {
            EXPECT_LT(grid.Cell(0).right, grid.Cell(1).left);
        }
    }
}

TEST(GalleryGridTest, CellsRunRowByRow)
{
    const GalleryGrid grid = ComputeGalleryGrid(800, 600, 6);
    EXPECT_EQ(grid.Cell(0), (PixelRect{41, 31, 126, 94}));
    EXPECT_EQ(grid.Cell(5), (PixelRect{671, 31, 756, 94}));
    EXPECT_EQ(grid.Cell(7), (PixelRect{167, 125, 252, 188}));
}

TEST(GalleryGridTest, NoRoomGivesAnEmptyGrid)
{
    const struct {
        int32_t width, height, maxPerRow;
    } cases[] = {
        {137, 600, 6},   // narrower than one column
        {800, 117, 6},   // lower than one row
        {800, 600, 0},   // a screen narrower than one pitch
        {0, 0, 6},       // before the first size is known
        {-50, -50, 6},
        {800, 600, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " per row " << c.maxPerRow);
        const GalleryGrid grid = ComputeGalleryGrid(c.width, c.height, c.maxPerRow);
        EXPECT_TRUE(grid.Empty());
        EXPECT_EQ(grid.PageSize(), 0);
        EXPECT_EQ(grid.Cell(0), PixelRect{});
    }
}

TEST(GalleryGridTest, MaxPerRowFromScreenWidth)
{
    EXPECT_EQ(GalleryMaxPerRow(1024), 6);
    EXPECT_EQ(GalleryMaxPerRow(3840), 26);
    EXPECT_EQ(GalleryMaxPerRow(147), 1);
    EXPECT_EQ(GalleryMaxPerRow(146), 0);
    EXPECT_EQ(GalleryMaxPerRow(0), 0);
    EXPECT_EQ(GalleryMaxPerRow(-1), 0);
}

TEST(GalleryPageTest, PagesAtTheEndsOfTheCollection)
{
    const struct {
        int32_t first, pictures, pageSize;
        GalleryPage page;
    } cases[] = {
        {0, 5, 36, {0, 5, -1}},     // the whole document on one page
        {0, 36, 36, {0, 36, -1}},   // exactly full: nothing follows
        {0, 37, 36, {0, 36, 36}},   // one more: the next page holds it
        {36, 37, 36, {36, 1, -1}},  // the last page
        {-1, 10, 4, {0, 4, 4}},     // no current picture: from the first
        {8, 10, 4, {8, 2, -1}},
        {3, 10, 4, {3, 4, 7}},      // pages start where the current picture is
        {0, 0, 36, {0, 0, -1}},     // an empty document
        {12, 10, 4, {12, 0, -1}},   // a start past the end holds nothing
        {0, 10, 0, {0, 0, -1}},     // no room: an empty page
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " of " << c.pictures << " by " << c.pageSize);
        const GalleryPage page = PlanGalleryPage(c.first, c.pictures, c.pageSize);
        EXPECT_EQ(page.first, c.page.first);
        EXPECT_EQ(page.count, c.page.count);
        EXPECT_EQ(page.next, c.page.next);
    }
}

TEST(GalleryPageTest, PagingForwardVisitsEveryPictureOnce)
{
    const int32_t pictures = 200;
    const int32_t pageSize = ComputeGalleryGrid(800, 600, 6).PageSize();
    std::vector<int> seen(pictures, 0);
    int32_t first = 0;
    int pages = 0;
    for (;;) {
        const GalleryPage page = PlanGalleryPage(first, pictures, pageSize);
        for (int32_t i = page.first; i < page.first + page.count; ++i)
            ++seen[size_t(i)];
        ++pages;
        if (page.next < 0)
            break;
        first = page.next;
    }
    EXPECT_EQ(pages, 6);  // 5 pages of 36 and one of 20
    for (int32_t i = 0; i < pictures; ++i)
        EXPECT_EQ(seen[size_t(i)], 1) << i;
}

TEST(GalleryShapesTest, MarksAroundTheCentre)
{
    const std::vector<GalleryPolyline> check = CheckMarkLines();
    ASSERT_EQ(check.size(), 5u);
    EXPECT_EQ(check[0], (GalleryPolyline{{{-15, -7}, {-5, 3}, {15, -17}}}));
    EXPECT_EQ(check[4], (GalleryPolyline{{{-19, -7}, {-5, 7}, {15, -13}}}));
    const std::vector<GalleryPolyline> cross = CrossLines();
    ASSERT_EQ(cross.size(), 10u);
    EXPECT_EQ(cross[0], (GalleryPolyline{{{-20, -22}, {0, -2}, {20, -22}}}));
    EXPECT_EQ(cross[9], (GalleryPolyline{{{-20, 18}, {0, -2}, {20, 18}}}));
    EXPECT_EQ(CellCentre({41, 31, 126, 94}), (GalleryPoint{83, 62}));
}

TEST(GalleryShapesTest, FrameLinesHugTheCell)
{
    const PixelRect cell{100, 50, 185, 113};
    // Line 0: the light inner line along the bottom and right edges.
    const FrameLine first = ThumbnailFrameLine(cell, 0);
    EXPECT_EQ(first.pen, 2);
    EXPECT_EQ(first.points, (GalleryPolyline{{{99, 113}, {185, 113}, {185, 49}}}));
    // Line 13: the dark outermost line along the bottom and right edges.
    const FrameLine last = ThumbnailFrameLine(cell, 13);
    EXPECT_EQ(last.pen, 4);
    EXPECT_EQ(last.points, (GalleryPolyline{{{93, 119}, {191, 119}, {191, 43}}}));
    // Line 2: the outermost light line along the left and top edges.
    EXPECT_EQ(ThumbnailFrameLine(cell, 2).points, (GalleryPolyline{{{93, 119}, {93, 43}, {191, 43}}}));
    for (int line = 0; line < kFrameLineCount; ++line) {
        const FrameLine f = ThumbnailFrameLine(cell, line);
        EXPECT_GE(f.pen, 2);
        EXPECT_LT(size_t(f.pen), kFramePens.size());
        for (const GalleryPoint& p : f.points) {
            EXPECT_TRUE(p.x >= cell.left - 7 && p.x <= cell.right + 6) << line;
            EXPECT_TRUE(p.y >= cell.top - 7 && p.y <= cell.bottom + 6) << line;
        }
    }
}

TEST(GalleryShapesTest, BackgroundStripesFromTheRightEdge)
{
    // 800 pixels: 12 columns of 66, one unit per step.
    const std::vector<GalleryStripe> stripes = GalleryStripes(800);
    ASSERT_EQ(stripes.size(), 12u * 9u);
    EXPECT_EQ(stripes[0].left, 792);
    EXPECT_EQ(stripes[0].right, 800);
    EXPECT_EQ(stripes[0].colour, 0x0F0889u);
    EXPECT_EQ(stripes[8].left, 750);
    EXPECT_EQ(stripes[8].right, 762);
    EXPECT_EQ(stripes[9].right, 800 - 66);
    // 2000 pixels: still 12 columns, now of 166 with units of 2.
    const std::vector<GalleryStripe> wide = GalleryStripes(2000);
    ASSERT_EQ(wide.size(), 12u * 9u);
    EXPECT_EQ(wide[0].left, 2000 - 16);
    for (const GalleryStripe& s : wide) {
        EXPECT_GE(s.left, 0);
        EXPECT_LE(s.right, 2000);
        EXPECT_LT(s.left, s.right);
    }
    // Narrower than one unit per step: the plain fill only.
    EXPECT_TRUE(GalleryStripes(64).empty());
    EXPECT_TRUE(GalleryStripes(0).empty());
}

TEST(GalleryShapesTest, CaptionInTheBottomRightCorner)
{
    const CaptionLayout caption = ThumbnailCaption({41, 31, 126, 94}, 28, 16);
    EXPECT_EQ(caption.box, (PixelRect{98, 82, 126, 94}));
    EXPECT_EQ(caption.grown, (PixelRect{98, 82, 130, 98}));
}

}  // namespace
}  // namespace zel
