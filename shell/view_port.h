#pragma once
// The picture view as the main frame sees it.

#include "shell/frame_view.h"
#include "view/zel_view.h"

namespace zel {

class ViewPort : public FrameView {
public:
    explicit ViewPort(CZelView& view) : view_(view) {}

    QWidget* Widget() override { return &view_; }
    uint32_t ViewCommand(int32_t code) override { return view_.ViewCommand(code); }
    uint32_t ViewFlags() const override { return view_.ViewFlags(); }
    void StepPaletteSource(int32_t step) override { view_.StepPaletteSource(step); }
    void SetPaletteSource(int32_t source) override { view_.SetPaletteSource(source); }
    void FastEdit() override { view_.FastEdit(); }
    void CreateBitmap() override { view_.CreateBitmap(); }
    void PreviewBitmap() override { view_.PreviewBitmap(); }
    void DropSelection() override { view_.DropSelection(); }
    void UserMessage(int64_t code) override { view_.UserMessage(code); }
    void SystemNotice(int32_t code) override { view_.SystemNotice(code); }
    void UpdateCursor(bool busy) override { view_.UpdateCursor(busy); }
    void SetDocumentBits(uint32_t status) override { view_.SetDocumentBits(status); }
    bool GalleryShownIndex(int32_t& index) const override { return view_.GalleryShownIndex(index); }
    void PaletteEdited() override { view_.PaletteEdited(); }
    int32_t LocatorPercent(bool clear) override { return view_.LocatorPercent(clear); }

private:
    CZelView& view_;
};

}  // namespace zel
