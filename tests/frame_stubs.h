#pragma once
// Stand-ins for the picture view and the document, so the frame's rules can be driven directly.

#include <functional>
#include <string>
#include <vector>

#include <QWidget>

#include "model/global_flags.h"
#include "model/picture.h"
#include "shell/frame_view.h"
#include "tests/stub_document.h"
#include "view/frame_link.h"

namespace zel {

class StubView : public QWidget, public FrameView {
public:
    QWidget* Widget() override { return this; }
    uint32_t ViewCommand(int32_t code) override
    {
        commands.push_back(code);
        return flags;
    }
    uint32_t ViewFlags() const override { return flags; }
    void StepPaletteSource(int32_t step) override { calls.push_back("step " + std::to_string(step)); }
    void SetPaletteSource(int32_t source) override { calls.push_back("set " + std::to_string(source)); }
    void DropSelection() override { calls.push_back("drop selection"); }
    void FastEdit() override
    {
        calls.push_back("fast edit");
        if (fastEditWorks) GlobalFlags |= GF_FAST_EDIT;
        else frame->AddMessage("Can't create  work buffer - no memory. Error: 12");
    }
    void CreateBitmap() override { calls.push_back("create bitmap"); }
    void PreviewBitmap() override { calls.push_back("preview bitmap"); }
    bool fastEditWorks = true;
    FrameLink* frame = nullptr;
    void UserMessage(int64_t code) override { messages.push_back(code); }
    void SystemNotice(int32_t code) override { notices.push_back(code); }
    void UpdateCursor(bool busy) override { lastBusy = busy; }
    void SetDocumentBits(uint32_t status) override
    {
        flags = (flags & ~VF_LIST_STATUS) | (status & VF_LIST_STATUS);
    }
    bool GalleryShownIndex(int32_t& index) const override
    {
        if (!(flags & VF_GALLERY)) return false;
        index = shownIndex;
        return true;
    }
    int32_t shownIndex = -1;
    void PaletteEdited() override { ++paletteEdits; }
    int32_t LocatorPercent(bool clear) override
    {
        if (clear) calls.push_back("clear locator");
        return locator;
    }
    int paletteEdits = 0;
    int32_t locator = -1;

    uint32_t flags = 0;
    std::vector<int32_t> commands;
    std::vector<std::string> calls;  // the view's own commands, in order
    std::vector<int64_t> messages;
    std::vector<int32_t> notices;
    bool lastBusy = false;
};

}  // namespace zel
