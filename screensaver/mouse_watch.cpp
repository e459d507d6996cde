#include "mouse_watch.h"

namespace kresk {

namespace {

constexpr uint8_t kTicksPerWatch = 3;

}  // namespace

void MouseWatch::OnMouseMove()
{
    MouseMoved = true;
    enabled = true;
}

bool MouseWatch::OnTick()
{
    ++WatchTicks;
    if (MouseMoved && WatchTicks > 1) {
        return true;
    }
    MouseMoved = false;
    if (WatchTicks >= kTicksPerWatch) {
        WatchTicks = 0;
        enabled = false;
    }
    return false;
}

}  // namespace kresk
