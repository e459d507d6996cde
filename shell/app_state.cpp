#include "shell/app_state.h"

#include "model/global_flags.h"

namespace zel {

AppState::AppState() = default;

void AppState::Reset()
{
    GlobalFlags = GF_INITIAL;
    announceChoice = 0;
    messageText.Clear();
    stored = StoredSettings{};
    settingsPath.clear();
    scratch.clear();
    window = WindowPlacement{};
    controlsVersion = kControlsVersion;
}

AppState& App()
{
    static AppState state;
    return state;
}

}  // namespace zel
