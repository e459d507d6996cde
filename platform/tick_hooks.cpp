#include "platform/tick_hooks.h"

namespace zel {

void TickHooks::Clear(TickSlot slot)
{
    if (slot == TICK_REPEAT)
        hooks_[slot] = [](uint32_t) {};
    else
        hooks_[slot] = nullptr;
}

void TickHooks::ClearAll()
{
    for (int slot = 0; slot < kTickSlots; ++slot) Clear(TickSlot(slot));
}

void TickHooks::Run(uint32_t milliseconds)
{
    // A hook may replace another slot's hook; copy each before calling it.
    for (int slot = 0; slot < kTickSlots; ++slot) {
        Hook hook = hooks_[slot];
        if (hook) hook(milliseconds);
    }
}

}  // namespace zel
