#pragma once
// The accumulated problem messages (MessageText): every part of the program adds a line here
// instead of interrupting the user; the "Urgent" command shows them.

#include <string>

namespace zel {

class MessageList {
public:
    // A null text empties the list; otherwise the text is appended, after a line break when
    // `newLine` is set and the list is not empty.
    void Add(const char* text, bool newLine);
    void Add(const std::string& text, bool newLine) { Add(text.c_str(), newLine); }
    void Clear() { text_.clear(); }
    bool Empty() const { return text_.empty(); }
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

}  // namespace zel
