#include "view/selection_model.h"

#include <algorithm>

#include "engine/fractal_method.h"
#include "engine/render_worker.h"
#include "model/app_pictures.h"
#include "view/view_codes.h"
#include "view/view_text.h"

namespace zel {

void SelectionModel::Probe(int32_t x, int32_t y, int32_t wantValue, int32_t* value)
{
    const RenderJob& entry = state_.Entry(ENTRY_PICTURE);
    const int32_t result =
        ProbeArea(ShownPicture{entry.picture, entry.rect}, x, y, x + kProbeSize, y + kProbeSize, wantValue);
    if (value != nullptr)
        *value = result;
}

void SelectionModel::ProbePoint(int32_t x, int32_t y)
{
    Probe(x, y, 0, nullptr);
}

void SelectionModel::Hide()
{
    if (drawn_) {
        drawn_ = false;
        canvas_.Repaint();
    }
}

void SelectionModel::Drop()
{
    Hide();
    state_.viewFlags &= ~VF_SELECTION;
    if (state_.Entry(ENTRY_PICTURE).picture != nullptr)
        state_.Active().TakeWindow(*state_.Entry(ENTRY_PICTURE).picture);
    state_.Entry(ENTRY_SELECTION).rect = state_.Entry(ENTRY_PICTURE).rect;
    state_.viewFlags |= VF_SELECTABLE;
}

void SelectionModel::Reshow()
{
    if (valid_) {
        if (!drawn_)
            canvas_.Repaint();
        drawn_ = true;
        state_.viewFlags |= VF_SELECTION | VF_SELECTABLE;
    } else {
        state_.viewFlags |= VF_SELECTABLE;
    }
}

void SelectionModel::Cancel()
{
    state_.leftDrag = false;
    state_.rightHeld = false;
    valid_ = false;
    statusSkip_ = -1;
}

int32_t SelectionModel::Mouse(int32_t x, int32_t y, uint32_t kind)
{
    PixelRect& drag = state_.Entry(ENTRY_DRAG).rect;
    PixelRect& selection = state_.Entry(ENTRY_SELECTION).rect;
    const PixelRect& client = state_.clientRect;
    // The cursor cannot leave the client area while the left button drags.
    if (state_.leftDrag && (kind == MOUSE_MOVE || kind == MOUSE_LEFT_UP) && !client.IsEmpty()) {
        x = std::clamp(x, client.left, client.right - 1);
        y = std::clamp(y, client.top, client.bottom - 1);
    }
    switch (kind) {
    case MOUSE_LEFT_DOWN:
        statusSkip_ = 0;
        state_.rightHeld = false;
        state_.leftDrag = true;
        state_.wholeTryShown = false;
        Drop();
        selection = PixelRect{};
        drag.left = x;
        drag.top = y;
        return MOUSE_SHOW_NOTHING;
    case MOUSE_MOVE:
        if (state_.leftDrag) {
            drag.right = x;
            drag.bottom = y;
            selection = Normalised(drag);
            drawn_ = true;
            canvas_.Repaint();
            Probe(x, y, 0, nullptr);
            statusSkip_ = -1;
            return MOUSE_SHOW_POINT;
        }
        if (state_.rightHeld) {
            probeColour_ = canvas_.ColourAt(x, y);
            Probe(x, y, 1, &probeValue_);
            return MOUSE_SHOW_PROBE;
        }
        Probe(x, y, 0, nullptr);
        return MOUSE_SHOW_POINT;
    case MOUSE_LEFT_UP:
        return LeftUp(x, y);
    case MOUSE_RIGHT_DOWN:
        return RightDown(x, y);
    case MOUSE_RIGHT_UP:
        state_.leftDrag = false;
        if (!state_.rightHeld)
            return MOUSE_SHOW_NOTHING;
        state_.rightHeld = false;
        ShiftProbeHistory(probeValue_);
        Probe(x, y, 0, nullptr);
        return MOUSE_SHOW_POINT;
    default:
        return MOUSE_SHOW_NOTHING;
    }
}

int32_t SelectionModel::LeftUp(int32_t x, int32_t y)
{
    state_.rightHeld = false;
    statusSkip_ = 2;
    if (!state_.leftDrag)
        return MOUSE_SHOW_NOTHING;
    state_.leftDrag = false;
    Drop();
    PixelRect& drag = state_.Entry(ENTRY_DRAG).rect;
    drag.right = x;
    drag.bottom = y;
    drag = Normalised(drag);
    valid_ = drag.Width() >= kMinSelection && drag.Height() >= kMinSelection;
    if (!valid_)
        return MOUSE_SHOW_SELECTION;
    PixelRect& selection = state_.Entry(ENTRY_SELECTION).rect;
    selection = drag;
    const RenderJob& entry = state_.Entry(ENTRY_PICTURE);
    Picture& scratch = AppPictures()[AP_DOC_PALETTE];
    scratch.flags = entry.picture->flags;
    ProbeArea({entry.picture, entry.rect}, selection.left, selection.top, selection.right,
              selection.bottom, 0);
    state_.Active().TakeWindow(scratch);
    Reshow();
    return MOUSE_SHOW_SELECTION;
}

int32_t SelectionModel::RightDown(int32_t x, int32_t y)
{
    state_.rightHeld = true;
    state_.leftDrag = false;
    probeColour_ = canvas_.ColourAt(x, y);
    Picture& scratch = AppPictures()[AP_DOC_PALETTE];
    scratch.options[OO_ITERAT] = state_.Active().options[OO_ITERAT];
    scratch.flags = state_.Active().flags;
    Probe(x, y, 1, &probeValue_);
    state_.viewFlags |= VF_SELECTABLE;
    return MOUSE_SHOW_PROBE;
}

std::string SelectionModel::ProbeBarText() const
{
    const Picture* shown = state_.jobTable.empty() ? nullptr : state_.jobTable[ENTRY_PICTURE].picture;
    const int32_t expand = shown != nullptr ? shown->options[OO_EXPAND] : 0;
    return ProbeText({shownMin_, probeValue_, shownMax_, expand, probeColour_});
}

std::optional<std::string> SelectionModel::BarText(uint32_t kind, int32_t result)
{
    switch (kind) {
    case MOUSE_MOVE:
        if (result == MOUSE_SHOW_POINT) {
            if (statusSkip_ <= 0)
                return WindowText(&AppPictures()[AP_DOC_PALETTE], 0);
            --statusSkip_;
        } else if (result == MOUSE_SHOW_PROBE) {
            return ProbeBarText();
        }
        return std::nullopt;
    case MOUSE_LEFT_UP:
        if (result == MOUSE_SHOW_SELECTION)
            return WindowText(&state_.Active(), 2);
        return std::nullopt;
    case MOUSE_RIGHT_DOWN:
        shownMin_ = lastMinCount;
        shownMax_ = lastMaxCount;
        if (result == MOUSE_SHOW_PROBE)
            return ProbeBarText();
        return std::nullopt;
    case MOUSE_RIGHT_UP:
        if (result == MOUSE_SHOW_POINT)
            return WindowText(&AppPictures()[AP_DOC_PALETTE], 0);
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

int32_t SelectionModel::LocatorPercent(bool clear)
{
    const PixelRect& client = state_.clientRect;
    if (!valid_ || !(state_.viewFlags & VF_SELECTION) || client.Width() <= 0 || client.Height() <= 0)
        return -1;
    const PixelRect& s = state_.Entry(ENTRY_SELECTION).rect;
    const int32_t x = (s.left + s.right) / 2 * 100 / client.Width();
    const int32_t y = (s.top + s.bottom) / 2 * 100 / client.Height();
    if (clear)
        Drop();
    return x << 16 | y;
}

}  // namespace zel
