#include "shell/commands.h"

#include <iterator>

namespace zel {

namespace {
using K = MenuKind;
}

const MenuEntry kMainMenu[] = {
    {K::Popup, 0, "File"},
    {K::Item, ID_FILE_NEW, "&New\tCtrl+N"},
    {K::Item, ID_FILE_OPEN, "&Open...\tCtrl+O"},
    {K::Item, ID_FILE_SAVE, "&Save\tCtrl+S"},
    {K::Item, ID_FILE_SAVE_AS, "Save &As..."},
    {K::Separator, 0, nullptr},
    {K::Item, ID_LOAD_PALETTE, "&Load palette"},
    {K::Separator, 0, nullptr},
    {K::Item, ID_CREATE_BITMAP, "&Create bitmap\tCtrl+P"},
    {K::Item, ID_PREVIEW_BITMAP, "Pre&view bitmap"},
    {K::Separator, 0, nullptr},
    {K::Item, ID_OPTIONS, "&Options"},
    {K::Item, ID_FILE_MRU_FIRST, "Recent File"},
    {K::Separator, 0, nullptr},
    {K::Item, ID_APP_EXIT, "E&xit"},
    {K::End, 0, nullptr},

    {K::Popup, 0, "Edit"},
    {K::Item, ID_GALLERY, "&Gallery"},
    {K::Separator, 0, nullptr},
    {K::Item, ID_TRY, "&Try"},
    {K::Separator, 0, nullptr},
    {K::Item, ID_BACK, "&Back"},
    {K::Item, ID_FORWARD, "&Forward"},
    {K::Separator, 0, nullptr},
    {K::Item, ID_DELETE, "&Delete"},
    {K::Item, ID_UNDELETE, "&Undelete"},
    {K::Item, ID_ERASE, "&Erase"},
    {K::Separator, 0, nullptr},
    {K::Item, ID_SELECT, "&Select"},
    {K::End, 0, nullptr},

    {K::Popup, 0, "View"},
    {K::Item, ID_VIEW_TOOLBAR, "&Toolbar"},
    {K::Item, ID_VIEW_PALETTE_BAR, "&Palette bar"},
    {K::Item, ID_VIEW_STATUS_BAR, "&Status bar"},
    {K::Separator, 0, nullptr},
    {K::Item, ID_FAST_EDIT, "&Fast edit"},
    {K::Popup, 0, "ChngPal"},
    {K::Item, ID_SET1, "Set1\tCtrl+1"},
    {K::Item, ID_SET2, "Set2\tCtrl+2"},
    {K::Item, ID_SET3, "Set3\tCtrl+3"},
    {K::Item, ID_SET4, "Set4\tCtrl+4"},
    {K::Item, ID_NEXT_PALETTE, "Next\tCtrl+C"},
    {K::End, 0, nullptr},
    {K::Separator, 0, nullptr},
    {K::Item, ID_REFRESH, "&Refresh"},
    {K::End, 0, nullptr},

    {K::Popup, 0, "Tools"},
    {K::Item, ID_PALETTE, "&Palette"},
    {K::Item, ID_DOCUMENT, "&Document"},
    {K::Item, ID_PARAMS, "&Params"},
    {K::Item, ID_OPTIONS, "&Options"},
    {K::Item, ID_CUR_OBJECT, "&Cur object"},
    {K::Item, ID_INFO, "&Info"},
    {K::End, 0, nullptr},

    {K::BarItem, ID_CHANGE_PALETTE, "&Change_palette"},

    {K::Popup, 0, "&Help"},
    {K::Item, ID_APP_ABOUT, "&About Zel..."},
    {K::End, 0, nullptr},
};
const std::size_t kMainMenuSize = std::size(kMainMenu);

const Accelerator kAccelerators[] = {
    {"Ctrl+1", ID_SET1_KEY},       {"Ctrl+2", ID_SET2_KEY},         {"Ctrl+3", ID_SET3_KEY},
    {"Ctrl+4", ID_SET4_KEY},       {"Ctrl+C", ID_EDIT_COPY},        {"Ctrl+Ins", ID_EDIT_COPY},
    {"Ctrl+X", ID_EDIT_CUT},       {"Shift+Del", ID_EDIT_CUT},      {"Ctrl+N", ID_FILE_NEW},
    {"Ctrl+O", ID_FILE_OPEN},      {"Ctrl+P", ID_CREATE_BITMAP},    {"Ctrl+S", ID_FILE_SAVE},
    {"Ctrl+V", ID_EDIT_PASTE},     {"Shift+Ins", ID_EDIT_PASTE},    {"Alt+Backspace", ID_EDIT_UNDO},
    {"Ctrl+Z", ID_EDIT_UNDO},      {"F6", ID_NEXT_PANE},            {"Shift+F6", ID_PREV_PANE},
};
const std::size_t kAcceleratorCount = std::size(kAccelerators);

const ToolButton kToolBar[] = {
    {ID_FILE_NEW, 63, "New"},
    {ID_FILE_OPEN, 64, "Open"},
    {ID_FILE_SAVE, 65, "Save"},
    {0, 0, nullptr},
    {ID_CREATE_BITMAP, 66, "Create bitmap"},
    {0, 0, nullptr},
    {ID_BACK, 67, "Back"},
    {ID_FORWARD, 68, "Forward"},
    {0, 0, nullptr},
    {ID_SELECT, 69, "Select"},
    {0, 0, nullptr},
    {ID_REFRESH, 70, "Refresh"},
};
const std::size_t kToolBarSize = std::size(kToolBar);

const char* MenuText(uint32_t id)
{
    for (const MenuEntry& entry : kMainMenu)
        if ((entry.kind == MenuKind::Item || entry.kind == MenuKind::BarItem) && entry.id == id)
            return entry.text;
    if (id == ID_URGENT) return "Urgent";
    return nullptr;
}

}  // namespace zel
