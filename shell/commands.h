#pragma once
// Command ids, the menu, the accelerators and the tool bar of the main window, as tables.

#include <cstddef>
#include <cstdint>

#include "platform/menu_types.h"

namespace zel {

enum CommandId : uint32_t {
    ID_VIEW_PALETTE_BAR = 32771,
    ID_BACK = 32773,
    ID_FORWARD = 32774,
    ID_TRY = 32775,
    ID_SELECT = 32777,
    ID_REFRESH = 32778,
    ID_PALETTE = 32781,
    ID_DOCUMENT = 32782,
    ID_DELETE = 32783,
    ID_UNDELETE = 32784,
    ID_ERASE = 32785,
    ID_GALLERY = 32786,
    ID_INFO = 32787,
    ID_LOAD_PALETTE = 32790,
    ID_PARAMS = 32792,
    ID_OPTIONS = 32793,
    ID_FAST_EDIT = 32794,
    ID_CHANGE_PALETTE = 32795,
    ID_CUR_OBJECT = 32796,
    ID_SET1_KEY = 32798,
    ID_SET2_KEY = 32800,
    ID_SET3_KEY = 32801,
    ID_SET4_KEY = 32802,
    ID_NEXT_PALETTE = 32805,
    ID_SET1 = 32806,
    ID_SET2 = 32807,
    ID_SET3 = 32808,
    ID_SET4 = 32809,
    ID_URGENT = 33000,
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_SAVE = 57603,
    ID_FILE_SAVE_AS = 57604,
    ID_CREATE_BITMAP = 57607,
    ID_PREVIEW_BITMAP = 57609,
    ID_FILE_MRU_FIRST = 57616,
    ID_FILE_MRU_LAST = 57619,
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_UNDO = 57643,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_HELP = 57670,
    ID_NEXT_PANE = 57680,
    ID_PREV_PANE = 57681,
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,
};

extern const MenuEntry kMainMenu[];
extern const std::size_t kMainMenuSize;
extern const Accelerator kAccelerators[];
extern const std::size_t kAcceleratorCount;
extern const ToolButton kToolBar[];
extern const std::size_t kToolBarSize;

// The menu text of a command as the menu shows it, or null.
const char* MenuText(uint32_t id);

}  // namespace zel
