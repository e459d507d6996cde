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

// Selecting a thumbnail makes its picture current and selectable.
constexpr uint32_t kThumbSelectedFlags = VF_SELECTABLE | DOC_HAS_CURRENT;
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

bool CZelView::GalleryShownIndex(int32_t& index) const
{
    if (!(state_.viewFlags.load() & VF_GALLERY))
        return false;
    index = gallery_.ShownIndex();
    return true;
}

void CZelView::EnterGallery()
{
    selection_.Hide();
    gallery_.Enter();
}

uint32_t CZelView::GalleryCommand(int32_t code)
{
    std::atomic<uint32_t>& viewFlags = state_.viewFlags;
    GlobalFlags &= ~GF_RECORD_STATS;
    if (code < 0) {
        // The running render paints placeholders for the thumbnails left, starting with the
        // one being drawn.
        viewFlags |= VF_SKIP_THUMBNAILS;
        worker_->BreakRow();
        return viewFlags;
    }
    if (viewFlags & VF_PREVIEW)
        gallery_.RecomputeGrid();
    viewFlags &= ~(VF_PREVIEW | VF_SKIP_THUMBNAILS | VF_SELECTION | VF_TRY_SHOWN | VF_DOC_STATUS);
    RenderRequest& request = worker_->request;
    request.cacheUsable = 0;
    request.cacheStore = 0;
    const uint32_t bits = uint32_t(code);

    if (bits & uint32_t(VC_GALLERY | VC_SELECT)) {
        // Leave, showing the current picture: the selected thumbnail's when one was selected.
        UseCache();
        viewFlags &= ~VF_GALLERY;
        GlobalFlags |= GF_RECORD_STATS;
        gallery_.Leave();
        LayoutIdle();
        viewFlags |= state_.document->Status(0) | VF_RENDER | VF_BACKGROUND | VF_SELECTABLE;
    } else if (bits & uint32_t(VC_FORWARD | VC_BACK)) {
        if (bits & uint32_t(VC_FORWARD))
            gallery_.PageForward();
        else
            gallery_.PageBack();
        viewFlags &= ~VF_SELECTABLE;
        viewFlags |= gallery_.Status() | VF_RENDER | VF_BACKGROUND;
    } else if (bits & uint32_t(VC_DELETE | VC_ERASE)) {
        gallery_.RemoveSelected((bits & uint32_t(VC_DELETE)) == 0);
        viewFlags &= ~VF_SELECTABLE;
        viewFlags |= gallery_.Status();
    } else if (bits & uint32_t(VC_REFRESH)) {
        viewFlags |= gallery_.Status() | VF_RENDER | VF_BACKGROUND;
    } else if (bits & uint32_t(VC_RELAYOUT)) {
        RelayoutClient();
        gallery_.RecomputeGrid();
        viewFlags |= gallery_.Status() | VF_RENDER;
    } else {
        // Try, redraw and undelete have no meaning on a page.
        viewFlags |= gallery_.Status() | (gallery_.Selected() >= 0 ? kThumbSelectedFlags : 0);
    }
    RenderCommonEnd(code);
    return viewFlags;
}

void CZelView::GalleryRequested(GalleryRequest request, int32_t x, int32_t y)
{
    if (request == GalleryRequest::Open) {
        ViewCommand(VC_GALLERY);
        return;
    }
    if (request != GalleryRequest::DeleteOrErase)
        return;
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
    if (gallery_.ShownIndex() < 0 && (state_.viewFlags & VF_GALLERY))
        ViewCommand(VC_GALLERY);
}

void CZelView::DrawMarks(QPainter& painter) const
{
    const std::vector<uint8_t>& marks = gallery_.AllMarks();
    const std::vector<RenderJob>& table = state_.jobTable;
    bool any = false;
    for (uint8_t m : marks)
        any = any || m != 0;
    if (!any)
        return;
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    painter.setPen(ColourOf(kGalleryMarkPen));
    const std::vector<GalleryPolyline> check = CheckMarkLines();
    const std::vector<GalleryPolyline> cross = CrossLines();
    for (size_t i = 0; i < marks.size() && i < table.size(); ++i) {
        const GalleryPoint centre = CellCentre(table[i].rect);
        if (marks[i] & MARK_CHECK) {
            for (const GalleryPolyline& line : check)
                painter.drawPolyline(ToPolygon(line, centre));
        }
        if (marks[i] & MARK_CROSS) {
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
