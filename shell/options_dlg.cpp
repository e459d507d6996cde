#include "shell/options_dlg.h"

#include <QAbstractButton>

#include "platform/resources.h"

namespace zel {

namespace {

// n characters (lines vertically) and some sixteenths of one more.
constexpr uint32_t C(uint32_t n, uint32_t sixteenths = 0) { return MakeLayoutCode(n * 16 + sixteenths); }
// The n-th row of a column of check boxes or radios, 1.25 lines apart.
constexpr uint32_t Row(uint32_t n) { return MakeLayoutCode(8 + n * 20); }

}  // namespace

COptionsDlg::COptionsDlg(QWidget* parent, const OptionsSetup& setup, std::function<void(int32_t)> preview)
    : CDialogBase(parent), setup_(setup), preview_(std::move(preview))
{
    using K = ControlKind;
    static const DialogRow kRows[] = {
        {IDC_SETUP_FILE, K::Check, "Setup file", C(0, 8), Row(0), C(17), C(1, 4), 118},
        {IDC_FAST_EDIT, K::Check, "Fast edit", C(0, 8), Row(1), C(17), C(1, 4), 119},
        {IDC_BASE, K::Check, "Option \"Base\"", C(0, 8), Row(2), C(17), C(1, 4), 120},
        {IDC_MISC, K::Check, "Miscellaneous", C(0, 8), Row(3), C(17), C(1, 4), 121},
        {IDC_SIZE_POSITION, K::Check, "Size && position", C(0, 8), Row(4), C(17), C(1, 4), 122},
        {IDC_FLAT_BARS, K::Check, "Flat style bars", C(18), Row(0), C(22), C(1, 4), 124},
        {IDC_BUTTON_PALETTE, K::Check, "Button style palette", C(18), Row(1), C(22), C(1, 4), 123},
        {IDC_LARGE_BAR, K::Check, "Large palette bar", C(18), Row(2), C(22), C(1, 4), 125},
        {IDC_LARGE_DIALOG, K::Check, "Large palette dialog", C(18), Row(3), C(22), C(1, 4), 126},
        {IDC_ANNOUNCE, K::Label, "Announce:", C(41), Row(0), C(12), C(1, 4)},
        {IDC_DEFAULT, K::Radio, "Default", C(41, 8), Row(1), C(12), C(1, 4), 127},
        {IDC_RAISED, K::Radio, "Raised", C(41, 8), Row(2), C(12), C(1, 4), 128},
        {IDC_SUNKEN, K::Radio, "Sunken", C(41, 8), Row(3), C(12), C(1, 4), 129},
        {IDC_DARK, K::Radio, "Dark", C(41, 8), Row(4), C(12), C(1, 4), 130},
        {IDC_DESIGN, K::Radio, "Design", C(41, 8), Row(5), C(12), C(1, 4), 131},
        {IDC_DESK_TOP, K::Radio, "Desk top", C(41, 8), Row(6), C(12), C(1, 4), 132},
        {IDC_THIS, K::Radio, "This", C(41, 8), Row(7), C(12), C(1, 4), 133},
        {IDC_REGISTER, K::DefaultButton, "Register", C(0, 8), C(7, 12), C(12), C(1, 12), 134},
        {IDC_UNREGISTER, K::Button, "Unregister", C(13), C(7, 12), C(12), C(1, 12), 135},
        {IDC_CANCEL, K::Button, "Cancel", C(25, 8), C(7, 12), C(6), C(1, 12), 136, kBitmapCross},
    };
    CreateControls(kRows);
    SetCloseOnRightClick(true);

    state_.initial = setup.initial & kOptionsInitialMask;
    state_.choice = state_.previewed = setup.appliedChoice;
    for (const OptionBox& box : kOptionBoxes) SetChecked(box.id, state_.initial & box.bit);
    SetChecked(IDC_SIZE_POSITION, setup.moved);
    EnableControl(IDC_SIZE_POSITION, setup.moved);
    EnableControl(IDC_FLAT_BARS, setup.flatAllowed);
    EnableControl(IDC_THIS, setup.thisAllowed);
    if (setup.appliedChoice >= 0 && setup.appliedChoice < kAnnounceChoices)
        SetChecked(IDC_DEFAULT + setup.appliedChoice, true);

    for (const OptionBox& box : kOptionBoxes)
        connect(ControlAs<QAbstractButton>(box.id), &QAbstractButton::clicked, this, [this] { Recompute(); });
    connect(ControlAs<QAbstractButton>(IDC_SIZE_POSITION), &QAbstractButton::clicked, this, [this] { Recompute(); });
    for (int32_t choice = 0; choice < kAnnounceChoices; ++choice)
        connect(ControlAs<QAbstractButton>(IDC_DEFAULT + choice), &QAbstractButton::clicked, this,
                [this, choice] { ChooseAnnounce(choice); });
    connect(ControlAs<QAbstractButton>(IDC_REGISTER), &QAbstractButton::clicked, this, [this] {
        Recompute();
        done(OPTIONS_REGISTER);
    });
    ConnectResult(IDC_UNREGISTER, OPTIONS_UNREGISTER);
    ConnectResult(IDC_CANCEL, OPTIONS_CANCEL);

    table_ = LayoutOf({LAYOUT_WINDOW, 0, 0, 0, 0, 0}, kRows);
    SetLayoutTable(table_);
    Recompute();
}

void COptionsDlg::Recompute()
{
    uint32_t checked = 0;
    for (const OptionBox& box : kOptionBoxes)
        if (IsChecked(box.id)) checked |= box.bit;
    state_.Recompute(checked);
    state_.sizeAndPosition = IsChecked(IDC_SIZE_POSITION);
    EnableControl(IDC_UNREGISTER, setup_.registered);
    EnableControl(IDC_REGISTER, state_.RegisterEnabled(setup_.registered, setup_.appliedChoice));
}

void COptionsDlg::ChooseAnnounce(int32_t choice)
{
    state_.choice = choice;
    state_.thisPressed = choice == kAnnounceThis;
    if (choice != state_.previewed) {
        state_.previewed = choice;
        if (preview_) preview_(choice);
    }
    Recompute();
}

}  // namespace zel
