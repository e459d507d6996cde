#pragma once
// The fast-edit buffer: the value rows of whole frames, kept so that a picture drawn again with
// the same window, limits and frame is repainted without iterating. Rows sit in the frame's own
// layout (row = picture row within the frame + 3, stride = frame width + 6) from element
// frame top x screen width of the buffer. Only a whole frame drawn downwards fills it, so the
// rows it holds are always whole. Used by the render worker's thread only.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/deep_window.h"
#include "model/pixel_rect.h"

namespace zel {

class FastEditCache {
public:
    // What the cached values depend on.
    struct Key {
        uint32_t ident = 0;
        double xmax = 0, xmin = 0, ymax = 0, ymin = 0;
        int32_t iterations = 0, expand = 0;
        PixelRect frame;
        int32_t screenWidth = -1;
        // A deep window's centre and extents: windows with the same rounding differ here.
        DeepWindow deep;
        bool operator==(const Key&) const = default;
    };

    // Takes a new buffer (an empty one: none) and forgets whatever was cached.
    void Reset(std::vector<int32_t> buffer);
    bool Empty() const { return buffer_.empty(); }

    // Sets up one job drawing `area` of `frame`. A job may store only when it draws the whole
    // frame, and may use the rows only when its key is the cached one; a frame that does not fit
    // the buffer is not cached at all.
    void BeginJob(const Key& key, const PixelRect& frame, const PixelRect& area,
                  int32_t screenWidth, bool mayStore, bool mayUse);
    // Before the job's first row: a storing job that cannot use the rows starts the cache anew.
    void StartRows();

    // The job reads rows that an earlier job stored.
    bool Reading() const { return usable_ && maxRow_ >= 0; }
    // Value row v of the job's area (0 is the top margin row) is cached; so is every row.
    bool Has(int32_t v) const;
    bool HasAll() const { return all_; }
    // The cached row v, area width + 6 values; only where Has(v).
    const int32_t* Row(int32_t v) const;
    // Keeps value row v of a storing job (area width + 6 values).
    void Store(int32_t v, const int32_t* values);

private:
    std::ptrdiff_t Offset(int32_t v) const;  // -1 outside the frame's layout

    std::vector<int32_t> buffer_;
    Key key_;
    int32_t areaTop_ = 0;  // area top of the job that stored the rows
    int32_t maxRow_ = -1;  // last value row stored, counted from that area's top

    // The job under way.
    PixelRect frame_, area_;
    Key jobKey_;
    int64_t base_ = 0;
    int32_t stride_ = 0, layoutRows_ = 0;
    std::size_t rowValues_ = 0;
    bool storing_ = false, usable_ = false, columns_ = false, all_ = false;
    int32_t first_ = 0, last_ = -1;
};

}  // namespace zel
