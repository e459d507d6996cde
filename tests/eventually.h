#pragma once
// Waiting on another thread without the window toolkit: a condition polled until it holds.

#include <chrono>
#include <functional>
#include <thread>

namespace zel {

// Only a deadlock ever waits this long.
inline constexpr std::chrono::seconds kPatience{60};

// Polls `done` until it returns true (then true) or kPatience has passed (then false).
inline bool Eventually(const std::function<bool()>& done)
{
    const auto until = std::chrono::steady_clock::now() + kPatience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

}  // namespace zel
