#pragma once
// The plain rows of a menu, accelerator and tool-bar table; the tables themselves belong to
// the program.

#include <cstdint>

namespace zel {

enum class MenuKind : uint8_t {
    Popup,      // opens a popup; entries up to the matching End belong to it
    End,
    Item,
    Separator,
    BarItem,    // a command directly on the menu bar
};

struct MenuEntry {
    MenuKind kind;
    uint32_t id;
    const char* text;
};

struct Accelerator {
    const char* keys; // in the portable key-sequence form: "Ctrl+N", "Shift+Insert"
    uint32_t id;
};

struct ToolButton {
    uint32_t id;       // 0: a separator
    int32_t helpIndex; // status help shown while the mouse is over the button
    const char* tip;
};

}  // namespace zel
