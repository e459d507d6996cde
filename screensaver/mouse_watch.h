#pragma once

#include <cstdint>

namespace kresk {

// The watch timer's rule for mouse movement: a movement seen only by the first tick of a
// watch window is forgiven; movement that goes on into its second or third tick ends the saver.
class MouseWatch {
public:
    // A mouse movement: remembered, and the watch timer runs.
    void OnMouseMove();
    // One tick of the watch timer; true when the program must end.
    bool OnTick();
    // Whether the watch timer runs; it runs its three ticks once after start-up too.
    bool Enabled() const { return enabled; }

    bool MouseMoved = false;
    uint8_t WatchTicks = 0;

private:
    bool enabled = true;
};

}  // namespace kresk
