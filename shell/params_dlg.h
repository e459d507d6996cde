#pragma once
// The parameter dialog (153): the numeric parameters of the current picture's method in a
// seven-row list around the one being edited, its value checked as it is typed, the up-down
// control to commit it and move on, "EX" to leave and redraw, anything else to discard.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/dialog_base.h"
#include "shell/params_model.h"

namespace zel {

class CColourEdit;
class MethodTable;

// Control ids of the dialog.
enum : int32_t {
    IDC_PARAMS_TITLE = 1098,
    // The name and value of each parameter row, top to bottom; the middle row's value is the
    // edit box.
    IDC_PARAMS_NAME_0 = 1110,
    IDC_PARAMS_NAME_1 = 1109,
    IDC_PARAMS_NAME_2 = 1108,
    IDC_PARAMS_NAME = 1104,
    IDC_PARAMS_NAME_4 = 1106,
    IDC_PARAMS_NAME_5 = 1107,
    IDC_PARAMS_NAME_6 = 1111,
    IDC_PARAMS_VALUE_0 = 1101,
    IDC_PARAMS_VALUE_1 = 1100,
    IDC_PARAMS_VALUE_2 = 1099,
    IDC_PARAMS_EDIT = 1114,
    IDC_PARAMS_VALUE_4 = 1102,
    IDC_PARAMS_VALUE_5 = 1103,
    IDC_PARAMS_VALUE_6 = 1105,
    IDC_PARAMS_MIN_LABEL = 1118,
    IDC_PARAMS_MIN = 1094,
    IDC_PARAMS_MAX_LABEL = 1119,
    IDC_PARAMS_MAX = 1095,
    IDC_PARAMS_SPIN = 1112,
    IDC_PARAMS_EXIT = 1,
    IDC_PARAMS_DISCARD = 2,
};

// The name and value controls of the seven rows, top to bottom.
constexpr std::array<int32_t, kParamRows> kParamNameIds = {IDC_PARAMS_NAME_0, IDC_PARAMS_NAME_1, IDC_PARAMS_NAME_2,
                                                           IDC_PARAMS_NAME,   IDC_PARAMS_NAME_4, IDC_PARAMS_NAME_5,
                                                           IDC_PARAMS_NAME_6};
constexpr std::array<int32_t, kParamRows> kParamValueIds = {IDC_PARAMS_VALUE_0, IDC_PARAMS_VALUE_1, IDC_PARAMS_VALUE_2,
                                                            IDC_PARAMS_EDIT,    IDC_PARAMS_VALUE_4, IDC_PARAMS_VALUE_5,
                                                            IDC_PARAMS_VALUE_6};

class CParamsDlg : public CDialogBase {
    Q_OBJECT
public:
    // The model holds the parameters (ParamsFromPicture, InitParams, BuildTexts done).
    CParamsDlg(QWidget* parent, ParamsModel& model, const MethodTable& methods);

    // PARAMS_EXIT_REDRAW after "EX", else PARAMS_DISCARD.
    int32_t ExitCode() const { return exitCode_; }
    CColourEdit* Edit() const { return edit_; }
    // The up-down control's change: 0 or less brings the next parameter, more the previous.
    void Spin(int32_t delta);
    void Exit();

private:
    // Shows what the model holds: the rows, the edit text, the bounds and the state.
    void ShowModel();
    void ShowState();

    ParamsModel& model_;
    CColourEdit* edit_ = nullptr;
    int32_t exitCode_ = PARAMS_DISCARD;
    std::vector<LayoutEntry> table_;
};

}  // namespace zel
