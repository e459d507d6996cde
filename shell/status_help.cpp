#include "shell/status_help.h"

namespace zel {

bool StatusHelp::Show(int32_t index)
{
    if (index == kHelpNone && index_ == kHelpReady) return false;
    if (index == index_) {
        // The same text again keeps it up for another full period.
        if (countdown_ > 0) countdown_ = length_;
        return false;
    }
    index_ = index;
    length_ = index == kHelpReady ? 0 : index == kHelpNone ? kNoHelpTicks : kHelpTicks;
    countdown_ = length_;
    return true;
}

bool StatusHelp::Tick()
{
    if (countdown_ <= 0) return false;
    if (--countdown_ > 0) return false;
    index_ = kHelpReady;
    length_ = 0;
    return true;
}

}  // namespace zel
