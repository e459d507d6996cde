#pragma once
// What the picture view needs from the main frame. The frame implements it; the view and the
// render worker call it, so the view can be tested with a small stand-in frame.

#include <atomic>
#include <cstdint>
#include <string>

namespace zel {

struct Picture;

// Bits of the frame's state word.
constexpr uint32_t FRAME_BUSY = 0x1; // a render is running (set and cleared by the worker)

class FrameLink {
public:
    virtual ~FrameLink() = default;

    // Appends a line to the message list ("Urgent").
    virtual void AddMessage(const std::string& text) = 0;
    // The read-out text above the picture (window, probe values).
    virtual void SetBarText(const std::string& text) = 0;
    // Re-evaluates enabled and checked states of commands and the status panes.
    virtual void RefreshInterface() = 0;
    // The active-palette picture the frame owns.
    virtual Picture& ActivePicture() = 0;
    // The palette bar shows the active palette anew.
    virtual void ShowActivePalette() {}

    // Set and cleared by the render worker, read by the window thread.
    std::atomic<uint32_t> frameFlags{0};
};

}  // namespace zel
