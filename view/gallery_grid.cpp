#include "view/gallery_grid.h"

#include <algorithm>

namespace zel {

namespace {

// The grid leaves this margin around the page and needs this much per column and row.
constexpr int32_t kGridMargin = 30;
constexpr int32_t kColumnNeed = 108;
constexpr int32_t kRowNeed = 88;
constexpr int32_t kRowCaption = 30;
constexpr int32_t kFirstWidth = 78;
constexpr int32_t kMaxWidth = 117;
constexpr int kRefinements = 3;

// Thumbnails keep a 4:3 shape.
int32_t ThumbHeight(int32_t width)
{
    return (3 * width) >> 2;
}

struct FrameRow {
    int pen;
    bool corner;
    int32_t x1, y1, x2, y2, x3, y3;
};

constexpr std::array<FrameRow, kFrameLineCount> kFrameRows = {{
    {2, true, -1, 0, 0, 0, 0, -1},
    {2, false, -6, 5, -6, -6, 5, -6},
    {2, false, -7, 6, -7, -7, 6, -7},
    {2, false, -5, 4, -5, -5, 4, -5},
    {2, true, -5, 4, 4, 4, 4, -5},
    {3, false, -2, 1, -2, -2, 1, -2},
    {3, true, -2, 1, 1, 1, 1, -2},
    {3, false, -3, 2, -3, -3, 2, -3},
    {3, true, -3, 2, 2, 2, 2, -3},
    {3, false, -4, 3, -4, -4, 3, -4},
    {3, true, -4, 3, 3, 3, 3, -4},
    {4, false, -1, 0, -1, -1, 0, -1},
    {4, true, -6, 5, 5, 5, 5, -6},
    {4, true, -7, 6, 6, 6, 6, -7},
}};

struct StripeRow {
    int32_t start, width;
    uint32_t colour;
};

constexpr std::array<StripeRow, 9> kStripeRows = {{
    {0, 8, 0x0F0889},
    {8, 3, 0x0A0582},
    {11, 1, 0x170C8E},
    {12, 2, 0x190E90},
    {14, 3, 0x1B1092},
    {17, 5, 0x201395},
    {22, 7, 0x1B1092},
    {29, 9, 0x190E90},
    {38, 12, 0x170C8E},
}};

constexpr int32_t kStripeUnits = 65;
constexpr int32_t kMaxStripeColumns = 12;
constexpr int kMarkStrokes = 5;

}  // namespace

int32_t GalleryMaxPerRow(int32_t screenWidth)
{
    return screenWidth > 0 ? screenWidth / kGalleryPitch : 0;
}

PixelRect GalleryGrid::Cell(int32_t i) const
{
    if (cols <= 0)
        return {};
    const int32_t r = i / cols;
    const int32_t c = i % cols;
    const int32_t left = gapX + c * (thumbWidth + gapX);
    const int32_t top = gapY + r * (thumbHeight + gapY);
    return {left, top, left + thumbWidth, top + thumbHeight};
}

GalleryGrid ComputeGalleryGrid(int32_t width, int32_t height, int32_t maxPerRow)
{
    GalleryGrid grid;
    const int32_t roomX = width - kGridMargin;
    const int32_t roomY = height - kGridMargin;
    if (maxPerRow <= 0 || roomX < kColumnNeed || roomY < kRowNeed)
        return grid;
    const int32_t cols = std::min(roomX / kColumnNeed, maxPerRow);
    const int32_t rows = std::min(maxPerRow * maxPerRow / cols, roomY / kRowNeed);
    if (rows <= 0)
        return grid;

    // Widen the thumbnails in halving steps while every row still fits.
    int32_t f = kFirstWidth;
    int32_t e = (roomX / cols - kColumnNeed) >> 1;
    for (int step = 0; step < kRefinements; ++step) {
        f += e;
        if (roomY / (ThumbHeight(f) + kRowCaption) < rows)
            f -= e;
        e >>= 1;
    }
    f = std::min(f, kMaxWidth);

    grid.cols = cols;
    grid.rows = rows;
    grid.thumbWidth = f;
    grid.thumbHeight = ThumbHeight(f);
    grid.gapX = (width - cols * f) / (cols + 1);
    grid.gapY = (height - rows * grid.thumbHeight) / (rows + 1);
    return grid;
}

GalleryPage PlanGalleryPage(int32_t first, int32_t pictures, int32_t pageSize)
{
    GalleryPage page;
    page.first = std::max(first, 0);
    if (pageSize <= 0 || page.first >= pictures)
        return page;
    page.count = std::min(pictures - page.first, pageSize);
    const int32_t after = page.first + page.count;
    if (page.count == pageSize && after < pictures)
        page.next = after;
    return page;
}

std::vector<GalleryPolyline> CheckMarkLines()
{
    std::vector<GalleryPolyline> lines;
    for (int32_t k = 0; k < kMarkStrokes; ++k)
        lines.push_back({{{-15 - k, -7}, {-5, 3 + k}, {15, -17 + k}}});
    return lines;
}

std::vector<GalleryPolyline> CrossLines()
{
    std::vector<GalleryPolyline> lines;
    for (int32_t k = 0; k < kMarkStrokes; ++k) {
        lines.push_back({{{-20, -22 + k}, {0, -2 + k}, {20, -22 + k}}});
        lines.push_back({{{-20, 22 - k}, {0, 2 - k}, {20, 22 - k}}});
    }
    return lines;
}

GalleryPoint CellCentre(const PixelRect& cell)
{
    return {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
}

FrameLine ThumbnailFrameLine(const PixelRect& cell, int line)
{
    const FrameRow& row = kFrameRows.at(size_t(line));
    const int32_t cornerX = row.corner ? cell.right : cell.left;
    const int32_t cornerY = row.corner ? cell.bottom : cell.top;
    return {row.pen,
            {{{cell.left + row.x1, cell.bottom + row.y1},
              {cornerX + row.x2, cornerY + row.y2},
              {cell.right + row.x3, cell.top + row.y3}}}};
}

std::vector<GalleryStripe> GalleryStripes(int32_t clientWidth)
{
    std::vector<GalleryStripe> stripes;
    if (clientWidth <= 0)
        return stripes;
    const int32_t columns = std::clamp(clientWidth / kStripeUnits, int32_t(1), kMaxStripeColumns);
    const int32_t columnWidth = clientWidth / columns;
    const int32_t unit = columnWidth / kStripeUnits;
    if (unit <= 0)
        return stripes;
    for (int32_t j = 0; j < columns; ++j) {
        const int32_t edge = clientWidth - j * columnWidth;
        for (const StripeRow& s : kStripeRows)
            stripes.push_back({edge - unit * (s.start + s.width), edge - unit * s.start, s.colour});
    }
    return stripes;
}

CaptionLayout ThumbnailCaption(const PixelRect& cell, int32_t textWidth, int32_t textHeight)
{
    constexpr int32_t kRaise = 4;
    constexpr int32_t kShadow = 4;
    CaptionLayout layout;
    layout.box = {cell.right - textWidth, cell.bottom - textHeight + kRaise, cell.right, cell.bottom};
    layout.grown = {layout.box.left, layout.box.top, layout.box.right + kShadow,
                    layout.box.bottom + kShadow};
    return layout;
}

}  // namespace zel
