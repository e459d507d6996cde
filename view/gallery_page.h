#pragma once
// The gallery's page: which pictures of the document its thumbnails show, which thumbnail is
// selected, pressed or under the mouse, the marks over them, and what the mouse and the list
// commands do to them. Nothing here draws: the view paints the marks Marks() describes and
// carries out the requests Mouse() returns.

#include <cstdint>
#include <vector>

#include "view/gallery_grid.h"
#include "view/view_state.h"

namespace zel {

// Marks shown over a gallery thumbnail.
constexpr uint8_t MARK_CHECK = 0x1;  // the selected thumbnail
constexpr uint8_t MARK_CROSS = 0x2;  // deleted or erased from the gallery

// What a mouse event asks of the view beyond the page's own state.
enum class GalleryRequest {
    None,
    Open,            // leave the gallery showing the selected picture
    DeleteOrErase,   // ask whether to delete or erase the selected thumbnail's picture
};

class GalleryPageModel {
public:
    GalleryPageModel(ViewState& state, ViewCanvas& canvas) : state_(state), canvas_(canvas) {}

    // The document's status on a page: Delete and Erase act on a selected thumbnail only,
    // and Undelete has no place on a page.
    uint32_t Status() const;
    // The grid follows the client area.
    void RecomputeGrid();
    // Gallery mode begins at the current picture's page.
    void Enter();
    // The job table takes the page that starts at the current picture.
    void FillPage();
    // The gallery ends: no thumbnails, no marks, no pictures left in the job table.
    void Leave();
    // The next page, or the previous one (of `span` pictures).
    void PageForward();
    void PageBack();
    // The selected thumbnail's picture is deleted (or erased) and crossed out.
    void RemoveSelected(bool erase);
    // The thumbnail under a client point, or -1 (none, or one crossed out).
    int32_t ThumbAt(int32_t x, int32_t y) const;
    // The read-out of the thumbnail under the mouse (its centre and half-ranges), or none.
    void ShowHover(int32_t thumb);
    // The selected thumbnail's check goes.
    void RemoveCheck();
    // A MOUSE_* event at x, y in gallery mode.
    GalleryRequest Mouse(int32_t x, int32_t y, uint32_t kind);
    void ClearHover() { hover_ = -1; }

    // Thumbnails per screen row at most (set with the buffers).
    int32_t MaxPerRow() const { return maxPerRow_; }
    void SetMaxPerRow(int32_t n) { maxPerRow_ = n; }
    const GalleryGrid& Grid() const { return grid_; }
    // The thumbnails of the page.
    int32_t ThumbCount() const { return thumbCount_; }
    // The document index the "Pic" pane shows: the page's first picture or the selected one.
    int32_t ShownIndex() const { return shownIndex_; }
    int32_t Selected() const { return selected_; }
    int32_t Pressed() const { return pressed_; }
    int32_t Hover() const { return hover_; }
    // The marks now shown over thumbnail i (MARK_*), and over every thumbnail.
    uint8_t Marks(int32_t thumb) const;
    const std::vector<uint8_t>& AllMarks() const { return marks_; }

private:
    void ClearEntries(size_t from);
    void ToggleMark(int32_t thumb, uint8_t mark);
    GalleryRequest LeftUp(int32_t under);

    ViewState& state_;
    ViewCanvas& canvas_;
    int32_t maxPerRow_ = 0;
    GalleryGrid grid_;
    int32_t thumbCount_ = 0;
    int32_t shownIndex_ = -1;
    int32_t selected_ = -1;
    int32_t pressed_ = -1;
    int32_t hover_ = -1;
    std::vector<uint8_t> marks_;
};

}  // namespace zel
