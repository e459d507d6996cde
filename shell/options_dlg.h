#pragma once
// The options dialog: the flag options, the announce picture with a live preview, and whether
// the main window's rectangle is kept; it closes with Register, Unregister or Cancel and
// leaves the storing to its caller.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/dialog_base.h"
#include "shell/options_rules.h"

namespace zel {

// What the dialog starts from.
struct OptionsSetup {
    uint32_t initial = 0;      // GlobalFlags & kOptionsInitialMask
    bool registered = false;   // GF_REGISTERED
    int32_t appliedChoice = 0; // the announce choice in use
    bool flatAllowed = true;
    bool moved = false;        // the main window is not where it was created, or nothing usable was stored
    bool thisAllowed = false;
};

class COptionsDlg : public CDialogBase {
    Q_OBJECT
public:
    static constexpr int32_t IDD = 159;
    enum Result : int { OPTIONS_CANCEL = 0, OPTIONS_REGISTER = 1, OPTIONS_UNREGISTER = 2 };
    enum ControlId : int32_t {
        IDC_SETUP_FILE = 1189,
        IDC_FAST_EDIT = 1188,
        IDC_BASE = 1192,
        IDC_MISC = 1191,
        IDC_SIZE_POSITION = 1193,
        IDC_FLAT_BARS = 1203,
        IDC_BUTTON_PALETTE = 1202,
        IDC_LARGE_BAR = 1204,
        IDC_LARGE_DIALOG = 1205,
        IDC_ANNOUNCE = 1194,
        // The radios of the announce choices 0..6, numbered in a row.
        IDC_DEFAULT = 1195,
        IDC_RAISED = 1196,
        IDC_SUNKEN = 1197,
        IDC_DARK = 1198,
        IDC_DESIGN = 1199,
        IDC_DESK_TOP = 1200,
        IDC_THIS = 1201,
        IDC_REGISTER = 1,
        IDC_UNREGISTER = 1187,
        IDC_CANCEL = 2,
    };

    // `preview` is called with each newly chosen announce choice.
    COptionsDlg(QWidget* parent, const OptionsSetup& setup, std::function<void(int32_t)> preview);

    const OptionsState& State() const { return state_; }

private:
    void Recompute();
    void ChooseAnnounce(int32_t choice);

    OptionsSetup setup_;
    OptionsState state_;
    std::function<void(int32_t)> preview_;
    std::vector<LayoutEntry> table_;
};

}  // namespace zel
