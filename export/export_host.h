#pragma once
// What the bitmap export dialog needs from the picture view: the view builds the export's job
// and asks its render worker for it; the worker then hands the rows to the dialog.

#include <cstdint>

namespace zel {

class CBitmapDlg;
class TickHooks;

class ExportHost {
public:
    virtual ~ExportHost() = default;

    // -1 while the view is rendering. Otherwise takes sizeX x sizeY as the size of the next
    // export and with n > 0 prepares rows of n pixels; with n = 0 starts the export render.
    virtual int32_t ExportCallback(int32_t n, int32_t sizeX, int32_t sizeY) = 0;
    // Any thread: the export's stop reaches inside the row being computed, however long it is.
    virtual void BreakExportRow() = 0;
    // The application tick's hooks (the progress hook goes there); null when there is no tick.
    virtual TickHooks* ExportTicks() { return nullptr; }
    // The dialog that the render worker hands export rows to, or null. The dialog sets itself
    // when it is made and clears itself when it goes, after any export it ran has ended.
    virtual void SetExportDialog(CBitmapDlg* dialog) = 0;
};

}  // namespace zel
