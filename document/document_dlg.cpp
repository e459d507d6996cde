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
    using K = ControlKind;
    static const DialogRow kRows[] = {
        {IDC_ICON, K::Icon, "", C(0, 8), C(0, 8), MakeLayoutCode(0, 32), MakeLayoutCode(0, 32), 0, kIconDocuments},
        {IDC_CURRENT_LABEL, K::CentredLabel, "Current", C(8), C(0, 4), C(10), C(1)},
        {IDC_TOTAL_LABEL, K::CentredLabel, "Total", C(20), C(0, 4), C(10), C(1)},
        {IDC_DELETED_LABEL, K::CentredLabel, "Deleted", C(32), C(0, 4), C(10), C(1)},
        {IDC_ERASED_LABEL, K::CentredLabel, "Erased", C(44), C(0, 4), C(10), C(1)},
        {IDC_CURRENT, K::CentredLabel, "0", C(8), C(1, 6), C(10), C(1, 4)},
        {IDC_TOTAL, K::CentredLabel, "0", C(20), C(1, 6), C(10), C(1, 4)},
        {IDC_DELETED, K::CentredLabel, "0", C(32), C(1, 6), C(10), C(1, 4)},
        {IDC_ERASED, K::CentredLabel, "0", C(44), C(1, 6), C(10), C(1, 4)},
        {IDC_UNDELETE_GROUP, K::Group, "Undelete all", C(0, 8), C(3), C(18), C(6)},
        {IDC_UNDELETE_FIRST, K::Button, "First to last", C(1, 8), C(4, 8), C(16), C(1, 12), 82},
        {IDC_UNDELETE_LAST, K::Button, "Last to first", C(1, 8), C(6, 8), C(16), C(1, 12), 83},
        {IDC_DELETE_GROUP, K::Group, "Delete all", C(19), C(3), C(18), C(4)},
        {IDC_DELETE_ALL, K::Button, "First to last", C(20), C(4, 8), C(16), C(1, 12), 84},
        {IDC_ERASE_GROUP, K::Group, "Erase / Unerase", C(37, 8), C(3), C(18), C(8)},
        {IDC_ERASE_ALL, K::Button, "Erase all", C(38, 8), C(4, 8), C(16), C(1, 12), 85},
        {IDC_ERASE_DELETED, K::Button, "Erase all deleted", C(38, 8), C(6, 8), C(16), C(1, 12), 86},
        {IDC_UNERASE_LAST, K::Button, "Unerase last", C(38, 8), C(8, 8), C(16), C(1, 12), 87},
        {IDC_EXIT, K::Button, "EX", C(24), C(8, 8), C(8), C(1, 12), 88},
    };
    CreateControls(kRows);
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

    table_ = LayoutOf({LAYOUT_WINDOW, 0, 0, 0, 0, 0}, kRows);
    SetLayoutTable(table_);
}

CEraseDlg::CEraseDlg(QWidget* parent, QPoint mouse) : CDialogBase(parent), mouse_(mouse)
{
    using K = ControlKind;
    static const DialogRow kRows[] = {
        {IDC_DELETE, K::ClickText, "Delete", C(0, 8), C(0, 4), C(9), C(1, 4), 89},
        {IDC_SEPARATOR, K::CentredLabel, "------------", C(0, 8), C(1, 8), C(9), C(0, 12)},
        {IDC_ERASE, K::ClickText, "Erase", C(0, 8), C(2, 4), C(9), C(1, 4), 90},
        {IDC_CANCEL, K::Button, "Cancel", C(3), C(3, 10), C(4), C(1, 8), 91, kBitmapCross},
    };
    CreateControls(kRows);
    EnableControl(IDC_SEPARATOR, false);
    SetCloseOnRightClick(true);
    ConnectResult(IDC_DELETE, ERASEDLG_DELETE);
    ConnectResult(IDC_ERASE, ERASEDLG_ERASE);
    ConnectResult(IDC_CANCEL, ERASEDLG_NONE);
    table_ = LayoutOf({LAYOUT_WINDOW, 0, 0, 0, 0, 0}, kRows);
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
