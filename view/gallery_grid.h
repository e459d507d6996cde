#pragma once
// The gallery's geometry and paging: how many thumbnails fit the client area and where each
// one goes, which pictures a page holds, and the shapes drawn around and over thumbnails (the
// bevelled frame, the caption box, the striped background, the check mark and the cross).
// Nothing here draws; the view and the render worker's host paint from these numbers.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/render_job.h"

namespace zel {

// Thumbnail pitch that decides how many thumbnails a screen row can hold at most.
constexpr int32_t kGalleryPitch = 147;

// The page never holds more than maxPerRow squared thumbnails. A screen narrower than one
// pitch gives 0: there is then no room for any thumbnail.
int32_t GalleryMaxPerRow(int32_t screenWidth);

struct GalleryGrid {
    int32_t cols = 0;
    int32_t rows = 0;
    int32_t thumbWidth = 0;
    int32_t thumbHeight = 0;
    int32_t gapX = 0;
    int32_t gapY = 0;

    // Thumbnails on a full page; 0 when nothing fits.
    int32_t PageSize() const { return cols * rows; }
    bool Empty() const { return PageSize() <= 0; }
    // The cell of thumbnail i, numbered row by row; right and bottom are exclusive.
    PixelRect Cell(int32_t i) const;
};

// The grid for a client area of width x height. An area too small for one thumbnail, or no
// room per row at all (maxPerRow 0), gives an empty grid; nothing is divided by zero.
GalleryGrid ComputeGalleryGrid(int32_t width, int32_t height, int32_t maxPerRow);

// The pictures of one page: `count` pictures from `first`, and the first picture of the next
// page (-1 when this page reaches the end of the collection).
struct GalleryPage {
    int32_t first = 0;
    int32_t count = 0;
    int32_t next = -1;
};

// The page that starts at picture `first` (a negative start means picture 0) of a collection
// of `pictures`, with room for `pageSize` thumbnails.
GalleryPage PlanGalleryPage(int32_t first, int32_t pictures, int32_t pageSize);

struct GalleryPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const GalleryPoint&) const = default;
};

// A line of two segments: from a to b, then to c.
using GalleryPolyline = std::array<GalleryPoint, 3>;

// The marks, relative to the centre of a thumbnail's cell.
std::vector<GalleryPolyline> CheckMarkLines();
std::vector<GalleryPolyline> CrossLines();
// Their pen, 0x00BBGGRR; they are drawn so that drawing one twice removes it.
constexpr uint32_t kGalleryMarkPen = 0x7F7F80;
// The centre of a cell, the point the marks are placed around.
GalleryPoint CellCentre(const PixelRect& cell);

// The bevel around a thumbnail: kFrameLineCount lines drawn in order, each with a pen from
// kFramePens.
constexpr int kFrameLineCount = 14;
constexpr std::array<uint32_t, 5> kFramePens = {0x7F7F80, 0x000000, 0xD2F0FF, 0x96DCFA, 0x1B75DC};
struct FrameLine {
    int pen = 0;
    GalleryPolyline points;
};
FrameLine ThumbnailFrameLine(const PixelRect& cell, int line);

// The background under a gallery page: a fill and vertical stripes over the whole height.
constexpr uint32_t kGalleryBackground = 0x140A8C;
struct GalleryStripe {
    int32_t left = 0;   // inclusive
    int32_t right = 0;  // exclusive
    uint32_t colour = 0;
};
std::vector<GalleryStripe> GalleryStripes(int32_t clientWidth);

// The caption in the cell's bottom-right corner, for a text box of the size of "9999".
constexpr uint32_t kCaptionFill = 0x96DCFA;
constexpr uint32_t kCaptionLight = 0xD2F0FF;
constexpr uint32_t kCaptionText = 0x0F0889;
constexpr uint32_t kCaptionTextLight = 0xDCF5FF;
struct CaptionLayout {
    PixelRect box;    // filled; light edges left and top, fill-coloured bottom and right
    PixelRect grown;  // the box grown by 4 to the right and downwards; its shadow edges
};
CaptionLayout ThumbnailCaption(const PixelRect& cell, int32_t textWidth, int32_t textHeight);

}  // namespace zel
