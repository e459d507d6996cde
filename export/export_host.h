#pragma once
// What the bitmap export dialog needs from the picture view: the view builds the export's job
// and asks its render worker for it; the worker then hands the rows to the dialog.

#include <cstdint>

namespace zel {

class TickHooks;

class ExportHost {
public:
    virtual ~ExportHost() = default;

    // -1 while the view is rendering. With n > 0: prepares rows of n pixels and takes
    // sizeX x sizeY as the size of the next export; with n = 0: starts the export render.
    virtual int32_t ExportCallback(int32_t n, int32_t sizeX, int32_t sizeY) = 0;
    // The application tick's hooks (the progress hook goes there); null when there is no tick.
    virtual TickHooks* ExportTicks() { return nullptr; }
};

}  // namespace zel
