#pragma once
// The gestures over a single picture: a left-button drag outlines a selection (the window the
// active palette picture takes), a right-button press probes the value and colour under the
// mouse, and a plain move reads out the plane coordinates. Nothing here draws: the view paints
// the outline while Drawn() holds and shows the texts BarText() gives.

#include <cstdint>
#include <optional>
#include <string>

#include "view/view_state.h"

namespace zel {

// A drag shorter than this on either side selects nothing.
constexpr int32_t kMinSelection = 6;
// The side of the square a probe or a read-out looks at.
constexpr int32_t kProbeSize = 16;

class SelectionModel {
public:
    SelectionModel(ViewState& state, ViewCanvas& canvas) : state_(state), canvas_(canvas) {}

    // A MOUSE_* event over the picture at client point x, y; returns a MOUSE_SHOW_* code.
    int32_t Mouse(int32_t x, int32_t y, uint32_t kind);
    // Every gesture ends (both buttons down, a render under way, no buffers yet): no drag,
    // no probe, no selection, and no coordinate text until the next press.
    void Cancel();
    // What the bar shows after Mouse(kind) gave `result`; none: the bar keeps its text.
    std::optional<std::string> BarText(uint32_t kind, int32_t result);
    // The probed value and colour read-out.
    std::string ProbeBarText() const;
    // Whether a resting mouse may read out its coordinates: not while a fresh selection's
    // text is shown, nor while probing.
    bool PointTextWanted() const { return statusSkip_ <= 0 && !state_.rightHeld; }
    // Puts the window under x, y into the scratch picture whose coordinates are read out.
    void ProbePoint(int32_t x, int32_t y);

    // The selection goes: its outline is taken away and the active palette picture takes the
    // shown picture's window back.
    void Drop();
    // After a render: a selection still held is outlined again.
    void Reshow();
    // The outline is taken away (the selection itself stays).
    void Hide();
    // The outline is no longer on the screen, which was drawn over.
    void Forget() { drawn_ = false; }
    // The selection's centre in percent of the client area: x << 16 | y; -1 without one.
    int32_t LocatorPercent(bool clear);

    bool Valid() const { return valid_; }
    bool Drawn() const { return drawn_; }
    int32_t ProbeValue() const { return probeValue_; }

private:
    void Probe(int32_t x, int32_t y, int32_t wantValue, int32_t* value);
    int32_t LeftUp(int32_t x, int32_t y);
    int32_t RightDown(int32_t x, int32_t y);

    ViewState& state_;
    ViewCanvas& canvas_;
    bool drawn_ = false;
    bool valid_ = false;
    int32_t statusSkip_ = 0;  // coordinate texts still to skip; -1: none until the next press
    int32_t probeValue_ = 0;
    uint32_t probeColour_ = 0;
    int32_t shownMin_ = 0;
    int32_t shownMax_ = 0;
};

}  // namespace zel
