#include "shell/message_list.h"

namespace zel {

void MessageList::Add(const char* text, bool newLine)
{
    if (!text) {
        text_.clear();
        return;
    }
    if (newLine && !text_.empty()) text_ += '\n';
    text_ += text;
}

}  // namespace zel
