#include "view/gallery_page.h"

#include "document/zel_doc.h"
#include "view/frame_link.h"
#include "view/view_codes.h"
#include "view/view_text.h"

namespace zel {

namespace {

constexpr uint32_t kThumbnailFlags = JOB_LAYOUT | JOB_THUMBNAIL;
// Selecting a thumbnail makes its picture current and selectable.
constexpr uint32_t kThumbSelectedFlags = VF_SELECTABLE | DOC_HAS_CURRENT;
// The marks reach this far from a cell's centre.
constexpr int32_t kMarkReach = 24;

}  // namespace

uint8_t GalleryPageModel::Marks(int32_t thumb) const
{
    return thumb >= 0 && size_t(thumb) < marks_.size() ? marks_[size_t(thumb)] : 0;
}

uint32_t GalleryPageModel::Status() const
{
    uint32_t status = state_.document->Status(grid_.PageSize()) & ~VF_LIST_STATUS;
    if (selected_ >= 0)
        status |= DOC_HAS_CURRENT;
    return status;
}

void GalleryPageModel::RecomputeGrid()
{
    grid_ = ComputeGalleryGrid(state_.clientRect.Width(), state_.clientRect.Height(), maxPerRow_);
}

void GalleryPageModel::Enter()
{
    CZelDoc& document = *state_.document;
    RecomputeGrid();
    shownIndex_ = document.Current();
    if (shownIndex_ < 0 || document.PictureCount() <= grid_.PageSize())
        document.SelectPicture(0);
    document.SetRemembered(document.Current());
    selected_ = pressed_ = hover_ = -1;
    state_.viewFlags &= ~(VF_SELECTABLE | VF_SELECTION | VF_TRY_SHOWN | VF_DOC_STATUS);
    state_.viewFlags |= Status() | VF_GALLERY | VF_BACKGROUND | VF_RENDER;
}

void GalleryPageModel::ClearEntries(size_t from)
{
    // Entries past the end entry keep no pictures that a later table might not own.
    for (size_t i = from; i < state_.jobTable.size(); ++i)
        state_.jobTable[i] = RenderJob{};
}

void GalleryPageModel::FillPage()
{
    CZelDoc& document = *state_.document;
    std::vector<RenderJob>& table = state_.jobTable;
    thumbCount_ = 0;
    marks_.clear();
    selected_ = pressed_ = hover_ = -1;
    if (document.Current() < 0)
        document.SelectPicture(0);
    shownIndex_ = document.Current();
    const GalleryPage page = PlanGalleryPage(shownIndex_, document.PictureCount(), grid_.PageSize());
    if (table.size() < size_t(page.count + kJobIndexLimit))
        table.resize(size_t(page.count + kJobIndexLimit));
    for (int32_t i = 0; i < page.count; ++i) {
        const int32_t index = page.first + i;
        table[size_t(i)] = {kThumbnailFlags | uint32_t(index + 1), document.PictureAt(index), grid_.Cell(i)};
    }
    table[size_t(page.count)] = {kThumbnailFlags | JOB_END,
                                 page.next >= 0 ? document.PictureAt(page.next) : nullptr, PixelRect{}};
    ClearEntries(size_t(page.count) + 1);
    document.SetRemembered(document.Current());
    thumbCount_ = page.count;
    marks_.assign(size_t(thumbCount_), 0);
    if (grid_.Empty() && document.PictureCount() > 0 && state_.frame != nullptr)
        state_.frame->ShowStatusText("No room for thumbnails: the window is too small");
    canvas_.Repaint();
}

void GalleryPageModel::Leave()
{
    thumbCount_ = 0;
    marks_.clear();
    selected_ = pressed_ = hover_ = -1;
    ClearEntries(0);
}

void GalleryPageModel::PageForward()
{
    const std::vector<RenderJob>& table = state_.jobTable;
    const Picture* next = table.size() > size_t(thumbCount_) ? table[size_t(thumbCount_)].picture : nullptr;
    if (next != nullptr)
        shownIndex_ = state_.document->FindPicture(next);
    selected_ = -1;
}

void GalleryPageModel::PageBack()
{
    const int32_t span = grid_.PageSize();
    shownIndex_ = state_.document->RestoreRemembered();
    state_.document->MoveCurrent(-span, span);
    selected_ = -1;
}

void GalleryPageModel::RemoveSelected(bool erase)
{
    if (selected_ < 0)
        return;
    // The cross shows at once; the page is drawn without the picture at its next render.
    ToggleMark(selected_, MARK_CHECK);
    ToggleMark(selected_, MARK_CROSS);
    state_.jobTable[size_t(selected_)].jobFlags |= JOB_DELETED_MARK;
    if (erase)
        state_.document->EraseCurrent();
    else
        state_.document->DeleteCurrent();
    pressed_ = selected_ = -1;
    shownIndex_ = state_.document->RestoreRemembered();
}

void GalleryPageModel::ShowHover(int32_t thumb)
{
    hover_ = thumb;
    if (state_.frame == nullptr)
        return;
    state_.frame->SetBarText(thumb >= 0 ? WindowText(state_.jobTable[size_t(thumb)].picture, 2)
                                        : std::string());
}

int32_t GalleryPageModel::ThumbAt(int32_t x, int32_t y) const
{
    for (int32_t i = 0; i < thumbCount_ && size_t(i) < state_.jobTable.size(); ++i) {
        const RenderJob& entry = state_.jobTable[size_t(i)];
        const PixelRect& r = entry.rect;
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return (entry.jobFlags & JOB_DELETED_MARK) ? -1 : i;
    }
    return -1;
}

void GalleryPageModel::ToggleMark(int32_t thumb, uint8_t mark)
{
    if (thumb < 0 || size_t(thumb) >= marks_.size() || size_t(thumb) >= state_.jobTable.size())
        return;
    // A crossed-out thumbnail takes no more marks.
    if (state_.jobTable[size_t(thumb)].jobFlags & JOB_DELETED_MARK)
        return;
    marks_[size_t(thumb)] ^= mark;
    const GalleryPoint c = CellCentre(state_.jobTable[size_t(thumb)].rect);
    canvas_.RepaintArea(PixelRect{c.x - kMarkReach, c.y - kMarkReach, c.x + kMarkReach + 1, c.y + kMarkReach + 1});
}

void GalleryPageModel::RemoveCheck()
{
    if (selected_ < 0)
        return;
    ToggleMark(selected_, MARK_CHECK);
    selected_ = -1;
    state_.viewFlags &= ~kThumbSelectedFlags;
}

GalleryRequest GalleryPageModel::LeftUp(int32_t under)
{
    if (!state_.leftDrag)
        return GalleryRequest::None;
    state_.leftDrag = false;
    if (under < 0) {
        pressed_ = -1;
        if (selected_ >= 0) {
            RemoveCheck();
            state_.document->RestoreRemembered();
            shownIndex_ = -1;
        }
    } else if (under == pressed_ && under == selected_) {
        // A second click opens the picture.
        ToggleMark(selected_, MARK_CHECK);
        selected_ = pressed_ = hover_ = -1;
        return GalleryRequest::Open;
    } else if (under == pressed_) {
        if (selected_ >= 0)
            ToggleMark(selected_, MARK_CHECK);
        ToggleMark(under, MARK_CHECK);
        selected_ = under;
        shownIndex_ = state_.document->FindPicture(state_.jobTable[size_t(under)].picture);
        state_.viewFlags |= kThumbSelectedFlags;
    } else if (selected_ >= 0) {
        // The press was cancelled by moving off its thumbnail.
        RemoveCheck();
        shownIndex_ = -1;
    }
    if (state_.frame != nullptr)
        state_.frame->RefreshInterface();
    return GalleryRequest::None;
}

GalleryRequest GalleryPageModel::Mouse(int32_t x, int32_t y, uint32_t kind)
{
    const int32_t under = ThumbAt(x, y);
    switch (kind) {
    case MOUSE_LEFT_DOWN:
        state_.rightHeld = false;
        state_.leftDrag = true;
        pressed_ = under;
        return GalleryRequest::None;
    case MOUSE_LEFT_UP:
        return LeftUp(under);
    case MOUSE_MOVE:
        if (state_.leftDrag && under != pressed_)
            pressed_ = -1;
        ShowHover(under);
        return GalleryRequest::None;
    case MOUSE_RIGHT_DOWN:
        state_.rightHeld = true;
        state_.leftDrag = false;
        return GalleryRequest::None;
    case MOUSE_RIGHT_UP: {
        const bool ask = state_.rightHeld && selected_ >= 0;
        state_.rightHeld = false;
        state_.leftDrag = false;
        return ask ? GalleryRequest::DeleteOrErase : GalleryRequest::None;
    }
    default:
        return GalleryRequest::None;
    }
}

}  // namespace zel
