#pragma once
// The picture view: shows the document's current picture (or the announce picture), is the
// only client of the render worker, turns the frame's commands into job tables and render
// requests, and turns mouse gestures into selections, zooms and probes.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "engine/render_job.h"
#include "engine/render_worker.h"
#include "model/picture.h"
#include "platform/paint_surface.h"
#include "view/frame_link.h"
#include "view/view_codes.h"

namespace zel {

class CZelDoc;

// Entries of the job table with a fixed use.
enum ViewEntry : int {
    ENTRY_PICTURE = 0,    // the current picture in the client area
    ENTRY_ACTIVE = 1,     // the active palette picture
    ENTRY_TRY_AREA = 2,   // the area "Try" has covered
    ENTRY_SELECTION = 3,  // the selection rectangle
    ENTRY_DRAG = 4,       // the raw drag: start corner in left/top, moving corner in right/bottom
};

class CZelView : public QWidget, private RenderHost {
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
    CZelDoc* Document() const { return document_; }

    QWidget* Widget() { return this; }
    // The frame's commands: the VC_* codes. Returns the new viewFlags.
    uint32_t ViewCommand(int32_t code);
    uint32_t ViewFlags() const { return viewFlags_.load(); }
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
    // The active palette was edited: a "Try" result on the screen is drawn again with it.
    void PaletteEdited();

    int32_t MouseEvent(int32_t x, int32_t y, uint32_t kind, uint32_t keys);
    void DropSelection();
    void ReshowSelection();
    void ShowWindowText(const Picture* picture, int mode);
    void ShowProbeText();
    // The selection's centre in percent of the picture: x << 16 | y; -1 without a selection.
    int32_t LocatorPercent(bool clear);

    const PaintSurface& Surface() const { return surface_; }
    const RenderWorker& Worker() const { return *worker_; }
    // Whether the worker's start notice has arrived (the first render also waits for first idle).
    bool WorkerStartSeen() const { return workerStarted_; }

    // Palette source of the palette commands: AppPictures slot below 7, else picture number - 6.
    int32_t PaletteSource() const { return paletteSource_; }
    const std::vector<RenderJob>& JobTable() const { return jobTable_; }
    const PixelRect& ClientRect() const { return clientRect_; }
    // Elements of the fast-edit buffer handed to the worker; 0 without one.
    size_t FastEditSize() const { return fastEditSize_; }
    // A selection rectangle is held, and whether its outline is drawn.
    bool SelectionValid() const { return selectionValid_; }
    bool SelectionDrawn() const { return selectionDrawn_; }
    bool LeftDrag() const { return leftDrag_; }
    bool RightHeld() const { return rightHeld_; }
    // The value and colour under the last probe.
    int32_t ProbeValue() const { return probeValue_; }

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

    void UsePaletteSource(int32_t source);
    Picture* ShownPicture() const;
    Picture& Active();
    RenderJob& Entry(int index);
    void LayoutPlain();
    void LayoutIdle();
    void LayoutTry();
    void LayoutRefreshArea();
    uint32_t DocumentStatus() const;
    void RenderNewSize();
    void HandleMouse(QMouseEvent* event, uint32_t kind);
    void Probe(int32_t x, int32_t y, int32_t wantValue, int32_t* value);
    void AskRepaint();
    void FlushSurface();
    void DrawSelection(QPainter& painter) const;
    void RemoveSelection();

    std::atomic<uint32_t> viewFlags_{0};
    int32_t paletteSource_ = 2;
    std::vector<RenderJob> jobTable_;
    Picture* activePicture_ = nullptr;
    PixelRect clientRect_;
    bool buffersReady_ = false;
    int32_t bufferWidth_ = 0;
    size_t fastEditSize_ = 0;

    // Selection and probe state.
    bool leftDrag_ = false;
    bool rightHeld_ = false;
    bool selectionDrawn_ = false;
    bool selectionValid_ = false;
    int32_t statusSkip_ = 0;  // coordinate texts still to skip; -1: none until the next press
    int32_t probeValue_ = 0;
    uint32_t probeColour_ = 0;
    int32_t shownMin_ = 0;
    int32_t shownMax_ = 0;

    FrameLink* frame_ = nullptr;
    std::atomic<FrameLink*> workerFrame_{nullptr};
    CZelDoc* document_ = nullptr;
    Picture ownActive_;  // until a frame lends its active-palette picture
    PaintSurface surface_;
    std::unique_ptr<RowEngine> engine_;
    std::unique_ptr<RenderWorker> worker_;
    bool painted_ = false;
    bool firstIdle_ = false;
    bool workerStarted_ = false;
    bool handshakeDone_ = false;
    bool relayoutQueued_ = false;
    // The last "Try" covered the whole picture (its flags are then cleared).
    bool wholeTryShown_ = false;
};

}  // namespace zel
