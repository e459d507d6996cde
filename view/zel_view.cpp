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

constexpr int32_t kSpareEntries = 16;
// The fast-edit buffer covers the screen plus this much on each axis.
constexpr int32_t kFastEditSlack = 64;
// A drag shorter than this on either side selects nothing.
constexpr int32_t kMinSelection = 6;
constexpr int32_t kProbeSize = 16;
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

}  // namespace

CZelView::CZelView(QWidget* parent, std::unique_ptr<RowEngine> engine)
    : QWidget(parent), engine_(engine ? std::move(engine) : MakePipelineEngine())
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(ZelCursor(kCursorView));
    activePicture_ = &ownActive_;
    worker_ = std::make_unique<RenderWorker>(static_cast<RenderHost&>(*this), *engine_);
    worker_->request.jobTable = &jobTable_;
    worker_->request.globalFlags = &GlobalFlags;
    placeholder_ = ZelBitmap(kBitmapPlaceholder).toImage();
    captionFont_ = font();
    captionSize_ = QFontMetrics(captionFont_).size(Qt::TextSingleLine, QStringLiteral("9999"));
    worker_->StartWorker();
    viewFlags_ = 0;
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
    frame_ = frame;
    workerFrame_ = frame;
    activePicture_ = frame != nullptr ? &frame->ActivePicture() : &ownActive_;
}

void CZelView::SetDocument(CZelDoc* document)
{
    document_ = document;
}

Picture* CZelView::ShownPicture() const
{
    if (document_ != nullptr) {
        if (Picture* current = document_->CurrentPicture())
            return current;
    }
    return &AppPictures()[AP_ANNOUNCE];
}

Picture& CZelView::Active()
{
    return *activePicture_;
}

RenderJob& CZelView::Entry(int index)
{
    if (jobTable_.size() < size_t(kSpareEntries))
        jobTable_.resize(size_t(kSpareEntries));
    return jobTable_[size_t(index)];
}

uint32_t CZelView::DocumentStatus() const
{
    return document_ != nullptr ? document_->Status(0) : 0;
}

// ---------------------------------------------------------------------------------------------
// Layouts

void CZelView::LayoutPlain()
{
    Entry(ENTRY_PICTURE) = {kPlainFlags, ShownPicture(), clientRect_};
    Entry(ENTRY_ACTIVE) = {JOB_END, &Active(), clientRect_};
}

void CZelView::LayoutIdle()
{
    LayoutPlain();
    Entry(ENTRY_PICTURE).jobFlags |= JOB_END;
    Active().TakeWindow(*Entry(ENTRY_PICTURE).picture);
    Entry(ENTRY_TRY_AREA).rect = PixelRect{};
    Entry(ENTRY_SELECTION).rect = clientRect_;
    selectionDrawn_ = false;
}

void CZelView::LayoutTry()
{
    Entry(ENTRY_PICTURE) = {kTryFlags, ShownPicture(), clientRect_};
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
    if (document_ == nullptr)
        return viewFlags_;
    if (viewFlags_ & VF_GALLERY)
        return GalleryCommand(code);
    RenderRequest& request = worker_->request;
    request.cacheUsable = 0;
    request.cacheStore = 0;
    viewFlags_ &= ~(VF_PREVIEW | VF_SKIP_THUMBNAILS | VF_DOC_STATUS);
    viewFlags_ |= VF_SELECTABLE;
    if (code != VC_TRY && code != VC_GALLERY)
        GlobalFlags |= GF_RECORD_STATS;
    wholeTryShown_ = false;
    const uint32_t bits = uint32_t(code);

    if (bits & uint32_t(VC_TRY)) {
        TryCommand();
    } else if (bits & uint32_t(VC_GALLERY)) {
        EnterGallery();
    } else if (bits & uint32_t(VC_SELECT | VC_FORWARD | VC_BACK | VC_DELETE | VC_ERASE | VC_UNDELETE)) {
        ShowNewPicture(ListCommand(bits));
    } else if (bits & uint32_t(VC_REDRAW)) {
        UseCache();
        viewFlags_ |= DocumentStatus() | VF_RENDER | VF_BACKGROUND;
    } else if (code < 0) {
        viewFlags_ |= DocumentStatus() | VF_BACKGROUND;
        StartRender(RENDER_STOP);
    } else if (bits & uint32_t(VC_REFRESH)) {
        RefreshCommand();
    } else if (bits & uint32_t(VC_RELAYOUT)) {
        UseCache();
        RelayoutClient();
        viewFlags_ |= DocumentStatus();
        viewFlags_ &= ~VF_SELECTION;
    }

    RenderCommonEnd(code);
    return viewFlags_;
}

void CZelView::UseCache()
{
    worker_->request.cacheUsable = 1;
    worker_->request.cacheStore = 1;
}

void CZelView::RelayoutClient()
{
    PrepareBuffers(0);
    if (frame_ != nullptr)
        frame_->RefreshInterface();
    const QSize device = DeviceSize(this);
    clientRect_ = {0, 0, device.width(), device.height()};
}

void CZelView::ShowNewPicture(uint32_t status)
{
    UseCache();
    viewFlags_ |= status | VF_RENDER | VF_BACKGROUND;
    viewFlags_ &= ~VF_SELECTION;
}

uint32_t CZelView::ListCommand(uint32_t bits)
{
    if (bits & uint32_t(VC_SELECT)) {
        const uint32_t status = document_->AddPicture();
        if (Picture* added = document_->CurrentPicture())
            added->CopyFrom(Active());
        return status;
    }
    if (bits & uint32_t(VC_FORWARD | VC_BACK))
        return document_->MoveCurrent((bits & uint32_t(VC_FORWARD)) ? 1 : -1, 0);
    if (bits & uint32_t(VC_DELETE))
        return document_->DeleteCurrent();
    if (bits & uint32_t(VC_ERASE))
        return document_->EraseCurrent();
    return document_->UndeleteOne(0);
}

void CZelView::TryCommand()
{
    RenderRequest& request = worker_->request;
    request.cacheUsable = 1;
    Entry(ENTRY_TRY_AREA).rect = United(Entry(ENTRY_TRY_AREA).rect, Entry(ENTRY_SELECTION).rect);
    LayoutTry();
    viewFlags_ |= DocumentStatus() | VF_TRY_SHOWN;
    // The whole picture was chosen: the active palette simply becomes the picture.
    if (Grown(clientRect_, 1) == Entry(ENTRY_SELECTION).rect) {
        request.cacheStore = 1;
        viewFlags_ &= ~(VF_TRY_SHOWN | VF_SELECTION);
        wholeTryShown_ = true;
    }
    StartRender(0);
}

void CZelView::RefreshCommand()
{
    RenderRequest& request = worker_->request;
    request.cacheUsable = 1;
    viewFlags_ |= DocumentStatus();
    if (viewFlags_ & VF_TRY_SHOWN) {
        // Back from a try: the tried area is drawn again with the picture's own palette.
        GlobalFlags &= ~GF_RECORD_STATS;
        RemoveSelection();
        LayoutRefreshArea();
        viewFlags_ &= ~VF_TRY_SHOWN;
        viewFlags_ |= VF_SELECTABLE;
        StartRender(0);
    } else {
        request.cacheStore = 1;
        Entry(ENTRY_TRY_AREA).rect = PixelRect{};
        viewFlags_ |= VF_RENDER | VF_BACKGROUND;
        RemoveSelection();
    }
}

void CZelView::RenderCommonEnd(int32_t code)
{
    if (frame_ != nullptr)
        frame_->RefreshInterface();
    const bool gallery = viewFlags_ & VF_GALLERY;
    if (code == VC_RELAYOUT) {
        if (gallery) {
            EnterGallery();
            FillGalleryPage();
        } else {
            LayoutIdle();
            LayoutPlain();
        }
        Entry(ENTRY_PICTURE).jobFlags |= JOB_BACKGROUND;
        viewFlags_ &= ~(VF_RENDER | VF_BACKGROUND);
    }
    if (viewFlags_ & VF_RENDER) {
        if (gallery)
            FillGalleryPage();
        else
            LayoutPlain();
        if (viewFlags_ & VF_BACKGROUND)
            Entry(ENTRY_PICTURE).jobFlags |= JOB_BACKGROUND;
        viewFlags_ &= ~(VF_RENDER | VF_BACKGROUND);
        if (!gallery) {
            // A selection still pending belongs to this same picture drawn again: the active
            // palette picture keeps the outlined window, so "&Select" adds what is outlined.
            if (!(viewFlags_ & VF_SELECTION))
                Active().TakeWindow(*ShownPicture());
            // The new picture covers the client area, and the outline with it until the end.
            RemoveSelection();
        }
        StartRender(0);
    }
    if (gallery && frame_ != nullptr)
        frame_->RefreshInterface();
}

void CZelView::SetDocumentBits(uint32_t status)
{
    viewFlags_ = (viewFlags_ & ~VF_LIST_STATUS) | (status & VF_LIST_STATUS);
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
    if (document_ == nullptr || document_->CurrentPicture() == nullptr || (viewFlags_ & VF_GALLERY))
        return;
    paletteSource_ = std::max(source, int32_t(AP_DOC_PALETTE));
    const Picture* picture = nullptr;
    if (paletteSource_ < kFirstDocumentSource)
        picture = &AppPictures()[size_t(paletteSource_)];
    else
        picture = document_->PictureAt(paletteSource_ - kFirstDocumentSource);
    if (picture == nullptr) {
        paletteSource_ = AP_DOC_PALETTE;
        picture = &AppPictures()[AP_DOC_PALETTE];
    }
    Active().CopyFrom(*document_->CurrentPicture());
    ApplyPalette(Active(), *picture);
    if (frame_ != nullptr)
        frame_->ShowActivePalette();
    Entry(ENTRY_SELECTION).rect = Grown(clientRect_, 1);
    ViewCommand(VC_TRY);
}

void CZelView::PaletteEdited()
{
    if (document_ == nullptr || (viewFlags_ & (VF_GALLERY | VF_PREVIEW)))
        return;
    // What "Try" put on the screen follows the active palette; with fast edit on, the values
    // come from the cache and nothing is iterated again.
    if (wholeTryShown_) {
        Entry(ENTRY_SELECTION).rect = Grown(clientRect_, 1);
        ViewCommand(VC_TRY);
    } else if (viewFlags_ & VF_TRY_SHOWN) {
        ViewCommand(VC_TRY);
    }
}

void CZelView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Shift && !event->isAutoRepeat() && frame_ != nullptr)
        frame_->ShiftKey(true);
    QWidget::keyPressEvent(event);
}

void CZelView::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Shift && !event->isAutoRepeat() && frame_ != nullptr)
        frame_->ShiftKey(false);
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
        maxPerRow_ = GalleryMaxPerRow(sw);
        const size_t perRow = size_t(maxPerRow_);
        jobTable_.resize(std::max(jobTable_.size(), perRow * perRow + kSpareEntries));
    }
    // The row buffers belong to the worker's pipeline, which widens them itself.
    bufferWidth_ = std::max({bufferWidth_, sw, width});
    buffersReady_ = true;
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
        if (frame_ != nullptr)
            frame_->AddMessage(std::string(Text(TX_CANT_CREATE)) + Text(TX_NO_MEMORY) + FormatInt(ENOMEM, 0));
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
    if (!(viewFlags_ & VF_GALLERY) && (viewFlags_ & VF_SELECTION))
        ReshowSelection();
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
    if (viewFlags_ & VF_GALLERY) {
        if (buffersReady_)
            ShowHoverText(ThumbAt(mouse.x(), mouse.y()));
        return;
    }
    // As a mouse move would: a fresh selection's text stays until the mouse has moved on.
    if (buffersReady_ && Entry(ENTRY_PICTURE).picture != nullptr && statusSkip_ <= 0 && !rightHeld_) {
        Probe(mouse.x(), mouse.y(), 0, nullptr);
        ShowWindowText(&AppPictures()[AP_DOC_PALETTE], 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Bitmap export and preview

void CZelView::CreateBitmap()
{
    if (document_ == nullptr)
        return;
    int32_t x = lastExportX_, y = lastExportY_;
    if (x == 0 || y == 0) {
        x = DeviceSize(this).width();
        y = DeviceSize(this).height();
    }
    CBitmapDlg dialog(*this, frame_ != nullptr ? frame_->BitmapFileName() : std::string(), x, y,
                      window());
    dialog.SetOwnerRect(window()->frameGeometry());
    dialog.exec();
    lastExportX_ = dialog.SizeX();
    lastExportY_ = dialog.SizeY();
    GlobalFlags &= ~GF_EXPORTING;
    if (frame_ != nullptr) {
        if (dialog.ExportFlags() & BD_NAME_EDITED)
            frame_->KeepBitmapFileName(dialog.FileName());
        if (dialog.ExportFlags() & BD_STARTED)
            frame_->SaveSettings();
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
    return frame_ != nullptr ? frame_->Ticks() : nullptr;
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
    if (document_ != nullptr && document_->CurrentPicture() != nullptr)
        picture = document_->CurrentPicture();
    Entry(ENTRY_PICTURE) = {kExportFlags, picture, {0, 0, lastExportX_, lastExportY_}};
    Entry(ENTRY_ACTIVE) = {JOB_END, &Active(), clientRect_};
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
    if (document_ == nullptr || (viewFlags_ & VF_GALLERY))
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
    Entry(ENTRY_ACTIVE) = {JOB_END, &Active(), clientRect_};
    viewFlags_ |= VF_PREVIEW;
    StartRender(0);
    if (frame_ != nullptr)
        frame_->RefreshInterface();
}

// ---------------------------------------------------------------------------------------------
// Selection and probe

void CZelView::Probe(int32_t x, int32_t y, int32_t wantValue, int32_t* value)
{
    const RenderJob& entry = Entry(ENTRY_PICTURE);
    const zel::ShownPicture shown{entry.picture, entry.rect};
    const int32_t result = ProbeArea(shown, x, y, x + kProbeSize, y + kProbeSize, wantValue);
    if (value != nullptr)
        *value = result;
}

void CZelView::RemoveSelection()
{
    if (selectionDrawn_) {
        selectionDrawn_ = false;
        update();
    }
}

void CZelView::DropSelection()
{
    RemoveSelection();
    viewFlags_ &= ~VF_SELECTION;
    if (Entry(ENTRY_PICTURE).picture != nullptr)
        Active().TakeWindow(*Entry(ENTRY_PICTURE).picture);
    Entry(ENTRY_SELECTION).rect = Entry(ENTRY_PICTURE).rect;
    viewFlags_ |= VF_SELECTABLE;
}

void CZelView::ReshowSelection()
{
    if (selectionValid_) {
        if (!selectionDrawn_)
            update();
        selectionDrawn_ = true;
        viewFlags_ |= VF_SELECTION | VF_SELECTABLE;
    } else {
        viewFlags_ |= VF_SELECTABLE;
    }
}

int32_t CZelView::MouseEvent(int32_t x, int32_t y, uint32_t kind, uint32_t keys)
{
    const bool rendering = worker_->Busy() != 0;
    const bool bothButtons = (keys & (MK_LBUTTON | MK_RBUTTON)) == (MK_LBUTTON | MK_RBUTTON);
    if (rendering || bothButtons || !buffersReady_) {
        leftDrag_ = false;
        rightHeld_ = false;
        selectionValid_ = false;
        statusSkip_ = -1;
        if (!rendering && buffersReady_) {
            if (viewFlags_ & VF_GALLERY)
                RemoveCheck();
            else
                DropSelection();
        }
        hoverThumb_ = -1;
        return MOUSE_SHOW_NOTHING;
    }
    if (viewFlags_ & VF_PREVIEW) {
        if (kind == MOUSE_RIGHT_UP) {
            ViewCommand(VC_RELAYOUT);
            ViewCommand(VC_REFRESH);
        }
        return MOUSE_SHOW_NOTHING;
    }
    if (viewFlags_ & VF_GALLERY)
        return GalleryMouse(x, y, kind);

    PixelRect& drag = Entry(ENTRY_DRAG).rect;
    PixelRect& selection = Entry(ENTRY_SELECTION).rect;
    // The cursor cannot leave the client area while the left button drags.
    if (leftDrag_ && (kind == MOUSE_MOVE || kind == MOUSE_LEFT_UP) && !clientRect_.IsEmpty()) {
        x = std::clamp(x, clientRect_.left, clientRect_.right - 1);
        y = std::clamp(y, clientRect_.top, clientRect_.bottom - 1);
    }
    switch (kind) {
    case MOUSE_LEFT_DOWN:
        statusSkip_ = 0;
        rightHeld_ = false;
        leftDrag_ = true;
        wholeTryShown_ = false;
        DropSelection();
        selection = PixelRect{};
        drag.left = x;
        drag.top = y;
        return MOUSE_SHOW_NOTHING;
    case MOUSE_MOVE:
        if (leftDrag_) {
            drag.right = x;
            drag.bottom = y;
            selection = Normalised(drag);
            selectionDrawn_ = true;
            update();
            Probe(x, y, 0, nullptr);
            statusSkip_ = -1;
            return MOUSE_SHOW_POINT;
        }
        if (rightHeld_) {
            probeColour_ = surface_.PixelAt(x, y);
            Probe(x, y, 1, &probeValue_);
            return MOUSE_SHOW_PROBE;
        }
        Probe(x, y, 0, nullptr);
        return MOUSE_SHOW_POINT;
    case MOUSE_LEFT_UP: {
        rightHeld_ = false;
        statusSkip_ = 2;
        if (!leftDrag_)
            return MOUSE_SHOW_NOTHING;
        leftDrag_ = false;
        DropSelection();
        drag.right = x;
        drag.bottom = y;
        drag = Normalised(drag);
        const bool valid = drag.Width() >= kMinSelection && drag.Height() >= kMinSelection;
        selectionValid_ = valid;
        if (!valid)
            return MOUSE_SHOW_SELECTION;
        selection = drag;
        Picture& scratch = AppPictures()[AP_DOC_PALETTE];
        scratch.flags = Entry(ENTRY_PICTURE).picture->flags;
        const RenderJob& entry = Entry(ENTRY_PICTURE);
        ProbeArea({entry.picture, entry.rect},
                  selection.left, selection.top, selection.right, selection.bottom, 0);
        Active().TakeWindow(scratch);
        ReshowSelection();
        return MOUSE_SHOW_SELECTION;
    }
    case MOUSE_RIGHT_DOWN: {
        rightHeld_ = true;
        leftDrag_ = false;
        probeColour_ = surface_.PixelAt(x, y);
        Picture& scratch = AppPictures()[AP_DOC_PALETTE];
        scratch.options[OO_ITERAT] = Active().options[OO_ITERAT];
        scratch.flags = Active().flags;
        Probe(x, y, 1, &probeValue_);
        viewFlags_ |= VF_SELECTABLE;
        return MOUSE_SHOW_PROBE;
    }
    case MOUSE_RIGHT_UP:
        leftDrag_ = false;
        if (!rightHeld_)
            return MOUSE_SHOW_NOTHING;
        rightHeld_ = false;
        ShiftProbeHistory(probeValue_);
        Probe(x, y, 0, nullptr);
        return MOUSE_SHOW_POINT;
    default:
        return MOUSE_SHOW_NOTHING;
    }
}

void CZelView::ShowWindowText(const Picture* picture, int mode)
{
    if (frame_ != nullptr)
        frame_->SetBarText(WindowText(picture, mode));
}

void CZelView::ShowProbeText()
{
    if (frame_ == nullptr)
        return;
    const Picture* shown = Entry(ENTRY_PICTURE).picture;
    const int32_t expand = shown != nullptr ? shown->options[OO_EXPAND] : 0;
    frame_->SetBarText(ProbeText({shownMin_, probeValue_, shownMax_, expand, probeColour_}));
}

int32_t CZelView::LocatorPercent(bool clear)
{
    if (!selectionValid_ || !(viewFlags_ & VF_SELECTION) || clientRect_.Width() <= 0 ||
        clientRect_.Height() <= 0)
        return -1;
    const PixelRect& s = Entry(ENTRY_SELECTION).rect;
    const int32_t x = (s.left + s.right) / 2 * 100 / clientRect_.Width();
    const int32_t y = (s.top + s.bottom) / 2 * 100 / clientRect_.Height();
    if (clear)
        DropSelection();
    return x << 16 | y;
}

// ---------------------------------------------------------------------------------------------
// Window events

void CZelView::paintEvent(QPaintEvent* event)
{
    if (GlobalFlags & GF_EXPORTING)
        return;
    if (!painted_) {
        painted_ = true;
        worker_->OpenRendezvous();
    }
    QPainter painter(this);
    // Everything below is in device pixels, one to one with the screen's.
    const qreal ratio = devicePixelRatioF();
    painter.scale(1 / ratio, 1 / ratio);
    surface_.Draw(painter, QRectF(QPointF(event->rect().topLeft()) * ratio,
                                  QSizeF(event->rect().size()) * ratio).toAlignedRect());
    if (viewFlags_ & VF_GALLERY)
        DrawMarks(painter);
    else if (selectionDrawn_)
        DrawSelection(painter);
}

void CZelView::DrawSelection(QPainter& painter) const
{
    const PixelRect& s = jobTable_.size() > size_t(ENTRY_SELECTION) ? jobTable_[ENTRY_SELECTION].rect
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
    switch (kind) {
    case MOUSE_MOVE:
        setCursor(worker_->Busy() != 0 ? QCursor(Qt::WaitCursor) : ZelCursor(kCursorView));
        if (result == MOUSE_SHOW_POINT) {
            if (statusSkip_ <= 0)
                ShowWindowText(&AppPictures()[AP_DOC_PALETTE], 0);
            else
                --statusSkip_;
        } else if (result == MOUSE_SHOW_PROBE) {
            ShowProbeText();
        }
        break;
    case MOUSE_LEFT_UP:
        if (result == MOUSE_SHOW_SELECTION)
            ShowWindowText(&Active(), 2);
        break;
    case MOUSE_RIGHT_DOWN:
        shownMin_ = lastMinCount;
        shownMax_ = lastMaxCount;
        if (result == MOUSE_SHOW_PROBE)
            ShowProbeText();
        break;
    case MOUSE_RIGHT_UP:
        if (result == MOUSE_SHOW_POINT)
            ShowWindowText(&AppPictures()[AP_DOC_PALETTE], 0);
        break;
    default:
        break;
    }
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
    if (frame_ != nullptr)
        frame_->SetBarText({});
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
    if (!dirty.isEmpty()) {
        const qreal ratio = devicePixelRatioF();
        update(QRectF(QPointF(dirty.topLeft()) / ratio, QSizeF(dirty.size()) / ratio).toAlignedRect());
    }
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
            if (frame_ != nullptr)
                frame_->ShowProgress(fifths, busy);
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
    return (viewFlags_.load() & VF_SKIP_THUMBNAILS) != 0;
}

void CZelView::ClearSkipThumbnails()
{
    viewFlags_.fetch_and(~VF_SKIP_THUMBNAILS);
}

int32_t CZelView::ExportRow(int32_t code, const uint8_t* pixels)
{
    std::lock_guard<std::mutex> lock(exportLock_);
    if (exportDialog_ != nullptr)
        return exportDialog_->ExportRow(code, pixels);
    // Rows with no dialog to take them: the export stops.
    return code >= 0 ? RENDER_STOP : 0;
}

bool CZelView::ExportDialogOpen()
{
    std::lock_guard<std::mutex> lock(exportLock_);
    return exportDialog_ != nullptr;
}

}  // namespace zel
