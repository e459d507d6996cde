#pragma once
// A rectangle of pixels: of the view's client area, of a picture's frame, of a window on the
// screen. Right and bottom are exclusive.

#include <algorithm>
#include <cstdint>

namespace zel {

struct PixelRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool operator==(const PixelRect&) const = default;
};

// The same rectangle with left <= right and top <= bottom.
inline PixelRect Normalised(const PixelRect& r)
{
    return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
            std::max(r.top, r.bottom)};
}

// The rectangle grown by `by` pixels on every side.
inline PixelRect Grown(const PixelRect& r, int32_t by)
{
    return {r.left - by, r.top - by, r.right + by, r.bottom + by};
}

// The smallest rectangle holding both; an empty one adds nothing.
inline PixelRect United(const PixelRect& a, const PixelRect& b)
{
    if (a.IsEmpty())
        return b;
    if (b.IsEmpty())
        return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

}  // namespace zel
