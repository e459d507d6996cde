#include "shell/about_dlg.h"

#include <QPushButton>

#include "model/global_flags.h"
#include "model/zel_version.h"
#include "platform/resources.h"
#include "shell/app_state.h"
#include "shell/version_text.h"

namespace zel {

const QString& AboutVersionLine()
{
    static const QString line =
        QStringLiteral("Zel version ") + QString::fromStdString(VersionText(kFileVersion, kPreRelease));
    return line;
}

CAboutDlg::CAboutDlg(QWidget* parent, bool helpMode)
    : CDialogBase(parent, QStringLiteral("About Zel")), helpMode_(helpMode)
{
    using K = ControlKind;
    constexpr auto L = [](uint32_t units, uint32_t pixels = 0) { return MakeLayoutCode(units, pixels); };
    static const DialogRow kRows[] = {
        {IDC_ABOUT_ICON, K::Icon, "", L(16), L(16), L(0, 32), L(0, 32), 0, kIconProgram},
        {IDC_ABOUT_TEXT, K::CentredLabel, "", L(16, 40), L(16), L(336), L(0, 32)},
        {IDC_ABOUT_OK, K::DefaultButton, "OK", L(144, 20), L(16, 44), L(96), L(28), 0, kBitmapOk},
    };
    CreateControls(kRows);
    SetControlText(IDC_ABOUT_TEXT, AboutVersionLine());
    ConnectResult(IDC_ABOUT_OK, QDialog::Accepted);
    setWindowIcon(ZelIcon(kIconProgram));
    table_ = LayoutOf({LAYOUT_WINDOW | LAYOUT_CAPTION, 0, 0, 0, 0, 0}, kRows);
    SetLayoutTable(table_);
}

CAboutDlg::~CAboutDlg()
{
    if (helpMode_) ClearFlags(GF_HELP_MODE);
}

}  // namespace zel
