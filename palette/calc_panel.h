#pragma once
// The calculator panel a dialog embeds: a multi-line input box, a read-only result box that
// shows the value while the user types, and "Accept", which hands an assigned value back to
// the host. The arithmetic and the panel's state live in CalcPanelModel; this class makes the
// three controls, lays them out over an area of the host and shows what the model holds.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include <QObject>

#include "numbers/calculator.h"

class QFont;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace zel {

class CColourEdit;

// A notice of the panel to its host: CALC_LABEL_STORED (argument: the label's index) or
// CALC_MODE_CHANGED (argument: the new mode word).
using CalcNotify = std::function<void(QWidget* host, uint32_t code, uint32_t argument)>;

// What a control of the panel reports.
enum class CalcNotice { Changed, Clicked, Other };

class CCalcPanel : public QObject {
    Q_OBJECT
public:
    // Colours of the boxes (0x00BBGGRR): pale green for a value, pale orange for an error.
    static constexpr uint32_t kGood = 0xE0FFF0;
    static constexpr uint32_t kBad = 0xE0F0FF;

    explicit CCalcPanel(QObject* parent = nullptr);
    ~CCalcPanel() override;

    // Makes the controls inside `host` with ids baseId (input), baseId + 1 ("Accept") and
    // baseId + 2 (result), over the rectangle of `area` (a control of the host); puts
    // `inputText` (the host's, kept between uses) into the input box and evaluates it once the
    // host is shown. Labels and inputText must outlive the panel.
    void Create(QWidget* host, QWidget* area, const QFont& font, int32_t baseId, std::string& inputText,
                std::span<CalcLabel> labels, CalcNotify notify);
    // Places the controls over the area again (after the host changed its layout).
    void Layout();
    // A notice of one of the panel's controls; false when `id` is not one of them.
    bool OnCommand(int32_t id, CalcNotice notice);
    // The host changed label values: shows the kept input again and evaluates it.
    void Reload();
    void Show(bool visible);
    void Evaluate();
    void Accept();

    uint32_t Mode() const;
    int32_t BaseId() const { return baseId_; }
    // The panel's controls by id, or null.
    QWidget* Control(int32_t id) const;

private:
    void Apply(const CalcPanelModel::Effects& effects);
    void UpdateVisibility();

    QWidget* host_ = nullptr;
    QWidget* area_ = nullptr;
    int32_t baseId_ = 0;
    int32_t digitWidth_ = 0;
    int32_t textHeight_ = 0;
    bool visible_ = true;
    std::array<bool, 3> fits_{};   // input, "Accept", result: whether the area has room for it
    CalcNotify notify_;
    std::unique_ptr<CalcPanelModel> model_;
    QPlainTextEdit* input_ = nullptr;
    QPushButton* accept_ = nullptr;
    CColourEdit* result_ = nullptr;
};

}  // namespace zel
