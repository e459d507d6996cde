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

#include <QIcon>
#include <QSize>
#include <QWidget>

#include "palette/bar_rules.h"
#include "palette/palette_model.h"
#include "platform/dialog_base.h"

class QAction;
class QLabel;
class QPushButton;
class QToolButton;

namespace zel {

class AppTick;
class CPaletteStrip;
class CSpinButton;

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
    // Shows or hides the tool group (GROUP_SET_TOOLS, to GROUP_TOOLS_ON) and the palette group
    // (GROUP_SET_PALETTE, to GROUP_PALETTE_ON), then lays the bar out again; true while at
    // least one group is shown. Flat bars have no tool group.
    bool ShowGroups(uint32_t bits);
    bool ToolsShown() const { return toolsShown_; }
    bool PaletteShown() const { return paletteShown_; }
    // The tool button of command `id` runs `action` and follows its enabled state.
    void SetToolAction(int32_t id, QAction* action);
    QToolButton* ToolButton(int32_t id) const;
    const BarLayout& Layout() const { return layout_; }
    // The help index at a point of the bar, as the status bar shows it.
    int32_t HelpAt(QPoint point) const { return help_->HelpAt(point); }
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

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void BuildControls();
    void LayoutControls();
    void ShowExtraRow();
    void ShowCounters();
    void OnNotice(const StripNotice& notice);
    void Edited();
    // The level button's icon; the three are made once for each button size, so that the
    // toolkit's pixmap cache holds one scaled copy of each, however often the level changes.
    QIcon LevelIcon(int32_t level);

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
    std::array<QIcon, 3> levelIcons_{};  // top, middle, bottom
    QSize levelIconSize_;
    CSpinButton* levelSpin_ = nullptr;
    QLabel* level_ = nullptr;
    QLabel* levelLabel_ = nullptr;
    QLabel* info_ = nullptr;
    std::array<QToolButton*, kToolButtons> tools_{};
    ControlSet controls_;
    BarLayout layout_;
    BarLayoutTable table_{};
    HelpWatcher* help_ = nullptr;
    bool flat_ = true;
    bool toolsShown_ = false;
    bool paletteShown_ = true;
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
