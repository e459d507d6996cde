#pragma once
// The two small dialogs of the collection: the document dialog with the counters and the bulk
// operations, and the pop-up that deletes or erases one picture of the gallery. Both only
// report the user's choice; the caller carries it out.

#include <array>
#include <cstdint>
#include <vector>

#include <QPoint>

#include "platform/dialog_base.h"

namespace zel {

// Results of the document dialog.
enum DocumentDlgResult : int {
    DOCDLG_NONE = 0,
    DOCDLG_UNDELETE_FIRST = 1, // undelete all, first to last
    DOCDLG_UNDELETE_LAST = 2,  // undelete all, last to first
    DOCDLG_ERASE_DELETED = 3,
    DOCDLG_DELETE_ALL = 4,
    DOCDLG_UNERASE_LAST = 5,
    DOCDLG_ERASE_ALL = 6,
};

// Results of the pop-up.
enum EraseDlgResult : int {
    ERASEDLG_ERASE = -1,
    ERASEDLG_NONE = 0,
    ERASEDLG_DELETE = 1,
};

// The document status bits the dialog looks at.
constexpr uint32_t kDocumentDlgStatusMask = 0x40F00000;

// The four counters: the current picture's number (index + 1), pictures, deleted, erased.
struct DocumentCounts {
    int32_t current = 0;
    int32_t total = 0;
    int32_t deleted = 0;
    int32_t erased = 0;
};

class CDocumentDlg : public CDialogBase {
    Q_OBJECT
public:
    static constexpr int32_t IDD = 139;
    enum ControlId : int32_t {
        IDC_ICON = 1165,
        IDC_CURRENT = 1052,
        IDC_TOTAL = 1054,
        IDC_DELETED = 1056,
        IDC_ERASED = 1058,
        IDC_CURRENT_LABEL = 1166,
        IDC_TOTAL_LABEL = 1167,
        IDC_DELETED_LABEL = 1168,
        IDC_ERASED_LABEL = 1169,
        IDC_UNDELETE_GROUP = 1162,
        IDC_UNDELETE_FIRST = 1060,
        IDC_UNDELETE_LAST = 1062,
        IDC_DELETE_GROUP = 1163,
        IDC_DELETE_ALL = 1064,
        IDC_ERASE_GROUP = 1164,
        IDC_ERASE_ALL = 1073,
        IDC_ERASE_DELETED = 1067,
        IDC_UNERASE_LAST = 1070,
        IDC_EXIT = 2,
    };

    // `status` is the document's Status(0) masked with kDocumentDlgStatusMask.
    CDocumentDlg(QWidget* parent, const DocumentCounts& counts, uint32_t status);

private:
    std::vector<LayoutEntry> table_;
};

class CEraseDlg : public CDialogBase {
    Q_OBJECT
public:
    static constexpr int32_t IDD = 138;
    enum ControlId : int32_t {
        IDC_DELETE = 32783,
        IDC_SEPARATOR = 1117,
        IDC_ERASE = 32785,
        IDC_CANCEL = 2,
    };

    // `mouse` is the mouse position on the screen: the pop-up's right edge goes two character
    // widths right of it and its middle on it, kept inside the screen.
    CEraseDlg(QWidget* parent, QPoint mouse);

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::vector<LayoutEntry> table_;
    QPoint mouse_;
};

}  // namespace zel
