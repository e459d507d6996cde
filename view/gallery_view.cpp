// The picture view in gallery mode: pages of thumbnails, their marks, and the mouse and
// commands that move through them.

#include <algorithm>

#include <QPainter>
#include <QPolygon>

#include "document/document_dlg.h"
#include "document/zel_doc.h"
#include "model/global_flags.h"
#include "numbers/format.h"
#include "view/zel_view.h"

namespace zel {

namespace {

constexpr uint32_t kThumbnailFlags = JOB_LAYOUT | JOB_THUMBNAIL;
// Selecting a thumbnail makes its picture current and selectable.
constexpr uint32_t kThumbSelectedFlags = VF_SELECTABLE | DOC_HAS_CURRENT;
// The marks reach this far from a cell's centre.
constexpr int32_t kMarkReach = 24;
// The frame reaches this far outside a cell.
constexpr int32_t kFrameReach = 8;
// The caption's shadow line.
constexpr uint32_t kCaptionShadow = 0x1B75DC;
constexpr int32_t kFormatWidth4 = 4;

QPolygon ToPolygon(const GalleryPolyline& line, GalleryPoint offset)
{
    QPolygon polygon;
    for (const GalleryPoint& p : line)
        polygon << QPoint(p.x + offset.x, p.y + offset.y);
    return polygon;
}

}  // namespace

uint8_t CZelView::Marks(int32_t thumb) const
{
    return thumb >= 0 && size_t(thumb) < marks_.size() ? marks_[size_t(thumb)] : 0;
}

bool CZelView::GalleryShownIndex(int32_t& index) const
{
    if (!(viewFlags_.load() & VF_GALLERY))
        return false;
    index = shownIndex_;
    return true;
}

uint32_t CZelView::GalleryStatus() const
{
    // Delete and Erase act on a selected thumbnail only, and Undelete has no place on a
    // page: of the list bits only those of a selection are kept.
    uint32_t status = document_->Status(galleryGrid_.PageSize()) & ~VF_LIST_STATUS;
    if (selectedThumb_ >= 0)
        status |= DOC_HAS_CURRENT;
    return status;
}

void CZelView::RecomputeGrid()
{
    galleryGrid_ = ComputeGalleryGrid(clientRect_.Width(), clientRect_.Height(), maxPerRow_);
}

void CZelView::EnterGallery()
{
    RecomputeGrid();
    shownIndex_ = document_->Current();
    if (shownIndex_ < 0 || document_->PictureCount() <= galleryGrid_.PageSize())
        document_->SelectPicture(0);
    document_->SetRemembered(document_->Current());
    RemoveSelection();
    selectedThumb_ = pressedThumb_ = hoverThumb_ = -1;
    viewFlags_ &= ~(VF_SELECTABLE | VF_SELECTION | VF_TRY_SHOWN | VF_DOC_STATUS);
    viewFlags_ |= GalleryStatus() | VF_GALLERY | VF_BACKGROUND | VF_RENDER;
}

void CZelView::ClearGalleryEntries(size_t from)
{
    // Entries past the end entry keep no pictures that a later table might not own.
    for (size_t i = from; i < jobTable_.size(); ++i)
        jobTable_[i] = RenderJob{};
}

void CZelView::FillGalleryPage()
{
    thumbCount_ = 0;
    marks_.clear();
    selectedThumb_ = pressedThumb_ = hoverThumb_ = -1;
    if (document_->Current() < 0)
        document_->SelectPicture(0);
    shownIndex_ = document_->Current();
    const GalleryPage page =
        PlanGalleryPage(shownIndex_, document_->PictureCount(), galleryGrid_.PageSize());
    if (jobTable_.size() < size_t(page.count + kJobIndexLimit))
        jobTable_.resize(size_t(page.count + kJobIndexLimit));
    for (int32_t i = 0; i < page.count; ++i) {
        const int32_t index = page.first + i;
        jobTable_[size_t(i)] = {kThumbnailFlags | uint32_t(index + 1), document_->PictureAt(index),
                               galleryGrid_.Cell(i)};
    }
    jobTable_[size_t(page.count)] = {kThumbnailFlags | JOB_END,
                                    page.next >= 0 ? document_->PictureAt(page.next) : nullptr,
                                    PixelRect{}};
    ClearGalleryEntries(size_t(page.count) + 1);
    document_->SetRemembered(document_->Current());
    thumbCount_ = page.count;
    marks_.assign(size_t(thumbCount_), 0);
    if (galleryGrid_.Empty() && document_->PictureCount() > 0 && frame_ != nullptr)
        frame_->ShowStatusText("No room for thumbnails: the window is too small");
    update();
}

uint32_t CZelView::GalleryCommand(int32_t code)
{
    GlobalFlags &= ~GF_RECORD_STATS;
    if (code < 0) {
        // The running render paints placeholders for the thumbnails left, starting with the
        // one being drawn.
        viewFlags_ |= VF_SKIP_THUMBNAILS;
        worker_->BreakRow();
        return viewFlags_;
    }
    if (viewFlags_ & VF_PREVIEW)
        RecomputeGrid();
    viewFlags_ &= ~(VF_PREVIEW | VF_SKIP_THUMBNAILS | VF_SELECTION | VF_TRY_SHOWN | VF_DOC_STATUS);
    RenderRequest& request = worker_->request;
    request.cacheUsable = 0;
    request.cacheStore = 0;
    const uint32_t bits = uint32_t(code);
    const int32_t span = galleryGrid_.PageSize();

    if (bits & uint32_t(VC_GALLERY | VC_SELECT)) {
        // Leave, showing the current picture: the selected thumbnail's when one was selected.
        UseCache();
        viewFlags_ &= ~VF_GALLERY;
        GlobalFlags |= GF_RECORD_STATS;
        thumbCount_ = 0;
        marks_.clear();
        selectedThumb_ = pressedThumb_ = hoverThumb_ = -1;
        ClearGalleryEntries(0);
        LayoutIdle();
        viewFlags_ |= document_->Status(0) | VF_RENDER | VF_BACKGROUND | VF_SELECTABLE;
    } else if (bits & uint32_t(VC_FORWARD)) {
        const Picture* next = jobTable_.size() > size_t(thumbCount_) ? jobTable_[size_t(thumbCount_)].picture
                                                                     : nullptr;
        if (next != nullptr)
            shownIndex_ = document_->FindPicture(next);
        selectedThumb_ = -1;
        viewFlags_ &= ~VF_SELECTABLE;
        viewFlags_ |= GalleryStatus() | VF_RENDER | VF_BACKGROUND;
    } else if (bits & uint32_t(VC_BACK)) {
        shownIndex_ = document_->RestoreRemembered();
        document_->MoveCurrent(-span, span);
        selectedThumb_ = -1;
        viewFlags_ &= ~VF_SELECTABLE;
        viewFlags_ |= GalleryStatus() | VF_RENDER | VF_BACKGROUND;
    } else if (bits & uint32_t(VC_DELETE | VC_ERASE)) {
        if (selectedThumb_ >= 0) {
            // The cross shows at once; the page is drawn without the picture at its next render.
            ToggleMark(selectedThumb_, MARK_CHECK);
            ToggleMark(selectedThumb_, MARK_CROSS);
            jobTable_[size_t(selectedThumb_)].jobFlags |= JOB_DELETED_MARK;
            if (bits & uint32_t(VC_DELETE))
                document_->DeleteCurrent();
            else
                document_->EraseCurrent();
            pressedThumb_ = selectedThumb_ = -1;
            shownIndex_ = document_->RestoreRemembered();
        }
        viewFlags_ &= ~VF_SELECTABLE;
        viewFlags_ |= GalleryStatus();
    } else if (bits & uint32_t(VC_REFRESH)) {
        viewFlags_ |= GalleryStatus() | VF_RENDER | VF_BACKGROUND;
    } else if (bits & uint32_t(VC_RELAYOUT)) {
        RelayoutClient();
        RecomputeGrid();
        viewFlags_ |= GalleryStatus() | VF_RENDER;
    } else {
        // Try, redraw and undelete have no meaning on a page.
        viewFlags_ |= GalleryStatus() | (selectedThumb_ >= 0 ? kThumbSelectedFlags : 0);
    }
    RenderCommonEnd(code);
    return viewFlags_;
}

void CZelView::ShowHoverText(int32_t thumb)
{
    hoverThumb_ = thumb;
    if (thumb >= 0)
        ShowWindowText(jobTable_[size_t(thumb)].picture, 2);
    else if (frame_ != nullptr)
        frame_->SetBarText({});
}

int32_t CZelView::ThumbAt(int32_t x, int32_t y) const
{
    for (int32_t i = 0; i < thumbCount_ && size_t(i) < jobTable_.size(); ++i) {
        const RenderJob& entry = jobTable_[size_t(i)];
        const PixelRect& r = entry.rect;
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return (entry.jobFlags & JOB_DELETED_MARK) ? -1 : i;
    }
    return -1;
}

void CZelView::ToggleMark(int32_t thumb, uint8_t mark)
{
    if (thumb < 0 || size_t(thumb) >= marks_.size() || size_t(thumb) >= jobTable_.size())
        return;
    // A crossed-out thumbnail takes no more marks.
    if (jobTable_[size_t(thumb)].jobFlags & JOB_DELETED_MARK)
        return;
    marks_[size_t(thumb)] ^= mark;
    const GalleryPoint c = CellCentre(jobTable_[size_t(thumb)].rect);
    update(QRect(c.x - kMarkReach, c.y - kMarkReach, 2 * kMarkReach + 1, 2 * kMarkReach + 1));
}

void CZelView::RemoveCheck()
{
    if (selectedThumb_ < 0)
        return;
    ToggleMark(selectedThumb_, MARK_CHECK);
    selectedThumb_ = -1;
    viewFlags_ &= ~kThumbSelectedFlags;
}

int32_t CZelView::GalleryMouse(int32_t x, int32_t y, uint32_t kind)
{
    const int32_t under = ThumbAt(x, y);
    switch (kind) {
    case MOUSE_LEFT_DOWN:
        rightHeld_ = false;
        leftDrag_ = true;
        pressedThumb_ = under;
        break;
    case MOUSE_LEFT_UP:
        if (!leftDrag_)
            break;
        leftDrag_ = false;
        if (under < 0) {
            pressedThumb_ = -1;
            if (selectedThumb_ >= 0) {
                RemoveCheck();
                document_->RestoreRemembered();
                shownIndex_ = -1;
            }
        } else if (under == pressedThumb_ && under == selectedThumb_) {
            // A second click opens the picture.
            ToggleMark(selectedThumb_, MARK_CHECK);
            selectedThumb_ = pressedThumb_ = hoverThumb_ = -1;
            ViewCommand(VC_GALLERY);
            return MOUSE_SHOW_NOTHING;
        } else if (under == pressedThumb_) {
            if (selectedThumb_ >= 0)
                ToggleMark(selectedThumb_, MARK_CHECK);
            ToggleMark(under, MARK_CHECK);
            selectedThumb_ = under;
            shownIndex_ = document_->FindPicture(jobTable_[size_t(under)].picture);
            viewFlags_ |= kThumbSelectedFlags;
        } else if (selectedThumb_ >= 0) {
            // The press was cancelled by moving off its thumbnail.
            RemoveCheck();
            shownIndex_ = -1;
        }
        if (frame_ != nullptr)
            frame_->RefreshInterface();
        break;
    case MOUSE_MOVE:
        if (leftDrag_ && under != pressedThumb_)
            pressedThumb_ = -1;
        ShowHoverText(under);
        break;
    case MOUSE_RIGHT_DOWN:
        rightHeld_ = true;
        leftDrag_ = false;
        break;
    case MOUSE_RIGHT_UP:
        if (rightHeld_ && selectedThumb_ >= 0) {
            rightHeld_ = false;
            leftDrag_ = false;
            const QPoint screen = mapToGlobal(QPointF(x, y) / devicePixelRatioF()).toPoint();
            int32_t answer = ERASEDLG_NONE;
            if (askDeleteOrErase) {
                answer = askDeleteOrErase(screen);
            } else {
                CEraseDlg popup(this, screen);
                answer = popup.exec();
            }
            if (answer >= ERASEDLG_DELETE)
                ViewCommand(VC_DELETE);
            else if (answer < 0)
                ViewCommand(VC_ERASE);
            if (shownIndex_ < 0 && (viewFlags_ & VF_GALLERY))
                ViewCommand(VC_GALLERY);
        }
        rightHeld_ = false;
        leftDrag_ = false;
        break;
    default:
        break;
    }
    return MOUSE_SHOW_NOTHING;
}

void CZelView::DrawMarks(QPainter& painter) const
{
    bool any = false;
    for (uint8_t m : marks_)
        any = any || m != 0;
    if (!any)
        return;
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    painter.setPen(ColourOf(kGalleryMarkPen));
    const std::vector<GalleryPolyline> check = CheckMarkLines();
    const std::vector<GalleryPolyline> cross = CrossLines();
    for (size_t i = 0; i < marks_.size() && i < jobTable_.size(); ++i) {
        const GalleryPoint centre = CellCentre(jobTable_[i].rect);
        if (marks_[i] & MARK_CHECK) {
            for (const GalleryPolyline& line : check)
                painter.drawPolyline(ToPolygon(line, centre));
        }
        if (marks_[i] & MARK_CROSS) {
            for (const GalleryPolyline& line : cross)
                painter.drawPolyline(ToPolygon(line, centre));
        }
    }
    painter.restore();
}

// ---------------------------------------------------------------------------------------------
// The worker's gallery drawing (worker thread)

void CZelView::PaintPlaceholder(const PixelRect& area)
{
    if (surface_.Paint(ToQRect(area), [&](QPainter& p) { p.drawImage(ToQRect(area), placeholder_); }))
        AskRepaint();
}

void CZelView::PaintGalleryBackground()
{
    const QSize size = surface_.Size();
    const QRect all(QPoint(0, 0), size);
    const bool ask = surface_.Paint(all, [&](QPainter& p) {
        p.fillRect(all, ColourOf(kGalleryBackground));
        for (const GalleryStripe& s : GalleryStripes(size.width()))
            p.fillRect(QRect(s.left, 0, s.right - s.left, size.height()), ColourOf(s.colour));
    });
    if (ask)
        AskRepaint();
}

void CZelView::DrawThumbnailLine(const PixelRect& cell, int line)
{
    const FrameLine frameLine = ThumbnailFrameLine(cell, line);
    const QRect reach = ToQRect(cell).adjusted(-kFrameReach, -kFrameReach, kFrameReach, kFrameReach);
    const bool ask = surface_.Paint(reach, [&](QPainter& p) {
        p.setPen(ColourOf(kFramePens[size_t(frameLine.pen)]));
        p.drawPolyline(ToPolygon(frameLine.points, {}));
    });
    if (ask)
        AskRepaint();
}

void CZelView::DrawThumbnailCaption(const PixelRect& cell, int32_t number)
{
    const QString text = QString::fromStdString(FormatInt(number, kFormatWidth4));
    const CaptionLayout caption = ThumbnailCaption(cell, captionSize_.width(), captionSize_.height());
    const PixelRect& b = caption.box;
    const PixelRect& g = caption.grown;
    const bool ask = surface_.Paint(ToQRect(g), [&](QPainter& p) {
        p.setFont(captionFont_);
        p.fillRect(ToQRect(b), ColourOf(kCaptionFill));
        // Light edges on the left and top, from the bottom-left corner up and to the right.
        p.setPen(ColourOf(kCaptionLight));
        p.drawPolyline(QPolygon{QPoint(b.left, b.bottom - 1), QPoint(b.left, b.top),
                                QPoint(b.right - 1, b.top)});
        p.setPen(ColourOf(kCaptionFill));
        p.drawPolyline(QPolygon{QPoint(b.left, b.bottom - 1), QPoint(b.right - 1, b.bottom - 1),
                                QPoint(b.right - 1, b.top)});
        // The shadow along the grown box's bottom and right edges.
        p.setPen(ColourOf(kCaptionShadow));
        p.drawPolyline(QPolygon{QPoint(g.left, g.bottom - 1), QPoint(g.right - 1, g.bottom - 1),
                                QPoint(g.right - 1, g.top)});
        const QRect textBox = ToQRect(g);
        p.setPen(ColourOf(kCaptionText));
        p.drawText(textBox, Qt::AlignHCenter | Qt::AlignTop, text);
        p.setPen(ColourOf(kCaptionTextLight));
        p.drawText(textBox.translated(1, 1), Qt::AlignHCenter | Qt::AlignTop, text);
    });
    if (ask)
        AskRepaint();
}

}  // namespace zel
