#include "engine/fast_edit_cache.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/row_pipeline.h"

namespace zel {

void FastEditCache::Reset(std::vector<int32_t> buffer)
{
    buffer_ = std::move(buffer);
    key_ = Key{};
    maxRow_ = -1;
}

void FastEditCache::BeginJob(const Key& key, const PixelRect& frame, const PixelRect& area,
                             int32_t screenWidth, bool mayStore, bool mayUse)
{
    frame_ = frame;
    area_ = area;
    jobKey_ = key;
    stride_ = frame.Width() + 2 * kAreaMargin;
    layoutRows_ = frame.Height() + 2 * kAreaMargin;
    rowValues_ = std::size_t(std::max(area.Width() + 2 * kAreaMargin, 0));
    base_ = int64_t(frame.top) * screenWidth;
    // A frame reaching past the screen would overrun the buffer: it is simply not cached.
    const bool fits = frame.top >= 0 && screenWidth > 0 && frame.Width() > 0 &&
                      frame.Height() > 0 &&
                      base_ + int64_t(stride_) * layoutRows_ <= int64_t(buffer_.size());
    storing_ = mayStore && fits && area == frame;
    usable_ = mayUse && fits && key == key_;
    columns_ = false;
    all_ = false;
}

void FastEditCache::StartRows()
{
    if (storing_ && !usable_) {
        key_ = jobKey_;
        maxRow_ = -1;
        areaTop_ = area_.top;
    }
    first_ = areaTop_ - area_.top;
    last_ = first_ + maxRow_;
    columns_ = usable_ && area_.left >= frame_.left && area_.right <= frame_.right;
    const int32_t rows = area_.Height() + 2 * kAreaMargin;
    all_ = Has(0) && Has(rows - 1);
}

std::ptrdiff_t FastEditCache::Offset(int32_t v) const
{
    const int32_t layoutRow = area_.top - frame_.top + v;
    if (layoutRow < 0 || layoutRow >= layoutRows_)
        return -1;
    return std::ptrdiff_t(base_ + int64_t(layoutRow) * stride_ + (area_.left - frame_.left));
}

bool FastEditCache::Has(int32_t v) const
{
    return columns_ && v >= first_ && v <= last_ && Offset(v) >= 0;
}

const int32_t* FastEditCache::Row(int32_t v) const
{
    return buffer_.data() + Offset(v);
}

void FastEditCache::Store(int32_t v, const int32_t* values)
{
    if (!storing_)
        return;
    const std::ptrdiff_t at = Offset(v);
    if (at < 0)
        return;
    std::memcpy(buffer_.data() + at, values, sizeof(int32_t) * rowValues_);
    maxRow_ = std::max(maxRow_, v);
}

}  // namespace zel
