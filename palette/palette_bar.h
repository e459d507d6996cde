#pragma once
// The palette bar docked at the top of the main window: it owns the palette editor and shows
// the active palette in a palette strip (the level's palette with its weights, the spare or
// special colours, the channel colours and a reset button), two counters with spins for the
// level's options, the level button, the info text and "Try".

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include <QWidget>

#include "palette/bar_rules.h"
#include "palette/palette_model.h"

class QLabel;
class QPushButton;
class QToolButton;

namespace zel {

class AppTick;
class CPaletteStrip;
class CSpinButton;

// Control ids of the bar.
constexpr int32_t ID_BAR_TRY = 32775;
constexpr int32_t ID_BAR_STRIP = 1196;
constexpr int32_t ID_BAR_VALUE = 1006;
constexpr int32_t ID_BAR_VALUE_LABEL = 1120;
constexpr int32_t ID_BAR_VALUE_SPIN = 1004;
constexpr int32_t ID_BAR_LEVEL_BUTTON = 1007;
constexpr int32_t ID_BAR_LEVEL_SPIN = 1003;
constexpr int32_t ID_BAR_LEVEL = 1005;
constexpr int32_t ID_BAR_LEVEL_LABEL = 1121;
constexpr int32_t ID_BAR_INFO = 1008;

class CPaletteBar : public QWidget {
    Q_OBJECT
public:
    // The bar edits `activePalette`; `tick` drives the strip's auto-repeat (may be null).
    CPaletteBar(Picture& activePalette, AppTick* tick, QWidget* parent = nullptr);
    ~CPaletteBar() override;

    // Points the bar and its editor at the frame's spare colours (the editor's spare entries
    // are these, not a copy) and shows level 5.
    void ConnectPalette(std::span<PaletteEntry, 3> spares);
    // Shows `level` (4, 5 or 6) with the spare colours in the extra row; 0 shows the current
    // level again.
    void SelectLevel(int32_t level);
    // The level button: the next level, 4 -> 5 -> 6 -> 4.
    void NextLevelShown();
    // The active palette was changed from outside (a palette command, a load): show it again.
    void ShowActivePalette();
    void SetBarText(const std::string& text);
    void ShiftKey(bool down);
    // A spin of counter 1006 (value) or 1005 (level); a negative delta increases.
    void StepCounter(bool valueCounter, int32_t delta);

    PaletteEditor& Editor() { return editor_; }
    CPaletteStrip& Strip() { return *strip_; }
    const EntryRefs& Refs() const { return entryRefs_; }
    QString InfoText() const;
    QString CounterText(bool valueCounter) const;
    QString CounterLabel(bool valueCounter) const;
    QPushButton* TryButton() const { return try_; }
    QToolButton* LevelButton() const { return levelButton_; }

    // Set by the frame: "Try", the level button's focus hand-over, the palette dialog (right
    // click), and every edit of the active palette.
    std::function<void()> onTry;
    std::function<void()> onLevelButton;
    std::function<void()> onPaletteDialog;
    std::function<void()> paletteEdited;
    // Help index of the control under the mouse (-1 outside every control).
    std::function<void(int32_t helpIndex)> showHelp;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildControls();
    void LayoutControls();
    void ShowExtraRow();
    void ShowCounters();
    void OnNotice(const StripNotice& notice);
    void Edited();
    QIcon LevelIcon(int32_t level) const;

    Picture& palette_;
    PaletteEditor editor_;
    AppTick* tick_;
    EntryRefs entryRefs_{};
    std::array<PaletteEntry, 8> channels_{};
    PaletteEntry resetButton_ = kResetButton;
    std::array<StripRow, kBarStripRows + 1> rows_{};

    CPaletteStrip* strip_ = nullptr;
    QPushButton* try_ = nullptr;
    QLabel* value_ = nullptr;
    QLabel* valueLabel_ = nullptr;
    CSpinButton* valueSpin_ = nullptr;
    QToolButton* levelButton_ = nullptr;
    CSpinButton* levelSpin_ = nullptr;
    QLabel* level_ = nullptr;
    QLabel* levelLabel_ = nullptr;
    QLabel* info_ = nullptr;
    std::array<QWidget*, 10> places_{};
    int32_t barHeight_ = 0;
    int32_t digitWidth_ = 0;
};

// A small up-down control: the upper arrow delivers -1 (increase), the lower +1; held, it
// repeats and after a while delivers larger deltas. A horizontal one has its arrows side by
// side: the right arrow increases (-1), the left one +1.
class CSpinButton : public QWidget {
    Q_OBJECT
public:
    explicit CSpinButton(QWidget* parent = nullptr, bool horizontal = false);
    std::function<void(int32_t delta)> onDelta;
    // Delivers one delta as the held arrow would after `heldMs` milliseconds.
    void Deliver(bool up, int64_t heldMs);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* up_;
    QToolButton* down_;
    int64_t heldSince_ = 0;
    bool horizontal_ = false;
};

}  // namespace zel
