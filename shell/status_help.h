#pragma once
// The help text shown in the first status pane and its countdown back to "Ready".

#include <cstdint>

namespace zel {

constexpr int32_t kHelpNone = 0;   // an empty pane
constexpr int32_t kHelpReady = 1;  // "Ready"
constexpr int32_t kHelpTicks = 80; // 10 seconds of 125 ms ticks
constexpr int32_t kNoHelpTicks = 4;

class StatusHelp {
public:
    // Returns true when the pane must show Index() anew.
    bool Show(int32_t index);
    // One application tick; returns true when "Ready" must be shown.
    bool Tick();
    int32_t Index() const { return index_; }
    int32_t Countdown() const { return countdown_; }

private:
    int32_t index_ = kHelpReady;
    int32_t countdown_ = 0;
    int32_t length_ = 0;
};

}  // namespace zel
