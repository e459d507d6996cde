#pragma once
// The picture view: shows the document's current picture (or the announce picture), is the
// only client of the render worker, turns the frame's commands into job tables and render
// requests, and turns mouse gestures into selections, zooms and probes.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QWidget>

#include "engine/render_job.h"
#include "engine/render_worker.h"
#include "export/export_host.h"
#include "model/picture.h"
#include "platform/paint_surface.h"
#include "view/frame_link.h"
#include "view/gallery_page.h"
#include "view/selection_model.h"
#include "view/view_codes.h"
#include "view/view_state.h"

namespace zel {

class CBitmapDlg;
class CZelDoc;

// The widget adapts: it feeds mouse events to the selection model and the gallery page model,
// paints what they describe, and carries the worker's rows to the screen.
class CZelView : public QWidget, private RenderHost, public ExportHost, private ViewCanvas {
    Q_OBJECT
public:
    // The engine draws the rows; by default the real row pipeline.
    explicit CZelView(QWidget* parent = nullptr, std::unique_ptr<RowEngine> engine = nullptr);
    ~CZelView() override;

    // The frame must outlive the worker: a frame that goes away before the view calls
    // StopWorker first.
    void SetFrame(FrameLink* frame);
    // Ends the render worker for good (the destructor does it too); rendering stops.
    void StopWorker();
    void SetDocument(CZelDoc* document);

    QWidget* Widget() { return this; }
    // The frame's commands: the VC_* codes. Returns the new viewFlags.
    uint32_t ViewCommand(int32_t code);
    uint32_t ViewFlags() const { return state_.viewFlags.load(); }
    // Replaces the copy of the document's current, deleted and erased bits in viewFlags.
    void SetDocumentBits(uint32_t status);
    // The palette source steps by `step` ("Next", "&Change_palette", Ctrl+C/Ctrl+X) or becomes
    // a palette set's AppPictures slot; the active palette picture then shows the source's
    // palette over the current picture. Nothing happens without a current picture.
    void StepPaletteSource(int32_t step);
    void SetPaletteSource(int32_t source);
    // The application's user message: one of the NOTICE_* codes.
    void UserMessage(int64_t code);
    // Around system commands: RENDER_STOP, RENDER_SUSPEND or RENDER_RESUME.
    void SystemNotice(int32_t code);
    // The wait cursor while busy, else the view's cursor and a fresh coordinate text.
    void UpdateCursor(bool busy);

    // The worker's request entry; returns 1 when a command was handed over.
    int32_t RequestRender(int32_t code);
    // Marks a render as pending and asks for it (0) or for a stop (RENDER_STOP).
    void StartRender(int32_t code);
    // Makes sure the job table and the fast-edit buffer fit rows of width pixels (0: screen).
    void PrepareBuffers(int32_t width);
    // "Fast edit": keeps the values of full renders for repainting without iterating.
    void FastEdit();
    // "Create bitmap": the export dialog, modal; "Preview bitmap": the export's proportions.
    void CreateBitmap();
    void PreviewBitmap();
    // ExportHost, for the export dialog.
    int32_t ExportCallback(int32_t n, int32_t sizeX, int32_t sizeY) override;
    TickHooks* ExportTicks() override;
    void SetExportDialog(CBitmapDlg* dialog) override;
    void BreakExportRow() override;
    // The active palette was edited: a "Try" result on the screen is drawn again with it.
    void PaletteEdited();

    int32_t MouseEvent(int32_t x, int32_t y, uint32_t kind, uint32_t keys);
    void DropSelection() { selection_.Drop(); }
    // The selection's centre in percent of the picture: x << 16 | y; -1 without a selection.
    int32_t LocatorPercent(bool clear) { return selection_.LocatorPercent(clear); }

    const PaintSurface& Surface() const { return surface_; }
    const RenderWorker& Worker() const { return *worker_; }
    // Whether the worker's start notice has arrived (the first render also waits for first idle).
    bool WorkerStartSeen() const { return workerStarted_; }

    // The size the next export or preview starts from; 0 until the first of them.
    int32_t LastExportX() const { return lastExportX_; }
    int32_t LastExportY() const { return lastExportY_; }
    void SetLastExportSize(int32_t x, int32_t y)
    {
        lastExportX_ = x;
        lastExportY_ = y;
    }
    // Palette source of the palette commands: AppPictures slot below 7, else picture number - 6.
    int32_t PaletteSource() const { return paletteSource_; }
    // Elements of the fast-edit buffer handed to the worker; 0 without one.
    size_t FastEditSize() const { return fastEditSize_; }
    // What the view shows and holds, its selection and probe, and its gallery page.
    const ViewState& State() const { return state_; }
    const SelectionModel& Selection() const { return selection_; }
    const GalleryPageModel& Gallery() const { return gallery_; }
    // In gallery mode, the index the "Pic" pane shows (-1 none); false outside the gallery.
    bool GalleryShownIndex(int32_t& index) const;
    // Asks whether to delete (1), erase (-1) or keep (0) the selected thumbnail's picture;
    // `screen` is the mouse position. By default the Delete/Erase pop-up.
    std::function<int32_t(QPoint screen)> askDeleteOrErase;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    // RenderHost: called on the worker's thread.
    void WorkerStarted() override;
    void PostNotice(int32_t code) override;
    void SetBusy(bool busy) override;
    void PaintBackground(uint32_t colour) override;
    void PaintRow(int32_t x, int32_t y, int32_t width, const uint8_t* bgr) override;
    void ShowProgress(int32_t fifths, bool busy) override;
    bool TrayWanted() override;
    bool SkipThumbnails() override;
    void ClearSkipThumbnails() override;
    int32_t ExportRow(int32_t code, const uint8_t* pixels) override;
    bool ExportDialogOpen() override;
    void PaintPlaceholder(const PixelRect& area) override;
    void PaintGalleryBackground() override;
    void DrawThumbnailLine(const PixelRect& cell, int line) override;
    void DrawThumbnailCaption(const PixelRect& cell, int32_t number) override;
    // ViewCanvas: what the models ask of the window.
    void Repaint() override;
    void RepaintArea(const PixelRect& area) override;
    uint32_t ColourAt(int32_t x, int32_t y) const override;

    // Gallery mode.
    uint32_t GalleryCommand(int32_t code);
    void EnterGallery();
    // Carries out what a mouse event on the page asked for.
    void GalleryRequested(GalleryRequest request, int32_t x, int32_t y);
    void DrawMarks(QPainter& painter) const;
    void RenderCommonEnd(int32_t code);

    // Commands on a single picture.
    void TryCommand();
    void RefreshCommand();
    // Select, Back, Forward, Delete, Erase or Undelete: the document's status after it.
    uint32_t ListCommand(uint32_t bits);
    // Another picture of the document is shown (its status bits given): drawn afresh, and a
    // selection made on the old one goes.
    void ShowNewPicture(uint32_t status);
    // The render may use and keep the values cache.
    void UseCache();
    // Buffers and client rectangle follow the window's new size.
    void RelayoutClient();

    void UsePaletteSource(int32_t source);
    Picture* ShownPicture() const { return state_.ShownPicture(); }
    Picture& Active() { return state_.Active(); }
    RenderJob& Entry(int index) { return state_.Entry(index); }
    void LayoutPlain();
    void LayoutIdle();
    void LayoutTry();
    void LayoutRefreshArea();
    void RenderNewSize();
    void HandleMouse(QMouseEvent* event, uint32_t kind);
    void ShowBarText(const std::string& text);
    void AskRepaint();
    void FlushSurface();
    void DrawSelection(QPainter& painter) const;

    ViewState state_;
    SelectionModel selection_{state_, *this};
    GalleryPageModel gallery_{state_, *this};
    int32_t paletteSource_ = 2;
    int32_t bufferWidth_ = 0;
    size_t fastEditSize_ = 0;

    std::atomic<FrameLink*> workerFrame_{nullptr};
    PaintSurface surface_;
    std::unique_ptr<RowEngine> engine_;
    std::unique_ptr<RenderWorker> worker_;
    bool painted_ = false;
    bool firstIdle_ = false;
    bool workerStarted_ = false;
    bool handshakeDone_ = false;
    bool relayoutQueued_ = false;
    // Set while the export's own render is asked for: no other render may start during one.
    bool exportStarting_ = false;
    // The job table holds an export's layout: the view's own comes back after the dialog.
    bool exportLayout_ = false;
    // Held by the worker while it hands a row to the dialog, and by the window thread while it
    // changes the dialog.
    std::mutex exportLock_;
    CBitmapDlg* exportDialog_ = nullptr;
    int32_t lastExportX_ = 0;
    int32_t lastExportY_ = 0;
    // What the worker draws the gallery with.
    QImage placeholder_;
    QFont captionFont_;
    QSize captionSize_;
};

}  // namespace zel
