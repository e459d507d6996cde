#pragma once
// What the picture view needs from the main frame. The frame implements it; the view and the
// render worker call it, so the view can be tested with a small stand-in frame. Every call
// comes on the window thread except TrayWanted and frameFlags, which the worker uses; so a
// frame destroyed before its view stops the view's worker first (CZelView::StopWorker).

#include <atomic>
#include <cstdint>
#include <string>

namespace zel {

struct Picture;
class TickHooks;

// Bit of the frame's state word that the render worker sets while it computes and clears
// when it goes back to waiting.
constexpr uint32_t FRAME_BUSY = 0x10000000;

class FrameLink {
public:
    virtual ~FrameLink() = default;

    // Appends a line to the message list ("Urgent").
    virtual void AddMessage(const std::string& text) = 0;
    // The read-out text above the picture (window, probe values).
    virtual void SetBarText(const std::string& text) = 0;
    // A short notice in the status bar's first pane.
    virtual void ShowStatusText(const std::string& /*text*/) {}
    // Re-evaluates enabled and checked states of commands and the status panes.
    virtual void RefreshInterface() = 0;
    // The active-palette picture the frame owns.
    virtual Picture& ActivePicture() = 0;
    // The palette bar shows the active palette anew.
    virtual void ShowActivePalette() {}
    // The Shift key went down or up over the view (the palette strip's hints follow it).
    virtual void ShiftKey(bool /*down*/) {}
    // Tray progress of the render: fifths 5..1 still to do ("Zel busy"), 0 done ("Zel done",
    // a click then restores the window), -1 removes the icon.
    virtual void ShowProgress(int /*fifths*/, bool /*busy*/) {}
    // Whether render progress goes to the tray (the window was minimised). Called on the render
    // worker's thread, so it must only read an atomic.
    virtual bool TrayWanted() const { return false; }
    // The stored bitmap file name the export dialog starts from, and a new one to keep.
    virtual std::string BitmapFileName() const { return {}; }
    virtual void KeepBitmapFileName(const std::string& /*name*/) {}
    // Stores the application's settings (after an export was started).
    virtual void SaveSettings() {}
    // The application tick's hooks; null when the frame runs without one.
    virtual TickHooks* Ticks() { return nullptr; }

    // Set and cleared by the render worker, read by the window thread.
    std::atomic<uint32_t> frameFlags{0};
};

}  // namespace zel
