#include "view/zel_view.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <utility>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include "document/zel_doc.h"
#include "engine/fractal_method.h"
#include "engine/pipeline_engine.h"
#include "export/bitmap_dlg.h"
#include "export/export_rules.h"
#include "model/app_pictures.h"
#include "model/global_flags.h"
#include "numbers/format.h"
#include "numbers/text_table.h"
#include "palette/palette_model.h"
#include "platform/resources.h"
#include "platform/thread_priority.h"
#include "view/view_text.h"

namespace zel {

namespace {

// The fast-edit buffer covers the screen plus this much on each axis.
constexpr int32_t kFastEditSlack = 64;
// The selection outline's pen, 0x00BBGGRR.
constexpr uint32_t kSelectionPen = 0x7F7F80;

constexpr uint32_t kPlainFlags = JOB_LAYOUT | JobFlags(0, 1, 0, 0);
constexpr uint32_t kTryFlags = JOB_LAYOUT | JobFlags(0, 1, 1, 0);
constexpr uint32_t kRefreshAreaFlags = JOB_LAYOUT | JobFlags(0, 4, 0, 0);

// The export and the preview: one job that is its own frame, area, colours and window.
constexpr uint32_t kExportFlags = JOB_LAYOUT | JobFlags(0, 0, 0, 0);
constexpr int32_t kFirstDocumentSource = 7;  // palette sources from here on are pictures

// The view computes and paints in device pixels, so that the picture's pixel grid is the
// screen's on a scaled (HiDPI) screen as well.
QSize ScreenSize(const QWidget* widget)
{
    const QScreen* screen = widget->screen();
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? (QSizeF(screen->size()) * screen->devicePixelRatio()).toSize()
                             : QSize(1024, 768);
}

QSize DeviceSize(const QWidget* widget)
{
    return (QSizeF(widget->size()) * widget->devicePixelRatioF()).toSize();
}

// A rectangle in device pixels as the widget's own coordinates, covering it whole.
QRect ToWidgetRect(const QRect& device, qreal ratio)
{
    return QRectF(QPointF(device.topLeft()) / ratio, QSizeF(device.size()) / ratio).toAlignedRect();
}

}  // namespace

CZelView::CZelView(QWidget* parent, std::unique_ptr<RowEngine> engine)
    : QWidget(parent), engine_(engine ? std::move(engine) : MakePipelineEngine())
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(ZelCursor(kCursorView));
    worker_ = std::make_unique<RenderWorker>(static_cast<RenderHost&>(*this), *engine_);
    worker_->request.jobTable = &state_.jobTable;
    worker_->request.globalFlags = &GlobalFlags;
    placeholder_ = ZelBitmap(kBitmapPlaceholder).toImage();
    captionFont_ = font();
    captionSize_ = QFontMetrics(captionFont_).size(Qt::TextSingleLine, QStringLiteral("9999"));
    worker_->StartWorker();
    state_.viewFlags = 0;
}

CZelView::~CZelView()
{
    // The worker paints into the surface and posts to this object: it ends first.
    StopWorker();
}

void CZelView::StopWorker()
{
    worker_->Shutdown();
    workerFrame_ = nullptr;
}

void CZelView::SetFrame(FrameLink* frame)
{
    state_.SetFrame(frame);
    workerFrame_ = frame;
}

void CZelView::SetDocument(CZelDoc* document)
{
    state_.document = document;
}

// ---------------------------------------------------------------------------------------------
// Layouts

void CZelView::LayoutPlain()
{
    Entry(ENTRY_PICTURE) = {kPlainFlags, ShownPicture(), state_.clientRect};
    Entry(ENTRY_ACTIVE) = {JOB_END, &Active(), state_.clientRect};
}

void CZelView::LayoutIdle()
{
    LayoutPlain();
    Entry(ENTRY_PICTURE).jobFlags |= JOB_END;
    Active().TakeWindow(*Entry(ENTRY_PICTURE).picture);
    Entry(ENTRY_TRY_AREA).rect = PixelRect{};
    Entry(ENTRY_SELECTION).rect = state_.clientRect;
    selection_.Forget();
}

void CZelView::LayoutTry()
{
    Entry(ENTRY_PICTURE) = {kTryFlags, ShownPicture(), state_.clientRect};
    Entry(ENTRY_ACTIVE) = {JOB_END, &Active(), Grown(Entry(ENTRY_SELECTION).rect, -1)};
}

void CZelView::LayoutRefreshArea()
{
    Entry(ENTRY_DRAG).rect = Entry(ENTRY_PICTURE).rect;
    Entry(ENTRY_TRY_AREA).rect = PixelRect{};
    Entry(ENTRY_PICTURE).jobFlags = kRefreshAreaFlags;
}

// ---------------------------------------------------------------------------------------------
// Commands

uint32_t CZelView::ViewCommand(int32_t code)
{
    if (state_.document == nullptr)
        return state_.viewFlags;
    if (state_.viewFlags & VF_GALLERY)
        return GalleryCommand(code);
    RenderRequest& request = worker_->request;
    request.cacheUsable = 0;
    request.cacheStore = 0;
    state_.viewFlags &= ~(VF_PREVIEW | VF_SKIP_THUMBNAILS | VF_DOC_STATUS);
    state_.viewFlags |= VF_SELECTABLE;
    if (code != VC_TRY && code != VC_GALLERY)
        GlobalFlags |= GF_RECORD_STATS;
    state_.wholeTryShown = false;
    const uint32_t bits = uint32_t(code);

    if (bits & uint32_t(VC_TRY)) {
        TryCommand();
    } else if (bits & uint32_t(VC_GALLERY)) {
        EnterGallery();
    } else if (bits & uint32_t(VC_SELECT | VC_FORWARD | VC_BACK | VC_DELETE | VC_ERASE | VC_UNDELETE)) {
        ShowNewPicture(ListCommand(bits));
    } else if (bits & uint32_t(VC_REDRAW)) {
        UseCache();
        state_.viewFlags |= state_.DocumentStatus() | VF_RENDER | VF_BACKGROUND;
    } else if (code < 0) {
        state_.viewFlags |= state_.DocumentStatus() | VF_BACKGROUND;
        StartRender(RENDER_STOP);
    } else if (bits & uint32_t(VC_REFRESH)) {
        RefreshCommand();
    } else if (bits & uint32_t(VC_RELAYOUT)) {
        UseCache();
        RelayoutClient();
        state_.viewFlags |= state_.DocumentStatus();
        state_.viewFlags &= ~VF_SELECTION;
    }

    RenderCommonEnd(code);
    return state_.viewFlags;
}

void CZelView::UseCache()
{
    worker_->request.cacheUsable = 1;
    worker_->request.cacheStore = 1;
}

void CZelView::RelayoutClient()
{
    PrepareBuffers(0);
    if (state_.frame != nullptr)
        state_.frame->RefreshInterface();
    const QSize device = DeviceSize(this);
    state_.clientRect = {0, 0, device.width(), device.height()};
}

void CZelView::ShowNewPicture(uint32_t status)
{
    UseCache();
    state_.viewFlags |= status | VF_RENDER | VF_BACKGROUND;
    state_.viewFlags &= ~VF_SELECTION;
}

uint32_t CZelView::ListCommand(uint32_t bits)
{
    if (bits & uint32_t(VC_SELECT)) {
        const uint32_t status = state_.document->AddPicture();
        if (Picture* added = state_.document->CurrentPicture())
            added->CopyFrom(Active());
        return status;
    }
    if (bits & uint32_t(VC_FORWARD | VC_BACK))
        return state_.document->MoveCurrent((bits & uint32_t(VC_FORWARD)) ? 1 : -1, 0);
    if (bits & uint32_t(VC_DELETE))
        return state_.document->DeleteCurrent();
    if (bits & uint32_t(VC_ERASE))
        return state_.document->EraseCurrent();
    return state_.document->UndeleteOne(0);
}

void CZelView::TryCommand()
{
    RenderRequest& request = worker_->request;
    request.cacheUsable = 1;
    Entry(ENTRY_TRY_AREA).rect = United(Entry(ENTRY_TRY_AREA).rect, Entry(ENTRY_SELECTION).rect);
    LayoutTry();
    state_.viewFlags |= state_.DocumentStatus() | VF_TRY_SHOWN;
    // The whole picture was chosen: the active palette simply becomes the picture.
    if (Grown(state_.clientRect, 1) == Entry(ENTRY_SELECTION).rect) {
        request.cacheStore = 1;
        state_.viewFlags &= ~(VF_TRY_SHOWN | VF_SELECTION);
        state_.wholeTryShown = true;
    }
    StartRender(0);
}

void CZelView::RefreshCommand()
{
    RenderRequest& request = worker_->request;
    request.cacheUsable = 1;
    state_.viewFlags |= state_.DocumentStatus();
    if (state_.viewFlags & VF_TRY_SHOWN) {
        // Back from a try: the tried area is drawn again with the picture's own palette.
        GlobalFlags &= ~GF_RECORD_STATS;
        selection_.Hide();
        LayoutRefreshArea();
        state_.viewFlags &= ~VF_TRY_SHOWN;
        state_.viewFlags |= VF_SELECTABLE;
        StartRender(0);
    } else {
        request.cacheStore = 1;
        Entry(ENTRY_TRY_AREA).rect = PixelRect{};
        state_.viewFlags |= VF_RENDER | VF_BACKGROUND;
        selection_.Hide();
    }
}

void CZelView::RenderCommonEnd(int32_t code)
{
    if (state_.frame != nullptr)
        state_.frame->RefreshInterface();
    const bool gallery = state_.viewFlags & VF_GALLERY;
    if (code == VC_RELAYOUT) {
        if (gallery) {
            EnterGallery();
            gallery_.FillPage();
        } else {
            LayoutIdle();
            LayoutPlain();
        }
        Entry(ENTRY_PICTURE).jobFlags |= JOB_BACKGROUND;
        state_.viewFlags &= ~(VF_RENDER | VF_BACKGROUND);
    }
    if (state_.viewFlags & VF_RENDER) {
        if (gallery)
            gallery_.FillPage();
        else
            LayoutPlain();
        if (state_.viewFlags & VF_BACKGROUND)
            Entry(ENTRY_PICTURE).jobFlags |= JOB_BACKGROUND;
        state_.viewFlags &= ~(VF_RENDER | VF_BACKGROUND);
        if (!gallery) {
            // A selection still pending belongs to this same picture drawn again: the active
            // palette picture keeps the outlined window, so "&Select" adds what is outlined.
            if (!(state_.viewFlags & VF_SELECTION))
                Active().TakeWindow(*ShownPicture());
            // The new picture covers the client area, and the outline with it until the end.
            selection_.Hide();
        }
        StartRender(0);
    }
    if (gallery && state_.frame != nullptr)
        state_.frame->RefreshInterface();
}

void CZelView::SetDocumentBits(uint32_t status)
{
    state_.viewFlags = (state_.viewFlags & ~VF_LIST_STATUS) | (status & VF_LIST_STATUS);
}

void CZelView::StepPaletteSource(int32_t step)
{
    UsePaletteSource(paletteSource_ + step);
}

void CZelView::SetPaletteSource(int32_t source)
{
    UsePaletteSource(source);
}

void CZelView::UsePaletteSource(int32_t source)
{
    if (state_.document == nullptr || state_.document->CurrentPicture() == nullptr || (state_.viewFlags & VF_GALLERY))
        return;
    paletteSource_ = std::max(source, int32_t(AP_DOC_PALETTE));
    const Picture* picture = nullptr;
    if (paletteSource_ < kFirstDocumentSource)
        picture = &AppPictures()[size_t(paletteSource_)];
    else
        picture = state_.document->PictureAt(paletteSource_ - kFirstDocumentSource);
    if (picture == nullptr) {
        paletteSource_ = AP_DOC_PALETTE;
        picture = &AppPictures()[AP_DOC_PALETTE];
    }
    Active().CopyFrom(*state_.document->CurrentPicture());
    ApplyPalette(Active(), *picture);
    if (state_.frame != nullptr)
        state_.frame->ShowActivePalette();
    Entry(ENTRY_SELECTION).rect = Grown(state_.clientRect, 1);
    ViewCommand(VC_TRY);
}

void CZelView::PaletteEdited()
{
    if (state_.document == nullptr || (state_.viewFlags & (VF_GALLERY | VF_PREVIEW)))
        return;
    // What "Try" put on the screen follows the active palette; with fast edit on, the values
    // come from the cache and nothing is iterated again.
    if (state_.wholeTryShown) {
        Entry(ENTRY_SELECTION).rect = Grown(state_.clientRect, 1);
        ViewCommand(VC_TRY);
    } else if (state_.viewFlags & VF_TRY_SHOWN) {
        ViewCommand(VC_TRY);
    }
}

void CZelView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Shift && !event->isAutoRepeat() && state_.frame != nullptr)
        state_.frame->ShiftKey(true);
    QWidget::keyPressEvent(event);
}

void CZelView::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Shift && !event->isAutoRepeat() && state_.frame != nullptr)
        state_.frame->ShiftKey(false);
    QWidget::keyReleaseEvent(event);
}

void CZelView::FastEdit()
{
    if (GlobalFlags & GF_FAST_EDIT)
        return;
    DropSelection();
    GlobalFlags |= GF_FAST_EDIT;
    PrepareBuffers(0);
}

void CZelView::PrepareBuffers(int32_t width)
{
    const QSize screen = ScreenSize(this);
    const int32_t sw = screen.width();
    const int32_t sh = screen.height();
    const size_t fastSize = size_t(sw + kFastEditSlack) * size_t(sh + kFastEditSlack);
    const bool fastEdit = (GlobalFlags & GF_FAST_EDIT) != 0;
    worker_->request.screenWidth = sw;
    if (width == 0) {
        // The table has room for the largest gallery page.
        gallery_.SetMaxPerRow(GalleryMaxPerRow(sw));
        const size_t perRow = size_t(gallery_.MaxPerRow());
        state_.jobTable.resize(std::max(state_.jobTable.size(), perRow * perRow + kSpareEntries));
    }
    // The row buffers belong to the worker's pipeline, which widens them itself.
    bufferWidth_ = std::max({bufferWidth_, sw, width});
    state_.buffersReady = true;
    if (fastEditSize_ >= fastSize || (fastEditSize_ != 0 && !fastEdit))
        return;
    if (fastEditSize_ != 0) {
        worker_->OfferCache({});
        fastEditSize_ = 0;
    }
    if (!fastEdit)
        return;
    try {
        worker_->OfferCache(std::vector<int32_t>(fastSize));
        fastEditSize_ = fastSize;
    } catch (const std::bad_alloc&) {
        GlobalFlags &= ~GF_FAST_EDIT;
        if (state_.frame != nullptr)
            state_.frame->AddMessage(std::string(Text(TX_CANT_CREATE)) + Text(TX_NO_MEMORY) + FormatInt(ENOMEM, 0));
    }
}

void CZelView::StartRender(int32_t code)
{
    worker_->renderPending = true;
    RequestRender(code);
}

int32_t CZelView::RequestRender(int32_t code)
{
    // While an export renders, the worker belongs to it: only suspending and resuming pass.
    if ((GlobalFlags & GF_EXPORTING) && !exportStarting_ && code != RENDER_SUSPEND &&
        code != RENDER_RESUME)
        return 0;
    const int32_t handed = worker_->RequestRender(code);
    if (handed != 0 && code != RENDER_STOP)
        UpdateCursor(true);
    return handed;
}

void CZelView::SystemNotice(int32_t code)
{
    RequestRender(code);
}

void CZelView::UserMessage(int64_t code)
{
    if (!handshakeDone_) {
        firstIdle_ = firstIdle_ || code == NOTICE_FIRST_IDLE;
        workerStarted_ = workerStarted_ || code == NOTICE_WORKER_STARTED;
        if (firstIdle_ && workerStarted_) {
            handshakeDone_ = true;
            ViewCommand(VC_RELAYOUT);
            StartRender(0);
        }
        return;
    }
    if (code != NOTICE_RENDER_ENDED)
        return;
    UpdateCursor(false);
    if (!(state_.viewFlags & VF_GALLERY) && (state_.viewFlags & VF_SELECTION))
        selection_.Reshow();
}

void CZelView::UpdateCursor(bool busy)
{
    const QPoint mouse = mapFromGlobal(QCursor::pos());
    if (!hasFocus() || !rect().contains(mouse))
        return;
    if (busy) {
        setCursor(Qt::WaitCursor);
        return;
    }
    setCursor(ZelCursor(kCursorView));
    // The gallery's read-out is the thumbnail under the mouse, not a point of the plane.
    if (state_.viewFlags & VF_GALLERY) {
        if (state_.buffersReady)
            gallery_.ShowHover(gallery_.ThumbAt(mouse.x(), mouse.y()));
        return;
    }
    // As a mouse move would: a fresh selection's text stays until the mouse has moved on.
    if (state_.buffersReady && Entry(ENTRY_PICTURE).picture != nullptr && selection_.PointTextWanted()) {
        selection_.ProbePoint(mouse.x(), mouse.y());
        ShowBarText(WindowText(&AppPictures()[AP_DOC_PALETTE], 0));
    }
}

// ---------------------------------------------------------------------------------------------
// Bitmap export and preview

void CZelView::CreateBitmap()
{
    if (state_.document == nullptr)
        return;
    int32_t x = lastExportX_, y = lastExportY_;
    if (x == 0 || y == 0) {
        x = DeviceSize(this).width();
        y = DeviceSize(this).height();
    }
    CBitmapDlg dialog(*this, state_.frame != nullptr ? state_.frame->BitmapFileName() : std::string(), x, y,
                      window());
    dialog.SetOwnerRect(window()->frameGeometry());
    dialog.exec();
    lastExportX_ = dialog.SizeX();
    lastExportY_ = dialog.SizeY();
    GlobalFlags &= ~GF_EXPORTING;
    if (state_.frame != nullptr) {
        if (dialog.ExportFlags() & BD_NAME_EDITED)
            state_.frame->KeepBitmapFileName(dialog.FileName());
        if (dialog.ExportFlags() & BD_STARTED)
            state_.frame->SaveSettings();
    }
    // The export's job is gone with the dialog: the picture is laid out and drawn anew.
    if (exportLayout_) {
        exportLayout_ = false;
        ViewCommand(VC_RELAYOUT);
        StartRender(0);
    }
}

void CZelView::SetExportDialog(CBitmapDlg* dialog)
{
    std::lock_guard<std::mutex> lock(exportLock_);
    exportDialog_ = dialog;
}

void CZelView::BreakExportRow()
{
    worker_->BreakRow();
}

TickHooks* CZelView::ExportTicks()
{
    return state_.frame != nullptr ? state_.frame->Ticks() : nullptr;
}

int32_t CZelView::ExportCallback(int32_t n, int32_t sizeX, int32_t sizeY)
{
    if (worker_->Busy() != 0)
        return -1;
    if (n > 0) {
        PrepareBuffers(n);
        lastExportX_ = sizeX;
        lastExportY_ = sizeY;
        return 0;
    }
    lastExportX_ = sizeX;
    lastExportY_ = sizeY;
    GlobalFlags &= ~GF_RECORD_STATS;
    DropSelection();
    Picture* picture = &AppPictures()[AP_ANNOUNCE];
    if (state_.document != nullptr && state_.document->CurrentPicture() != nullptr)
        picture = state_.document->CurrentPicture();
    Entry(ENTRY_PICTURE) = {kExportFlags, picture, {0, 0, lastExportX_, lastExportY_}};
    Entry(ENTRY_ACTIVE) = {JOB_END, &Active(), state_.clientRect};
    exportLayout_ = true;
    RenderRequest& request = worker_->request;
    request.cacheUsable = 0;
    request.cacheStore = 0;
    worker_->renderPending = true;
    exportStarting_ = true;
    const int32_t handed = RequestRender(0);
    exportStarting_ = false;
    // A worker that could not take the request now (not started yet) renders nothing for it.
    return handed != 0 ? 0 : -1;
}

void CZelView::PreviewBitmap()
{
    if (state_.document == nullptr || (state_.viewFlags & VF_GALLERY))
        return;
    const int32_t cw = DeviceSize(this).width(), ch = DeviceSize(this).height();
    if (lastExportX_ == 0 || lastExportY_ == 0) {
        lastExportX_ = cw;
        lastExportY_ = ch;
    }
    RenderRequest& request = worker_->request;
    request.cacheUsable = 0;
    request.cacheStore = 0;
    GlobalFlags &= ~GF_RECORD_STATS;
    DropSelection();
    Entry(ENTRY_PICTURE) = {kExportFlags | JOB_BACKGROUND, ShownPicture(),
                            PreviewLayout(cw, ch, lastExportX_, lastExportY_)};
    Entry(ENTRY_ACTIVE) = {JOB_END, &Active(), state_.clientRect};
    state_.viewFlags |= VF_PREVIEW;
    StartRender(0);
    if (state_.frame != nullptr)
        state_.frame->RefreshInterface();
}

// ---------------------------------------------------------------------------------------------
// Mouse

int32_t CZelView::MouseEvent(int32_t x, int32_t y, uint32_t kind, uint32_t keys)
{
    const bool rendering = worker_->Busy() != 0;
    const bool bothButtons = (keys & (MK_LBUTTON | MK_RBUTTON)) == (MK_LBUTTON | MK_RBUTTON);
    if (rendering || bothButtons || !state_.buffersReady) {
        selection_.Cancel();
        if (!rendering && state_.buffersReady) {
            if (state_.viewFlags & VF_GALLERY)
                gallery_.RemoveCheck();
            else
                selection_.Drop();
        }
        gallery_.ClearHover();
        return MOUSE_SHOW_NOTHING;
    }
    if (state_.viewFlags & VF_PREVIEW) {
        if (kind == MOUSE_RIGHT_UP) {
            ViewCommand(VC_RELAYOUT);
            ViewCommand(VC_REFRESH);
        }
        return MOUSE_SHOW_NOTHING;
    }
    if (state_.viewFlags & VF_GALLERY) {
        GalleryRequested(gallery_.Mouse(x, y, kind), x, y);
        return MOUSE_SHOW_NOTHING;
    }
    return selection_.Mouse(x, y, kind);
}

void CZelView::ShowBarText(const std::string& text)
{
    if (state_.frame != nullptr)
        state_.frame->SetBarText(text);
}

// ---------------------------------------------------------------------------------------------
// Window events

void CZelView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // Everything below is in device pixels, one to one with the screen's.
    const qreal ratio = devicePixelRatioF();
    painter.scale(1 / ratio, 1 / ratio);
    const QRect area = QRectF(QPointF(event->rect().topLeft()) * ratio,
                              QSizeF(event->rect().size()) * ratio).toAlignedRect();
    // The worker is writing a bitmap: the window shows its last picture as it stands.
    if (GlobalFlags & GF_EXPORTING) {
        surface_.Draw(painter, area);
        return;
    }
    if (!painted_) {
        painted_ = true;
        worker_->OpenRendezvous();
    }
    surface_.Draw(painter, area);
    if (state_.viewFlags & VF_GALLERY)
        DrawMarks(painter);
    else if (selection_.Drawn())
        DrawSelection(painter);
}

void CZelView::DrawSelection(QPainter& painter) const
{
    const PixelRect& s = state_.jobTable.size() > size_t(ENTRY_SELECTION) ? state_.jobTable[ENTRY_SELECTION].rect
                                                                     : PixelRect{};
    if (s.IsEmpty())
        return;
    // Drawn exclusive-or, so the picture under the outline stays recognisable.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(ColourOf(kSelectionPen));
    const int right = s.right - 1;
    const int bottom = s.bottom - 1;
    if (s.Height() == 1 || s.Width() == 1) {
        painter.drawLine(s.left, s.top, right, bottom);
        return;
    }
    // Each pixel of the outline once: corners belong to the horizontal edges.
    painter.drawLine(s.left, s.top, right, s.top);
    painter.drawLine(s.left, bottom, right, bottom);
    if (s.Height() > 2) {
        painter.drawLine(s.left, s.top + 1, s.left, bottom - 1);
        painter.drawLine(right, s.top + 1, right, bottom - 1);
    }
}

void CZelView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QSize device = DeviceSize(this);
    surface_.Resize(device.width(), device.height(), kViewBackground);
    GlobalFlags |= GF_RECORD_STATS;
    RenderNewSize();
}

void CZelView::RenderNewSize()
{
    // A burst of size changes makes one render, once the first render has been asked for.
    if (!handshakeDone_ || relayoutQueued_)
        return;
    relayoutQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        relayoutQueued_ = false;
        ViewCommand(VC_RELAYOUT);
        StartRender(0);
    });
}

void CZelView::HandleMouse(QMouseEvent* event, uint32_t kind)
{
    uint32_t keys = 0;
    if (event->buttons() & Qt::LeftButton)
        keys |= MK_LBUTTON;
    if (event->buttons() & Qt::RightButton)
        keys |= MK_RBUTTON;
    const QPoint at = (event->position() * devicePixelRatioF()).toPoint();
    const int32_t result = MouseEvent(at.x(), at.y(), kind, keys);
    if (kind == MOUSE_MOVE)
        setCursor(worker_->Busy() != 0 ? QCursor(Qt::WaitCursor) : ZelCursor(kCursorView));
    if (const std::optional<std::string> text = selection_.BarText(kind, result))
        ShowBarText(*text);
}

void CZelView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        HandleMouse(event, MOUSE_LEFT_DOWN);
    else if (event->button() == Qt::RightButton)
        HandleMouse(event, MOUSE_RIGHT_DOWN);
}

void CZelView::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
}

void CZelView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        HandleMouse(event, MOUSE_LEFT_UP);
    else if (event->button() == Qt::RightButton)
        HandleMouse(event, MOUSE_RIGHT_UP);
}

void CZelView::mouseMoveEvent(QMouseEvent* event)
{
    HandleMouse(event, MOUSE_MOVE);
}

void CZelView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (state_.frame != nullptr)
        state_.frame->SetBarText({});
}

// ---------------------------------------------------------------------------------------------
// The worker's side (worker thread)

void CZelView::WorkerStarted()
{
    LowerCurrentThreadPriority();
}

void CZelView::PostNotice(int32_t code)
{
    QMetaObject::invokeMethod(this, [this, code] { UserMessage(code); }, Qt::QueuedConnection);
}

void CZelView::SetBusy(bool busy)
{
    if (FrameLink* frame = workerFrame_.load()) {
        if (busy)
            frame->frameFlags.fetch_or(FRAME_BUSY);
        else
            frame->frameFlags.fetch_and(~FRAME_BUSY);
    }
}

void CZelView::AskRepaint()
{
    QMetaObject::invokeMethod(this, [this] { FlushSurface(); }, Qt::QueuedConnection);
}

void CZelView::FlushSurface()
{
    const QRect dirty = surface_.TakeDirty();
    if (!dirty.isEmpty())
        update(ToWidgetRect(dirty, devicePixelRatioF()));
}

void CZelView::PaintBackground(uint32_t colour)
{
    if (surface_.Fill(colour))
        AskRepaint();
}

void CZelView::PaintRow(int32_t x, int32_t y, int32_t width, const uint8_t* bgr)
{
    if (surface_.WriteRow(x, y, width, bgr))
        AskRepaint();
}

void CZelView::ShowProgress(int32_t fifths, bool busy)
{
    QMetaObject::invokeMethod(
        this,
        [this, fifths, busy] {
            if (state_.frame != nullptr)
                state_.frame->ShowProgress(fifths, busy);
        },
        Qt::QueuedConnection);
}

bool CZelView::TrayWanted()
{
    const FrameLink* frame = workerFrame_.load();
    return frame != nullptr && frame->TrayWanted();
}

bool CZelView::SkipThumbnails()
{
    return (state_.viewFlags.load() & VF_SKIP_THUMBNAILS) != 0;
}

void CZelView::ClearSkipThumbnails()
{
    state_.viewFlags.fetch_and(~VF_SKIP_THUMBNAILS);
}

int32_t CZelView::ExportRow(int32_t code, const uint8_t* pixels)
{
    std::lock_guard<std::mutex> lock(exportLock_);
    if (exportDialog_ != nullptr)
        return exportDialog_->ExportRow(code, pixels);
    // Rows with no dialog to take them: the export stops.
    return code >= 0 ? RENDER_STOP : 0;
}

void CZelView::Repaint()
{
    update();
}

void CZelView::RepaintArea(const PixelRect& area)
{
    update(ToWidgetRect(ToQRect(area), devicePixelRatioF()));
}

uint32_t CZelView::ColourAt(int32_t x, int32_t y) const
{
    return surface_.PixelAt(x, y);
}

bool CZelView::ExportDialogOpen()
{
    std::lock_guard<std::mutex> lock(exportLock_);
    return exportDialog_ != nullptr;
}

}  // namespace zel
