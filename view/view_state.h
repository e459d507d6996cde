#pragma once
// What the picture view and its models share: the view's state word, the job table the render
// worker reads, the client rectangle, the document and the active-palette picture, the mouse
// buttons held, and what the models ask of the window that shows them.

#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/render_job.h"
#include "model/picture.h"
#include "model/pixel_rect.h"

namespace zel {

class CZelDoc;
class FrameLink;

// Entries of the job table with a fixed use.
enum ViewEntry : int {
    ENTRY_PICTURE = 0,    // the current picture in the client area
    ENTRY_ACTIVE = 1,     // the active palette picture
    ENTRY_TRY_AREA = 2,   // the area "Try" has covered
    ENTRY_SELECTION = 3,  // the selection rectangle
    ENTRY_DRAG = 4,       // the raw drag: start corner in left/top, moving corner in right/bottom
};

// The window under the models: it repaints and tells the colour shown at a point.
class ViewCanvas {
public:
    // Repaints the whole client area, or only `area`.
    virtual void Repaint() = 0;
    virtual void RepaintArea(const PixelRect& area) = 0;
    // The colour shown at a client point, 0x00BBGGRR.
    virtual uint32_t ColourAt(int32_t x, int32_t y) const = 0;

protected:
    ~ViewCanvas() = default;
};

struct ViewState {
    ViewState() : activePicture(&ownActive) {}
    ViewState(const ViewState&) = delete;
    ViewState& operator=(const ViewState&) = delete;

    // The document's current picture, or the announce picture without one.
    Picture* ShownPicture() const;
    Picture& Active() { return *activePicture; }
    // Entry `index` of the job table, which always has room for the fixed entries.
    RenderJob& Entry(int index);
    // The document's status word (0 without a document).
    uint32_t DocumentStatus() const;
    // The frame lends its active-palette picture; without a frame the view keeps its own.
    void SetFrame(FrameLink* link);

    std::atomic<uint32_t> viewFlags{0};
    std::vector<RenderJob> jobTable;
    PixelRect clientRect;
    CZelDoc* document = nullptr;
    FrameLink* frame = nullptr;
    Picture ownActive;
    Picture* activePicture;
    // The job table and buffers fit the screen: the mouse is heard from then on.
    bool buffersReady = false;
    // The mouse buttons as the view's gestures see them.
    bool leftDrag = false;
    bool rightHeld = false;
    // The last "Try" covered the whole picture (its flags are then cleared).
    bool wholeTryShown = false;
};

// Fixed entries and spare room the job table always has.
constexpr int32_t kSpareEntries = 16;

}  // namespace zel
