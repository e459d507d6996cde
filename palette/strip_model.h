#pragma once
// What the palette strip knows without a window: rows of colour cells laid out from a table of
// anchors and fractions, bound to PaletteEntry arrays, and the gestures on them (select, copy,
// reset, channel adjustment with auto-repeat, weight drags, the colour chooser's custom
// colours). The strip widget forwards its mouse, key and tick events here and paints what this
// model describes; the owner hears about every step through a StripNotice.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "model/picture.h"
#include "model/pixel_rect.h"

namespace zel {

// Style bits of a row; bits 0-4 of a row's flags are its initial cell count.
constexpr uint32_t ROW_COUNT_MASK = 0x1F;
constexpr uint32_t ROW_VERTICAL = 0x100;
constexpr uint32_t ROW_NO_FULL_PAINT = 0x200;
constexpr uint32_t ROW_WEIGHTS = 0x400;
constexpr uint32_t ROW_FIXED_LAST = 0x800;
constexpr uint32_t ROW_SUNKEN = 0x1000;
constexpr uint32_t ROW_RAISED = 0x2000;
constexpr uint32_t ROW_INSET = 0x4000;
constexpr uint32_t ROW_DOUBLE = 0x8000;
constexpr uint32_t ROW_BUTTONS = 0x80000;
constexpr uint32_t ROW_MARKER = 0x100000;
constexpr uint32_t ROW_EDIT_COLOUR = 0x200000;
constexpr uint32_t ROW_TARGET = 0x400000;
constexpr uint32_t ROW_SOURCE = 0x800000;
constexpr uint32_t ROW_CUSTOM_COLOURS = 0x1000000;
constexpr uint32_t ROW_EXACT_X = 0x4000000;
constexpr uint32_t ROW_EXACT_Y = 0x8000000;
constexpr uint32_t ROW_BORDER_BITS = ROW_SUNKEN | ROW_RAISED | ROW_INSET;
// The bits that BindRow's style bits replace.
constexpr uint32_t ROW_BIND_MASK = 0x7F00 | ROW_BUTTONS | ROW_MARKER | ROW_TARGET | ROW_SOURCE;

// Anchors: -1 is the client area's own edge; k the near edge of row k, k | ANCHOR_FAR its far
// (right or bottom) edge.
constexpr int32_t ANCHOR_CLIENT = -1;
constexpr int32_t ANCHOR_FAR = 0x20000000;

// Attributes carried in the weight word of button and channel cells.
constexpr int32_t CELL_CHANNEL_MASK = 7;  // 4 red, 2 green, 1 blue
constexpr int32_t CELL_FACE_COLOUR = 0x2000;
constexpr int32_t CELL_RESET_GLYPH = 0x4000;

// Key bits of the strip's mouse messages.
constexpr uint32_t STRIP_RBUTTON = 2;
constexpr uint32_t STRIP_SHIFT = 4;
constexpr uint32_t STRIP_CONTROL = 8;

// Notice codes.
constexpr int32_t NOTICE_PLAIN = 0;
constexpr int32_t NOTICE_HIT = 0x10;
constexpr int32_t NOTICE_GRAB = 0x20;
constexpr int32_t NOTICE_DRAG = 0x40;
constexpr int32_t NOTICE_ADJUST = 0x80;  // + the adjust code 0..15
constexpr int32_t NOTICE_SET_MARK = 0x100;
constexpr int32_t NOTICE_REMOVE_MARK = 0x200;
constexpr int32_t NOTICE_COLOR_RESET = 0x400;

// Adjust codes: bits 0-2 the channel mask (0 meaning all), bit 3 decrease.
constexpr int32_t ADJUST_DECREASE = 8;

constexpr int kStripMaxRows = 16;
constexpr int kStripMaxCells = 32;
constexpr int kCustomColours = 16;
// A cell code: row << 8 | cell; -1 is no cell.
constexpr int32_t kNoCell = -1;
constexpr int32_t CellCode(int32_t row, int32_t cell) { return row << 8 | cell; }
// A point inside a row but on none of its cells.
constexpr int32_t RowGapCode(int32_t row) { return int32_t(0x80000000u | uint32_t(row) << 8); }

// Auto-repeat of a held channel: the first step acts, the next seven ticks wait, then every
// tick acts; past this many steps each acting step moves twice as far.
constexpr int32_t kRepeatWaitSteps = 8;
constexpr int32_t kRepeatDoubleAfter = 64;
// Weight drags: Shift multiplies the movement by 8, Ctrl by another 8, the right button by 16.
constexpr int32_t kDragShiftFactor = 8;
constexpr int32_t kDragControlFactor = 8;
constexpr int32_t kDragRightFactor = 16;

struct StripRow {
    uint32_t flags = 0;
    std::array<int32_t, 4> anchors{ANCHOR_CLIENT, ANCHOR_CLIENT, ANCHOR_CLIENT, ANCHOR_CLIENT};
    std::array<int32_t, 4> fractions{1, 1, 1, 1};  // numX, denX, numY, denY
    int32_t id = 0;
    uint32_t group = 0;
};

struct StripNotice {
    int32_t code = NOTICE_PLAIN;
    int32_t fromId = -1;
    int32_t fromCell = kNoCell;
    int32_t toId = -1;
    int32_t toCell = kNoCell;
    int32_t speed = 0;  // NOTICE_DRAG: 0 plain, 1 with Shift or Control, 2 with both (or the right button)
    bool operator==(const StripNotice&) const = default;
};

struct StripPoint {
    int32_t x = 0, y = 0;
    bool operator==(const StripPoint&) const = default;
};

// The grab zone of a weight handle: strictly between left and right, less than 3 pixels from y.
struct WeightHandle {
    int32_t left = 0, right = 0, y = 0;
    StripPoint centre;
};

// A weight drag's request: the wanted change of one cell's weight.
struct WeightRequest {
    int32_t rowId = -1;  // the id the row was bound with
    int32_t cell = 0;    // the cell's index in its row
    int32_t delta = 0;
    bool operator==(const WeightRequest&) const = default;
};
using WeightCallback = std::function<void(const WeightRequest&)>;

// Per-channel steps (red, green, blue) of each adjust code.
struct ChannelSteps {
    int32_t red, green, blue;
};
extern const std::array<ChannelSteps, 16> kAdjustSteps;

// The adjust code of holding a channel button of mask m (decreasing with Shift or the right
// button), and of pressing a target with a pure source colour of mask m selected.
int32_t ButtonAdjustCode(int32_t mask, bool decrease);
int32_t SourceAdjustCode(int32_t mask, bool flip);
// A colour moved by an adjust code's steps, times `factor`, each channel held to 0..255.
uint32_t AdjustColour(uint32_t colour, int32_t code, int32_t factor);
// The marker dot's colour on a cell: each channel 255 where the cell's is below 128, else 0.
uint32_t MarkerColour(uint32_t cellColour);

class StripModel {
public:
    struct Hooks {
        std::function<void(const StripNotice&)> notify;
        // Something on the strip looks different now.
        std::function<void()> repaint;
        // An entry's colour or weight changed through a gesture.
        std::function<void()> changed;
        // The colour chooser: the initial colour in, the chosen one out; the 16 custom colours
        // both ways. False for Cancel.
        std::function<bool(uint32_t& colour, std::array<uint32_t, kCustomColours>& custom)> chooseColour;
        // The held channel wants Tick calls (true) or no longer (false).
        std::function<void(bool on)> repeat;
    };

    // Takes the row table up to the first row whose flags are 0 (at most 16 rows).
    void Create(uint32_t background, std::span<const StripRow> rows, Hooks hooks);
    // Shows `count` cells of `entries` in row `row` (an empty span unbinds it). A weight callback
    // replaces the row's, an id other than -1 its id, non-zero style bits its replaceable bits.
    void BindRow(std::span<PaletteEntry> entries, int32_t row, int32_t count,
                 WeightCallback weightCallback = nullptr, int32_t id = -1, uint32_t styleBits = 0);
    // Lays out every row in a client area of the given size.
    void Relayout(int32_t width, int32_t height);

    void ButtonDown(uint32_t keys, int32_t x, int32_t y);
    void ButtonUp(uint32_t keys, int32_t x, int32_t y);
    void MouseMove(uint32_t keys, int32_t x, int32_t y);
    void RightButton(bool down);
    void ShiftKey(bool down);
    void Leave();
    void Tick();
    // Escape during a weight drag: the weight goes back to its value at the press and the drag
    // ends. False when no drag is on.
    bool CancelDrag();
    // True for the weight-handle cursor, false for the strip's own.
    bool OnHandleCursor() const { return overHandle_ || dragCell_ >= 0; }

    // Geometry and content for painting and for the owner.
    int32_t RowCount() const { return int32_t(rows_.size()); }
    const StripRow& RowDescription(int32_t row) const { return rows_[size_t(row)].desc; }
    bool RowPositioned(int32_t row) const { return rows_[size_t(row)].positioned; }
    bool RowBound(int32_t row) const { return !rows_[size_t(row)].entries.empty(); }
    PixelRect RowRect(int32_t row) const { return rows_[size_t(row)].rect; }
    int32_t CellCount(int32_t row) const { return rows_[size_t(row)].count; }
    PixelRect CellRect(int32_t code) const;
    // The cell's entry; null for no cell or an unbound row.
    const PaletteEntry* Entry(int32_t code) const;
    bool ButtonDrawnPressed(int32_t code) const;
    // The step graph of a weight row, first to last point; empty for other rows.
    std::vector<StripPoint> WeightGraph(int32_t row) const;
    std::optional<WeightHandle> HandleOf(int32_t code) const;
    // Half the size of the reset chevrons of a button row: half the smaller side of its last
    // cell less 6 pixels, at least 1 while a 3 x 3 pair fits inside the border; 0 draws none.
    int32_t ChevronHalfSize(int32_t row) const;
    int32_t HitTest(int32_t x, int32_t y) const;
    uint32_t Background() const { return background_; }

    int32_t Selected() const { return selected_; }
    int32_t DragCell() const { return dragCell_; }
    int32_t RepeatCell() const { return repeatCell_; }
    int32_t TransferMode() const { return transferMode_; }
    const std::array<uint32_t, kCustomColours>& CustomColours() const { return custom_; }

private:
    struct Row {
        StripRow desc;
        PixelRect rect;
        bool positioned = false;
        int32_t count = 1;
        std::vector<PixelRect> cells;
        std::span<PaletteEntry> entries;
        std::vector<int32_t> states;  // kButtonPressed while a button is drawn pressed
        WeightCallback weightCallback;
    };

    bool ValidCell(int32_t code) const;
    Row& RowOf(int32_t code) { return rows_[size_t(code >> 8 & 0xF)]; }
    const Row& RowOf(int32_t code) const { return rows_[size_t(code >> 8 & 0xF)]; }
    uint32_t Flags(int32_t code) const { return RowOf(code).desc.flags; }
    PaletteEntry* MutableEntry(int32_t code);
    bool ShareGroup(int32_t a, int32_t b) const;
    bool ResolveEdge(int32_t anchor, int index, const PixelRect& client, int32_t& edge) const;
    void LayoutCells(Row& row);
    int32_t ComputeTransferMode(int32_t target, uint32_t keys) const;
    int32_t CurrentAdjustCode(int32_t heldCell) const;
    void AdjustStep();
    void StopAdjustment();
    void SetPressed(int32_t code, bool pressed);
    void OpenColourChooser();
    StripNotice MakeNotice(int32_t code, int32_t from, int32_t to) const;
    void Notify(const StripNotice& notice) const;
    void Repaint() const;
    void Changed() const;

    uint32_t background_ = 0;
    std::vector<Row> rows_;
    Hooks hooks_;
    std::array<uint32_t, kCustomColours> custom_{};
    PixelRect client_;

    int32_t selected_ = kNoCell;
    int32_t pendingClick_ = kNoCell;
    int32_t pressCell_ = kNoCell;
    int32_t sourceCell_ = kNoCell;
    uint32_t pressKeys_ = 0;
    int32_t hoverCell_ = kNoCell;
    int32_t pressedButton_ = kNoCell;
    bool overHandle_ = false;
    int32_t dragCell_ = kNoCell;
    int32_t dragLastY_ = 0;
    int32_t dragPressWeight_ = 0;
    int32_t repeatCell_ = kNoCell;
    int32_t transferMode_ = 0;
    int32_t repeatCount_ = 0;
    bool inside_ = false;
    bool entered_ = false;
};

}  // namespace zel
