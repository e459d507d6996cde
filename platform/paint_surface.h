#pragma once
// The view's backing image. The render worker writes finished 24-bit rows into it from its own
// thread; the window thread paints from it. One lock guards the pixels, and the area written
// since the last repaint is collected so that one queued repaint serves many rows.

#include <cstdint>
#include <functional>
#include <mutex>

#include <QColor>
#include <QImage>
#include <QRect>

#include "model/pixel_rect.h"

class QPainter;

namespace zel {

// A colour word 0x00BBGGRR as a QColor.
QColor ColourOf(uint32_t colour);
// A pixel rectangle (right and bottom exclusive) as a QRect.
QRect ToQRect(const PixelRect& rect);

class PaintSurface {
public:
    // Window thread: the new size; the old picture stays where it overlaps, the rest is filled
    // with colour (0x00BBGGRR).
    void Resize(int width, int height, uint32_t colour);
    // Any thread: fills the whole image. Returns true when the caller should ask for a repaint
    // (none is pending yet).
    bool Fill(uint32_t colour);
    // Any thread: width pixels of blue, green, red at (x, y), clipped to the image. Returns
    // true when the caller should ask for a repaint.
    bool WriteRow(int x, int y, int width, const uint8_t* bgr);
    // Any thread: runs draw with a painter on the image; `area` is the part it changes.
    // Returns true when the caller should ask for a repaint.
    bool Paint(const QRect& area, const std::function<void(QPainter&)>& draw);
    // Window thread: the area written since the last call; the next write asks for a repaint.
    QRect TakeDirty();
    // Window thread: draws the part of the image under target.
    void Draw(QPainter& painter, const QRect& target) const;
    // The colour at (x, y) as 0x00BBGGRR, 0 outside the image.
    uint32_t PixelAt(int x, int y) const;
    QImage Copy() const;
    QSize Size() const;

private:
    bool MarkDirty(const QRect& rect);

    mutable std::mutex lock_;
    QImage image_;
    QRect dirty_;
    bool repaintAsked_ = false;
};

}  // namespace zel
