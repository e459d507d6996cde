#include "document/document_dlg.h"

#include <algorithm>

#include <QLabel>
#include <QScreen>

#include "document/zel_doc.h"
#include "numbers/format.h"
#include "platform/resources.h"

namespace zel {

namespace {

// A position or size of n characters (lines vertically) and some sixteenths of one more.
constexpr uint32_t C(uint32_t n, uint32_t sixteenths = 0) { return MakeLayoutCode(n * 16 + sixteenths); }

}  // namespace

CDocumentDlg::CDocumentDlg(QWidget* parent, const DocumentCounts& counts, uint32_t status)
    : CDialogBase(parent)
{
    static const ControlSpec kControls[] = {
        {IDC_ICON, ControlKind::Icon, "", kIconDocuments},
        {IDC_CURRENT_LABEL, ControlKind::CentredLabel, "Current"},
        {IDC_TOTAL_LABEL, ControlKind::CentredLabel, "Total"},
        {IDC_DELETED_LABEL, ControlKind::CentredLabel, "Deleted"},
        {IDC_ERASED_LABEL, ControlKind::CentredLabel, "Erased"},
        {IDC_CURRENT, ControlKind::CentredLabel, "0"},
        {IDC_TOTAL, ControlKind::CentredLabel, "0"},
        {IDC_DELETED, ControlKind::CentredLabel, "0"},
        {IDC_ERASED, ControlKind::CentredLabel, "0"},
        {IDC_UNDELETE_GROUP, ControlKind::Group, "Undelete all"},
        {IDC_UNDELETE_FIRST, ControlKind::Button, "First to last"},
        {IDC_UNDELETE_LAST, ControlKind::Button, "Last to first"},
        {IDC_DELETE_GROUP, ControlKind::Group, "Delete all"},
        {IDC_DELETE_ALL, ControlKind::Button, "First to last"},
        {IDC_ERASE_GROUP, ControlKind::Group, "Erase / Unerase"},
        {IDC_ERASE_ALL, ControlKind::Button, "Erase all"},
        {IDC_ERASE_DELETED, ControlKind::Button, "Erase all deleted"},
        {IDC_UNERASE_LAST, ControlKind::Button, "Unerase last"},
        {IDC_EXIT, ControlKind::Button, "EX"},
    };
    CreateControls(kControls);
    SetCloseOnRightClick(true);

    // The counters sit in sunken fields under their labels.
    for (int32_t id : {IDC_CURRENT, IDC_TOTAL, IDC_DELETED, IDC_ERASED}) {
        auto* field = ControlAs<QLabel>(id);
        field->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        field->setFont(QFont(QStringLiteral("monospace"), font().pointSize()));
    }
    const int32_t values[] = {counts.current, counts.total, counts.deleted, counts.erased};
    const int32_t fields[] = {IDC_CURRENT, IDC_TOTAL, IDC_DELETED, IDC_ERASED};
    for (int k = 0; k < 4; ++k) SetControlText(fields[k], QString::fromStdString(FormatInt(values[k], 5)));

    EnableControl(IDC_DELETE_ALL, status & DOC_CAN_DELETE);
    EnableControl(IDC_ERASE_ALL, status & DOC_CAN_ERASE);
    EnableControl(IDC_UNERASE_LAST, status & DOC_HAS_ERASED);
    for (int32_t id : {IDC_UNDELETE_FIRST, IDC_UNDELETE_LAST, IDC_ERASE_DELETED})
        EnableControl(id, status & DOC_HAS_DELETED);

    ConnectResult(IDC_UNDELETE_FIRST, DOCDLG_UNDELETE_FIRST);
    ConnectResult(IDC_UNDELETE_LAST, DOCDLG_UNDELETE_LAST);
    ConnectResult(IDC_ERASE_DELETED, DOCDLG_ERASE_DELETED);
    ConnectResult(IDC_DELETE_ALL, DOCDLG_DELETE_ALL);
    ConnectResult(IDC_UNERASE_LAST, DOCDLG_UNERASE_LAST);
    ConnectResult(IDC_ERASE_ALL, DOCDLG_ERASE_ALL);
    ConnectResult(IDC_EXIT, DOCDLG_NONE);

    table_ = {{
        {LAYOUT_WINDOW, 0, 0, 0, 0, 0},
        {IDC_ICON, C(0, 8), C(0, 8), MakeLayoutCode(0, 32), MakeLayoutCode(0, 32), 0},
        {IDC_CURRENT_LABEL, C(8), C(0, 4), C(10), C(1), 0},
        {IDC_TOTAL_LABEL, C(20), C(0, 4), C(10), C(1), 0},
        {IDC_DELETED_LABEL, C(32), C(0, 4), C(10), C(1), 0},
        {IDC_ERASED_LABEL, C(44), C(0, 4), C(10), C(1), 0},
        {IDC_CURRENT, C(8), C(1, 6), C(10), C(1, 4), 0},
        {IDC_TOTAL, C(20), C(1, 6), C(10), C(1, 4), 0},
        {IDC_DELETED, C(32), C(1, 6), C(10), C(1, 4), 0},
        {IDC_ERASED, C(44), C(1, 6), C(10), C(1, 4), 0},
        {IDC_UNDELETE_GROUP, C(0, 8), C(3), C(18), C(6), 0},
        {IDC_UNDELETE_FIRST, C(1, 8), C(4, 8), C(16), C(1, 12), 82},
        {IDC_UNDELETE_LAST, C(1, 8), C(6, 8), C(16), C(1, 12), 83},
        {IDC_DELETE_GROUP, C(19), C(3), C(18), C(4), 0},
        {IDC_DELETE_ALL, C(20), C(4, 8), C(16), C(1, 12), 84},
        {IDC_ERASE_GROUP, C(37, 8), C(3), C(18), C(8), 0},
        {IDC_ERASE_ALL, C(38, 8), C(4, 8), C(16), C(1, 12), 85},
        {IDC_ERASE_DELETED, C(38, 8), C(6, 8), C(16), C(1, 12), 86},
        {IDC_UNERASE_LAST, C(38, 8), C(8, 8), C(16), C(1, 12), 87},
        {IDC_EXIT, C(24), C(8, 8), C(8), C(1, 12), 88},
        {0},
    }};
    SetLayoutTable(table_);
}

CEraseDlg::CEraseDlg(QWidget* parent, QPoint mouse) : CDialogBase(parent), mouse_(mouse)
{
    static const ControlSpec kControls[] = {
        {IDC_DELETE, ControlKind::ClickText, "Delete"},
        {IDC_SEPARATOR, ControlKind::CentredLabel, "------------"},
        {IDC_ERASE, ControlKind::ClickText, "Erase"},
        {IDC_CANCEL, ControlKind::Button, "Cancel", kBitmapCross},
    };
    CreateControls(kControls);
    EnableControl(IDC_SEPARATOR, false);
    SetCloseOnRightClick(true);
    ConnectResult(IDC_DELETE, ERASEDLG_DELETE);
    ConnectResult(IDC_ERASE, ERASEDLG_ERASE);
    ConnectResult(IDC_CANCEL, ERASEDLG_NONE);
    table_ = {{
        {LAYOUT_WINDOW, 0, 0, 0, 0, 0},
        {IDC_DELETE, C(0, 8), C(0, 4), C(9), C(1, 4), 89},
        {IDC_SEPARATOR, C(0, 8), C(1, 8), C(9), C(0, 12), 0},
        {IDC_ERASE, C(0, 8), C(2, 4), C(9), C(1, 4), 90},
        {IDC_CANCEL, C(3), C(3, 10), C(4), C(1, 8), 91},
        {0},
    }};
    SetLayoutTable(table_);
}

void CEraseDlg::showEvent(QShowEvent* event)
{
    Relayout();
    const QRect screen = this->screen() ? this->screen()->geometry() : QRect(0, 0, 800, 600);
    int x = mouse_.x() + 2 * Metrics().cw - width();
    int y = mouse_.y() - height() / 2;
    x = std::clamp(x, screen.left(), std::max(screen.left(), screen.left() + screen.width() - width()));
    y = std::clamp(y, screen.top(), std::max(screen.top(), screen.top() + screen.height() - height()));
    move(x, y);
    CDialogBase::showEvent(event);
}

}  // namespace zel
