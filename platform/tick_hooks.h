#pragma once
// The four hook slots of the 125 ms application tick, called in slot order on every tick.

#include <array>
#include <cstdint>
#include <functional>

namespace zel {

enum TickSlot : int {
    TICK_STATUS_HELP = 0, // the frame's status-text countdown
    TICK_SPARE = 1,       // never filled
    TICK_EXPORT = 2,      // the bitmap export's progress, given the tick's time
    TICK_REPEAT = 3,      // the palette strip's auto-repeat; an empty routine when unused
};
constexpr int kTickSlots = 4;
constexpr int kTickMilliseconds = 125;

class TickHooks {
public:
    using Hook = std::function<void(uint32_t milliseconds)>;

    TickHooks() { ClearAll(); }
    void Set(TickSlot slot, Hook hook) { hooks_[slot] = std::move(hook); }
    void Clear(TickSlot slot);
    void ClearAll();
    // Calls every filled slot in order with the time of the tick.
    void Run(uint32_t milliseconds);

private:
    std::array<Hook, kTickSlots> hooks_;
};

}  // namespace zel
