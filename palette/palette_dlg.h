#pragma once
// The palette dialog (135): every option, level, filter and Base setting of the active palette,
// edited in place through the palette bar's editor, the four palette sets saved and loaded,
// and the calculator working on the level values. Every change takes effect at once; "EX",
// Escape and a right click only close it.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QImage>
#include <QRect>

#include "numbers/calculator.h"
#include "palette/palette_dlg_rules.h"
#include "palette/palette_model.h"
#include "platform/dialog_base.h"

class QButtonGroup;
class QLabel;
class QSlider;

namespace zel {

class CCalcPanel;

// What the dialog needs from the window around it.
struct PaletteDialogSetup {
    // The document's current picture; null when the document has none.
    const Picture* picture = nullptr;
    // The view's locator as horizontal << 16 | vertical percent, -1 without one; `clear`
    // removes the locator afterwards. May be empty.
    std::function<int32_t(bool clear)> locatorPercent;
    // The last three probed values, oldest first.
    std::array<int32_t, 3> probes{};
    // The value range of the last render.
    int32_t lowerLimit = 0;
    int32_t upperLimit = 0;
    // The rectangle the dialog is placed over (screen pixels).
    std::optional<QRect> owner;
    // The active palette changed (the picture follows it).
    std::function<void()> edited;
    // The palette bar must show the active palette again.
    std::function<void()> showPalette;
};

// What the dialog keeps from one opening to the next.
struct PaletteDialogMemory {
    bool calculatorShown = false;
    std::string calculatorText;
};
PaletteDialogMemory& PaletteDialogKept();

class CPaletteDlg : public CDialogBase {
    Q_OBJECT
public:
    CPaletteDlg(QWidget* parent, PaletteEditor& editor, PaletteDialogSetup setup);
    ~CPaletteDlg() override;

    // kPaletteNormalExit, or kPaletteGetExit after "<-Get".
    int32_t ExitCode() const { return exitCode_; }

    // The up-down control `id` proposes `delta` (negative: the upper or right arrow).
    void Spin(int32_t id, int32_t delta);
    // Shows the options that `changes` reports (all without it) and everything else.
    void Refresh(const int32_t* changes = nullptr);
    // "<-Get".
    void GetCentre();
    // A calculator store into variable `index`.
    void CalculatorStored(uint32_t index);
    void ShowCalculator(bool shown);

    CCalcPanel& Calculator() { return *calc_; }
    std::vector<CalcLabel>& CalcLabels() { return labels_; }
    const Picture& DialogPicture() const { return *picture_; }
    // The pane image of a pane button, as last drawn.
    QImage PaneImage(int32_t id) const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void BuildLayout();
    void ApplyMasks();
    void Connect();
    void ToggleFlag(int32_t id);
    void Loaded();
    void Edited();
    void WriteOption(int32_t option);
    void DrawPanes();
    void SetLabelValues();
    // The value-drag handlers of text `index` (kDragTexts).
    void HoverText(int32_t index, QPoint local);
    void LeaveText();
    void StepDigit(int32_t amount);
    // Escape during a digit drag: the option goes back to its value at the press.
    void CancelDigitDrag();

    PaletteEditor& editor_;
    PaletteDialogSetup setup_;
    Picture& palette_;
    Picture pictureCopy_;
    const Picture* picture_ = nullptr;
    int32_t exitCode_ = kPaletteNormalExit;

    CCalcPanel* calc_ = nullptr;
    std::vector<CalcLabel> labels_;
    QButtonGroup* levelGroup_ = nullptr;
    QButtonGroup* shapeGroup_ = nullptr;
    std::array<QImage, 7> paneImages_{};

    // The value drag.
    int32_t hoverText_ = -1;
    int32_t shownDigit_ = -1;
    DigitDrag drag_;
    int32_t dragText_ = -1;

    std::vector<LayoutEntry> table_;
};

// Runs the dialog modally over the editor's palette; after "<-Get" the locator goes.
int32_t RunPaletteDialog(QWidget* parent, PaletteEditor& editor, PaletteDialogSetup setup);

}  // namespace zel
