#pragma once
// The picture view's command codes, state bits and mouse codes: what the frame hands to the
// view and reads back from it.

#include <cstdint>

namespace zel {

// Codes of ViewCommand (bit values; a negative code stops the render).
constexpr int32_t VC_RELAYOUT = 1;
constexpr int32_t VC_REDRAW = 2;
constexpr int32_t VC_FORWARD = 0x40000;
constexpr int32_t VC_BACK = 0x80000;
constexpr int32_t VC_DELETE = 0x100000;
constexpr int32_t VC_ERASE = 0x200000;
constexpr int32_t VC_UNDELETE = 0x400000;
constexpr int32_t VC_TRY = 0x1000000;
constexpr int32_t VC_SELECT = 0x2000000;
constexpr int32_t VC_REFRESH = 0x8000000;
constexpr int32_t VC_GALLERY = 0x40000000;
constexpr int32_t VC_STOP = int32_t(0x80000000u);

// Bits of viewFlags.
constexpr uint32_t VF_PREVIEW = 0x4;              // the bitmap preview is shown
constexpr uint32_t VF_SKIP_THUMBNAILS = 0x8;      // gallery: placeholders for the thumbnails left
constexpr uint32_t VF_DOC_STATUS = 0x00FD0000;    // copy of the document's status bits
constexpr uint32_t VF_LIST_STATUS = 0x00F00000;   // current, deleted and erased bits of it
constexpr uint32_t VF_TRY_SHOWN = 0x20000;        // the active palette is shown over part of it
constexpr uint32_t VF_SELECTION = 0x1000000;      // a selection is pending
constexpr uint32_t VF_SELECTABLE = 0x4000000;     // a single picture that can be selected
constexpr uint32_t VF_BACKGROUND = 0x8000000;     // paint the background before the next render
constexpr uint32_t VF_GALLERY = 0x40000000;       // gallery mode
constexpr uint32_t VF_RENDER = 0x80000000;        // render at the end of the view command

// Kinds of MouseEvent and the mouse-key bits it is given.
constexpr uint32_t MOUSE_LEFT_DOWN = 0x10000;
constexpr uint32_t MOUSE_LEFT_UP = 0x20000;
constexpr uint32_t MOUSE_RIGHT_DOWN = 0x40000;
constexpr uint32_t MOUSE_RIGHT_UP = 0x80000;
constexpr uint32_t MOUSE_MOVE = 0x100000;
constexpr uint32_t MK_LBUTTON = 0x1;
constexpr uint32_t MK_RBUTTON = 0x2;

// MouseEvent results: what the caller shows afterwards.
constexpr int32_t MOUSE_SHOW_NOTHING = 0;
constexpr int32_t MOUSE_SHOW_POINT = 16;      // the plane coordinates under the cursor
constexpr int32_t MOUSE_SHOW_SELECTION = 32;  // the selected window
constexpr int32_t MOUSE_SHOW_PROBE = 64;      // the probed value and colour

}  // namespace zel
