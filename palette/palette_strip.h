#pragma once
// The palette strip control: a child window that paints the rows of a StripModel (cells with
// their borders, push buttons, the reset chevrons, the weight step graph and the marker dot)
// and feeds it the mouse, the Shift key and the application tick. Its owner binds rows to
// entry arrays and hears every gesture step as a StripNotice.

#include <array>
#include <cstdint>
#include <functional>
#include <span>

#include <QCursor>
#include <QWidget>

#include "palette/strip_model.h"

namespace zel {

class AppTick;

class CPaletteStrip : public QWidget {
    Q_OBJECT
public:
    // The colour chooser: initial colour in, chosen colour out, 16 custom colours both ways.
    using Chooser = std::function<bool(uint32_t& colour, std::array<uint32_t, kCustomColours>& custom)>;

    // `tick` drives the auto-repeat of a held channel; without one only Tick() steps it.
    explicit CPaletteStrip(AppTick* tick, QWidget* parent = nullptr);
    ~CPaletteStrip() override;

    void Create(uint32_t background, std::span<const StripRow> rows,
                std::function<void(const StripNotice&)> notify);
    void BindRow(std::span<PaletteEntry> entries, int32_t row, int32_t count,
                 WeightCallback weightCallback = nullptr, int32_t id = -1, uint32_t styleBits = 0);
    void Relayout(bool paint);
    void ShiftKey(bool down) { model_.ShiftKey(down); }
    void Tick() { model_.Tick(); }
    const StripModel& Model() const { return model_; }

    // Called after a gesture changed an entry's colour or weight.
    std::function<void()> changed;
    // Called when the mouse leaves the strip.
    std::function<void()> left;
    // The platform's colour dialog unless a test replaces it.
    Chooser chooseColour;

    // The standard colour dialog with the custom colours in its two rows of eight.
    static bool RunColourDialog(QWidget* parent, uint32_t& colour,
                                std::array<uint32_t, kCustomColours>& custom);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetRepeat(bool on);
    void UpdateCursor();

    StripModel model_;
    AppTick* tick_;
    bool repeating_ = false;
    bool shiftDown_ = false;
    QCursor stripCursor_;
    QCursor handleCursor_;
};

}  // namespace zel
