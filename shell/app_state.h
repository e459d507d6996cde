#pragma once
// The application-wide state that outlives any window (besides GlobalFlags): the announce
// choice, the message list, the settings paths and the rectangle the main window was created with.

#include <atomic>
#include <cstdint>
#include <string>

#include "model/global_flags.h"
#include "shell/message_list.h"
#include "shell/startup_rules.h"

namespace zel {

struct AppState {
    int32_t announceChoice = 0;
    MessageList messageText;
    StoredSettings stored;      // zelIni is the settings path before expansion
    std::string settingsPath;   // the expanded settings path of the last use
    std::string scratch;        // the last "Can't create " text
    WindowPlacement window;
    uint32_t controlsVersion = kControlsVersion;

    AppState();
    // Back to the state before anything is read.
    void Reset();
};

AppState& App();

// GlobalFlags, read and changed bit by bit on the window thread.
inline uint32_t Flags()
{
    return GlobalFlags.load();
}
inline void SetFlags(uint32_t bits)
{
    GlobalFlags.fetch_or(bits);
}
inline void ClearFlags(uint32_t bits)
{
    GlobalFlags.fetch_and(~bits);
}

}  // namespace zel
