#pragma once
// Stand-ins for the picture view and the document, so the frame's rules can be driven directly.

#include <functional>
#include <string>
#include <vector>

#include <QWidget>

#include "model/global_flags.h"
#include "model/picture.h"
#include "shell/frame_document.h"
#include "shell/frame_view.h"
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

class StubDocument : public FrameDocument {
public:
    uint32_t Status(int32_t) override { return status; }
    int32_t PictureCount() override { return count; }
    int32_t DeletedCount() override { return deleted; }
    int32_t ErasedCount() override { return erased; }
    uint32_t UndeleteAll(bool fromFirst) override { return Bulk(fromFirst ? "undelete first" : "undelete last"); }
    uint32_t EraseAllDeleted() override { return Bulk("erase deleted"); }
    uint32_t DeleteAll() override { return Bulk("delete all"); }
    uint32_t UneraseLast() override { return Bulk("unerase last"); }
    uint32_t EraseAll() override { return Bulk("erase all"); }
    uint32_t Bulk(const char* name)
    {
        bulk.push_back(name);
        status = statusAfterBulk;
        return status;
    }
    int32_t deleted = 0, erased = 0;
    uint32_t statusAfterBulk = 0;
    std::vector<std::string> bulk;
    const Picture* Current(int32_t& index) override
    {
        index = current;
        return current >= 0 ? &picture : nullptr;
    }
    void NewDocument() override
    {
        ++news;
        modified = false;
    }
    bool Modified() override { return modified; }
    void SetChanged(bool on) override { modified = on; }
    ReadOutcome ReadFile(const std::string& path) override
    {
        reads.push_back(path);
        flagsAtRead.push_back(GlobalFlags.load());
        if (onRead) onRead();
        return readOutcome;
    }
    bool WriteFile(const std::string& path, std::string& error) override
    {
        writes.push_back(path);
        flagsAtWrite.push_back(GlobalFlags.load());
        if (!writeOk) {
            error = "Can't create " + path;
        } else {
            modified = false;
            status &= ~DOC_CHANGED;
        }
        return writeOk;
    }

    uint32_t status = 0x80000 | 0x40000;
    int32_t count = 0;
    int32_t current = -1;
    Picture picture;
    bool modified = false;
    ReadOutcome readOutcome = ReadOutcome::Read;
    bool writeOk = true;
    int news = 0;
    std::function<void()> onRead;
    std::vector<std::string> reads, writes;
    std::vector<uint32_t> flagsAtRead, flagsAtWrite;
};

}  // namespace zel
