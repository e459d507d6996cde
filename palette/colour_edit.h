#pragma once
// An edit box that paints its own text and background colours: one background while it is
// editable, another while it is read-only or disabled, or either one always by its state.

#include <cstdint>

#include <QLineEdit>

namespace zel {

class CColourEdit : public QLineEdit {
    Q_OBJECT
public:
    enum State : int32_t { Automatic = 0, First = 1, Second = 2 };
    // A second background of -1 leaves the platform's colours for read-only and disabled.
    static constexpr int64_t kSystemColours = -1;

    explicit CColourEdit(QWidget* parent = nullptr);

    // Sets the state to automatic; stores the colours (0x00BBGGRR) only the first time and
    // then returns true, later calls keep the first colours and return false.
    bool SetColours(uint32_t firstBackground, uint32_t textColour, int64_t secondBackground);
    void SetState(int32_t state);
    int32_t State() const { return state_; }
    // Whether the second background is the one in use now.
    bool ShowsSecond() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void ApplyColours();

    int32_t state_ = Automatic;
    bool coloured_ = false;
    uint32_t textColour_ = 0;
    uint32_t firstBackground_ = 0;
    int64_t secondBackground_ = kSystemColours;
};

}  // namespace zel
