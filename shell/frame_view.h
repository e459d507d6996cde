#pragma once
// What the main frame needs from the picture view: the view's command entry, its state word,
// and the notices the frame passes on. The real view and test stand-ins implement it.

#include <cstdint>

#include "engine/render_worker.h"
#include "view/view_codes.h"

class QWidget;

namespace zel {

class FrameView {
public:
    virtual ~FrameView() = default;

    virtual QWidget* Widget() = 0;
    virtual uint32_t ViewCommand(int32_t code) = 0;
    virtual uint32_t ViewFlags() const = 0;
    // Commands the view carries out itself: palette sources and "Fast edit".
    virtual void StepPaletteSource(int32_t step) = 0;
    virtual void SetPaletteSource(int32_t source) = 0;
    virtual void FastEdit() = 0;
    // "&Create bitmap" (the export dialog) and "Pre&view bitmap".
    virtual void CreateBitmap() {}
    virtual void PreviewBitmap() {}
    // The picture is about to be replaced (New, Open): a pending selection goes.
    virtual void DropSelection() = 0;
    // The application message: -1 first idle; the worker's codes otherwise.
    virtual void UserMessage(int64_t code) = 0;
    // Around system commands: RENDER_STOP, RENDER_SUSPEND, RENDER_RESUME.
    virtual void SystemNotice(int32_t code) = 0;
    virtual void UpdateCursor(bool busy) = 0;
    // In gallery mode the index the "Pic" pane shows (-1 none); false outside the gallery.
    virtual bool GalleryShownIndex(int32_t& /*index*/) const { return false; }
    // Replaces the view's copy of the document's current, deleted and erased bits.
    virtual void SetDocumentBits(uint32_t status) = 0;
    // The active palette was edited.
    virtual void PaletteEdited() {}
    // The locator's centre as horizontal << 16 | vertical percent of the picture, -1 without
    // a locator; `clear` removes it afterwards.
    virtual int32_t LocatorPercent(bool /*clear*/) { return -1; }
};

}  // namespace zel
