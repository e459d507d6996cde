#pragma once
// What the main frame needs from the picture view: the view's command entry, its state word,
// and the notices the frame passes on. The real view and test stand-ins implement it.

#include <cstdint>

class QWidget;

namespace zel {

// Codes of ViewCommand.
constexpr int32_t VC_REDRAW = 2;
constexpr int32_t VC_FORWARD = 0x40000;
constexpr int32_t VC_BACK = 0x80000;
constexpr int32_t VC_DELETE = 0x100000;
constexpr int32_t VC_ERASE = 0x200000;
constexpr int32_t VC_UNDELETE = 0x400000;
constexpr int32_t VC_TRY = 0x1000000;
constexpr int32_t VC_SELECT = 0x2000000;
constexpr int32_t VC_REFRESH = 0x8000000;
constexpr int32_t VC_GALLERY = 0x40000000;
constexpr int32_t VC_STOP = int32_t(0x80000000u);

// Bits of the view's state word that the frame reads.
constexpr uint32_t VF_PREVIEW = 0x4;
constexpr uint32_t VF_TRY_SHOWN = 0x20000;
constexpr uint32_t VF_SELECTION = 0x1000000;
constexpr uint32_t VF_SELECTABLE = 0x4000000;
constexpr uint32_t VF_GALLERY = 0x40000000;

// Notices around system commands: stop, suspend the worker, resume it.
constexpr int32_t NOTICE_STOP = 16;
constexpr int32_t NOTICE_SUSPEND = 256;
constexpr int32_t NOTICE_RESUME = 512;

class FrameView {
public:
    virtual ~FrameView() = default;

    virtual QWidget* Widget() = 0;
    virtual uint32_t ViewCommand(int32_t code) = 0;
    virtual uint32_t ViewFlags() const = 0;
    // Commands the view handles itself (palette sources, fast edit); false when not taken.
    virtual bool OnCommand(uint32_t id) = 0;
    // The application message: -1 first idle; the worker's codes otherwise.
    virtual void UserMessage(int64_t code) = 0;
    // NOTICE_* around system commands.
    virtual void SystemNotice(int32_t code) = 0;
    virtual void UpdateCursor(bool busy) = 0;
};

}  // namespace zel
