#include "shell/params_dlg.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSignalBlocker>

#include "engine/fractal_method.h"
#include "palette/colour_edit.h"
#include "palette/palette_bar.h"
#include "platform/resources.h"

namespace zel {
namespace {

// A position or size of n digit widths (text heights vertically) and some sixteenths of one more.
constexpr uint32_t C(uint32_t n, uint32_t sixteenths = 0) { return MakeLayoutCode(n * 16 + sixteenths); }

constexpr uint32_t kGood = 0xE0FFF0;   // pale green: the text is acceptable
constexpr uint32_t kBad = 0xE0F0FF;    // pale orange: it is not

QString Latin(const std::string& text) { return QString::fromLatin1(text.data(), qsizetype(text.size())); }

}  // namespace

CParamsDlg::CParamsDlg(QWidget* parent, ParamsModel& model, const MethodTable& methods)
    : CDialogBase(parent), model_(model)
{
    using K = ControlKind;
    static const DialogRow kRows[] = {
        {IDC_PARAMS_TITLE, K::CentredLabel, "", C(1), C(0, 4), C(56), C(1, 4), 93},
        // The values take 26 digit widths, so that the longest text the edit box takes (22
        // characters, of digits if need be) shows whole inside its frame.
        {IDC_PARAMS_NAME_0, K::Label, "", C(1), C(2), C(28), C(1)},
        {IDC_PARAMS_NAME_1, K::Label, "", C(1), C(3, 8), C(28), C(1)},
        {IDC_PARAMS_NAME_2, K::Label, "", C(1), C(5), C(28), C(1)},
        {IDC_PARAMS_VALUE_0, K::Label, "", C(31), C(2), C(26), C(1)},
        {IDC_PARAMS_VALUE_1, K::Label, "", C(31), C(3, 8), C(26), C(1)},
        {IDC_PARAMS_VALUE_2, K::Label, "", C(31), C(5), C(26), C(1)},
        {IDC_PARAMS_NAME, K::Label, "", C(1), C(6, 4), C(28), C(1, 8)},
        {IDC_PARAMS_EDIT, K::Custom, "", C(31), C(6, 4), C(26), C(1, 8), 94},
        {IDC_PARAMS_NAME_4, K::Label, "", C(1), C(8), C(28), C(1)},
        {IDC_PARAMS_NAME_5, K::Label, "", C(1), C(9, 8), C(28), C(1)},
        {IDC_PARAMS_NAME_6, K::Label, "", C(1), C(11), C(28), C(1)},
        {IDC_PARAMS_VALUE_4, K::Label, "", C(31), C(8), C(26), C(1)},
        {IDC_PARAMS_VALUE_5, K::Label, "", C(31), C(9, 8), C(26), C(1)},
        {IDC_PARAMS_VALUE_6, K::Label, "", C(31), C(11), C(26), C(1)},
        {IDC_PARAMS_MIN_LABEL, K::Label, "Min:", C(1), C(12, 8), C(4), C(1, 4)},
        {IDC_PARAMS_MIN, K::CentredLabel, "", C(5), C(12, 8), C(23), C(1, 4), 95},
        {IDC_PARAMS_MAX_LABEL, K::Label, "Max:", C(29), C(12, 8), C(5), C(1, 4)},
        {IDC_PARAMS_MAX, K::CentredLabel, "", C(34), C(12, 8), C(23), C(1, 4), 96},
        {IDC_PARAMS_EXIT, K::Button, "EX", C(58), C(0, 4), C(3), C(3), 97},
        {IDC_PARAMS_SPIN, K::Custom, "", C(58), C(6, 2), C(2, 4), C(1, 12), 98},
        {IDC_PARAMS_DISCARD, K::DefaultButton, "", C(58), C(12, 8), C(3), C(1, 4), 99, kBitmapCross},
    };
    CreateControls(kRows);
    for (int32_t id : kParamNameIds)
        if (auto* name = ControlAs<QLabel>(id))
            name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    edit_ = new CColourEdit(this);
    edit_->SetColours(kGood, 0, kBad);
    edit_->setMaxLength(int(kParamEditMax));
    AddControl(IDC_PARAMS_EDIT, edit_);
    connect(edit_, &QLineEdit::textChanged, this, [this](const QString& text) {
        model_.Check(text.toLatin1().toStdString());
        ShowState();
    });

    // The up-down control: its upper arrow reports a negative change, its lower a positive one.
    auto* spin = new CSpinButton(this);
    spin->onDelta = [this](int32_t delta) { Spin(delta); };
    AddControl(IDC_PARAMS_SPIN, spin);

    connect(ControlAs<QAbstractButton>(IDC_PARAMS_EXIT), &QAbstractButton::clicked, this, [this] { Exit(); });
    ConnectResult(IDC_PARAMS_DISCARD, PARAMS_DISCARD);
    SetCloseOnRightClick(true);

    table_ = LayoutOf({LAYOUT_WINDOW, 0, 0, 0, 0, 0}, kRows);
    SetLayoutTable(table_);

    SetControlText(IDC_PARAMS_TITLE, Latin(model_.Title(methods)));
    model_.Refresh();
    ShowModel();
}

void CParamsDlg::ShowModel()
{
    const std::array<ParamRow, kParamRows>& rows = model_.Rows();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        SetControlText(kParamNameIds[r], Latin(rows[r].name));
        if (kParamValueIds[r] != IDC_PARAMS_EDIT)
            SetControlText(kParamValueIds[r], Latin(rows[r].value));
    }
    edit_->setReadOnly(!model_.EditWritable());
    if (model_.EditWritable()) {
        // The model has checked this text already (and may hold a stricter state for it).
        const QSignalBlocker quiet(edit_);
        edit_->setText(Latin(model_.EditText()));
    }
    SetControlText(IDC_PARAMS_MIN, Latin(model_.MinText()));
    SetControlText(IDC_PARAMS_MAX, Latin(model_.MaxText()));
    ShowState();
}

void CParamsDlg::ShowState()
{
    edit_->SetState(model_.EditState() == PARAMS_ACCEPTABLE ? CColourEdit::Automatic : CColourEdit::Second);
    edit_->update();
}

void CParamsDlg::Spin(int32_t delta)
{
    model_.Spin(delta);
    ShowModel();
}

void CParamsDlg::Exit()
{
    model_.Check(edit_->text().toLatin1().toStdString());
    if (!model_.CheckWindow()) {
        // Nothing is stored: the slot at fault comes to the edit box in the error state.
        ShowModel();
        edit_->setFocus();
        return;
    }
    exitCode_ = PARAMS_EXIT_REDRAW;
    done(PARAMS_EXIT_REDRAW);
}

}  // namespace zel
