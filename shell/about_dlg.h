#pragma once
// The about box, which is also the help window: the program's icon, its version and "OK".

#include <array>
#include <vector>

#include "platform/dialog_base.h"

namespace zel {

constexpr int32_t IDD_ABOUT = 1001;
constexpr int32_t IDC_ABOUT_ICON = 1003;
constexpr int32_t IDC_ABOUT_TEXT = 1002;
constexpr int32_t IDC_ABOUT_OK = 1;

class CAboutDlg : public CDialogBase {
    Q_OBJECT
public:
    // In help mode the dialog clears GF_HELP_MODE when it is destroyed.
    CAboutDlg(QWidget* parent, bool helpMode);
    ~CAboutDlg() override;

private:
    std::vector<LayoutEntry> table_;
    bool helpMode_;
};

// "Zel version " and the program's version, built once per run.
const QString& AboutVersionLine();

}  // namespace zel
