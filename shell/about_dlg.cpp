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
    static const ControlSpec kControls[] = {
        {IDC_ABOUT_ICON, ControlKind::Icon, "", kIconProgram},
        {IDC_ABOUT_TEXT, ControlKind::CentredLabel, ""},
        {IDC_ABOUT_OK, ControlKind::DefaultButton, "OK", kBitmapOk},
    };
    CreateControls(kControls);
    SetControlText(IDC_ABOUT_TEXT, AboutVersionLine());
    ConnectResult(IDC_ABOUT_OK, QDialog::Accepted);
    setWindowIcon(ZelIcon(kIconProgram));
    table_ = {{
        {LAYOUT_WINDOW | LAYOUT_CAPTION, 0, 0, 0, 0, 0},
        {IDC_ABOUT_ICON, MakeLayoutCode(16), MakeLayoutCode(16), MakeLayoutCode(0, 32), MakeLayoutCode(0, 32), 0},
        {IDC_ABOUT_TEXT, MakeLayoutCode(16, 40), MakeLayoutCode(16), MakeLayoutCode(336), MakeLayoutCode(0, 32), 0},
        {IDC_ABOUT_OK, MakeLayoutCode(144, 20), MakeLayoutCode(16, 44), MakeLayoutCode(96), MakeLayoutCode(28), 0},
        {0},
    }};
    SetLayoutTable(table_);
}

CAboutDlg::~CAboutDlg()
{
    if (helpMode_) ClearFlags(GF_HELP_MODE);
}

}  // namespace zel
