#include "platform/paint_surface.h"

#include <algorithm>
#include <cstring>

#include <QPainter>

#include "model/colour_ref.h"

namespace zel {

QColor ColourOf(uint32_t colour)
{
    const ColourBytes bytes = SplitColour(colour);
    return QColor(int(bytes.red), int(bytes.green), int(bytes.blue));
}

QRect ToQRect(const PixelRect& rect)
{
    return QRect(rect.left, rect.top, rect.Width(), rect.Height());
}

void PaintSurface::Resize(int width, int height, uint32_t colour)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    std::lock_guard<std::mutex> lock(lock_);
    if (image_.width() == width && image_.height() == height)
        return;
    // Rows are stored blue, green, red: the order the worker produces.
    QImage next(width, height, QImage::Format_BGR888);
    next.fill(ColourOf(colour));
    if (!image_.isNull()) {
        QPainter painter(&next);
        painter.drawImage(0, 0, image_);
    }
    image_ = std::move(next);
    dirty_ = QRect();
}

bool PaintSurface::Fill(uint32_t colour)
{
    std::lock_guard<std::mutex> lock(lock_);
    image_.fill(ColourOf(colour));
    return MarkDirty(image_.rect());
}

bool PaintSurface::WriteRow(int x, int y, int width, const uint8_t* bgr)
{
    std::lock_guard<std::mutex> lock(lock_);
    if (y < 0 || y >= image_.height())
        return false;
    const int left = std::max(x, 0);
    const int right = std::min(x + width, image_.width());
    if (left >= right)
        return false;
    std::memcpy(image_.scanLine(y) + left * 3, bgr + (left - x) * 3, size_t(right - left) * 3);
    return MarkDirty(QRect(left, y, right - left, 1));
}

bool PaintSurface::Paint(const QRect& area, const std::function<void(QPainter&)>& draw)
{
    std::lock_guard<std::mutex> lock(lock_);
    if (image_.isNull())
        return false;
    {
        QPainter painter(&image_);
        draw(painter);
    }
    const QRect changed = area.intersected(image_.rect());
    if (changed.isEmpty())
        return false;
    return MarkDirty(changed);
}

bool PaintSurface::MarkDirty(const QRect& rect)
{
    dirty_ = dirty_.united(rect);
    if (repaintAsked_)
        return false;
    repaintAsked_ = true;
    return true;
}

QRect PaintSurface::TakeDirty()
{
    std::lock_guard<std::mutex> lock(lock_);
    const QRect dirty = dirty_;
    dirty_ = QRect();
    repaintAsked_ = false;
    return dirty;
}

void PaintSurface::Draw(QPainter& painter, const QRect& target) const
{
    std::lock_guard<std::mutex> lock(lock_);
    const QRect part = target.intersected(image_.rect());
    if (!part.isEmpty())
        painter.drawImage(part.topLeft(), image_, part);
}

uint32_t PaintSurface::PixelAt(int x, int y) const
{
    std::lock_guard<std::mutex> lock(lock_);
    if (!image_.valid(x, y))
        return 0;
    const uint8_t* p = image_.constScanLine(y) + x * 3;
    return uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16;
}

QImage PaintSurface::Copy() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return image_.copy();
}

QSize PaintSurface::Size() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return image_.size();
}

}  // namespace zel
