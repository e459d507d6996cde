#include "palette/calc_panel.h"

#include <algorithm>

#include <QFont>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>

#include "palette/colour_edit.h"
#include "platform/paint_surface.h"

namespace zel {
namespace {

enum Slot { kInput = 0, kAccept = 1, kResult = 2 };

}  // namespace

CCalcPanel::CCalcPanel(QObject* parent) : QObject(parent) {}

CCalcPanel::~CCalcPanel() = default;

void CCalcPanel::Create(QWidget* host, QWidget* area, const QFont& font, int32_t baseId,
                        std::string& inputText, std::span<CalcLabel> labels, CalcNotify notify)
{
    host_ = host;
    area_ = area;
    baseId_ = baseId;
    notify_ = std::move(notify);
    model_ = std::make_unique<CalcPanelModel>(inputText, labels, [this](uint32_t code, uint32_t argument) {
        if (notify_)
            notify_(host_, code, argument);
    });

    const QFontMetrics metrics(font);
    digitWidth_ = metrics.horizontalAdvance(QStringLiteral("00000000")) / 8;
    textHeight_ = metrics.height();

    input_ = new QPlainTextEdit(host);
    input_->setFont(font);
    input_->setTabChangesFocus(true);
    input_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    QPalette inputColours = input_->palette();
    inputColours.setColor(QPalette::Base, ColourOf(kGood));
    inputColours.setColor(QPalette::Text, Qt::black);
    input_->setPalette(inputColours);
    input_->setPlainText(QString::fromUtf8(inputText));
    input_->moveCursor(QTextCursor::End);
    connect(input_, &QPlainTextEdit::textChanged, this, [this] { OnCommand(baseId_, CalcNotice::Changed); });

    accept_ = new QPushButton(QStringLiteral("Accept"), host);
    accept_->setFont(font);
    accept_->setAutoDefault(false);
    accept_->setEnabled(false);
    connect(accept_, &QPushButton::clicked, this, [this] { OnCommand(baseId_ + 1, CalcNotice::Clicked); });

    result_ = new CColourEdit(host);
    result_->setFont(font);
    result_->setReadOnly(true);
    result_->SetColours(kGood, 0, kBad);

    Layout();
    // The first evaluation happens once the host is shown.
    QMetaObject::invokeMethod(this, [this] { OnCommand(baseId_, CalcNotice::Changed); }, Qt::QueuedConnection);
}

void CCalcPanel::Layout()
{
    if (!host_ || !area_)
        return;
    const int32_t w = digitWidth_, h = textHeight_;
    const QRect area = QRect(area_->mapTo(host_, QPoint(0, 0)), area_->size()).adjusted(4, 4, -4, -4);
    const int32_t boxHeight = h + h / 2;

    const int32_t acceptWidth = std::min(area.width(), 10 * w);
    accept_->setGeometry(area.right() + 1 - acceptWidth, area.bottom() + 1 - boxHeight, acceptWidth, boxHeight);
    const int32_t resultHeight = std::min(area.height() / 2, boxHeight);
    result_->setGeometry(area.left(), area.top(), area.width(), resultHeight);
    const int32_t inputTop = area.top() + resultHeight + h / 4;
    const int32_t inputBottom = area.bottom() + 1 - boxHeight - h / 4;
    input_->setGeometry(area.left(), inputTop, area.width(), std::max(inputBottom - inputTop, 0));

    const bool wide = area.width() >= 4 * w;
    fits_[kAccept] = wide && area.height() > boxHeight;
    fits_[kResult] = wide && area.height() > 3 * h;
    fits_[kInput] = wide && inputBottom - inputTop > boxHeight;
    UpdateVisibility();
}

void CCalcPanel::UpdateVisibility()
{
    input_->setVisible(visible_ && fits_[kInput]);
    accept_->setVisible(visible_ && fits_[kAccept]);
    result_->setVisible(visible_ && fits_[kResult]);
}

void CCalcPanel::Show(bool visible)
{
    visible_ = visible;
    if (model_)
        model_->SetHidden(!visible);
    if (input_)
        UpdateVisibility();
}

bool CCalcPanel::OnCommand(int32_t id, CalcNotice notice)
{
    if (id < baseId_ || id > baseId_ + 2 || !model_)
        return false;
    if (id == baseId_ && notice == CalcNotice::Changed)
        Apply(model_->InputChanged(input_->toPlainText().toStdString()));
    else if (id == baseId_ + 1 && notice == CalcNotice::Clicked)
        Accept();
    return true;
}

void CCalcPanel::Reload()
{
    if (model_)
        Apply(model_->Reload());
}

void CCalcPanel::Evaluate()
{
    if (model_)
        Apply(model_->Evaluate());
}

void CCalcPanel::Accept()
{
    if (model_)
        Apply(model_->Accept());
}

uint32_t CCalcPanel::Mode() const
{
    return model_ ? model_->Mode() : CALC_MODE_START;
}

QWidget* CCalcPanel::Control(int32_t id) const
{
    if (id == baseId_)
        return input_;
    if (id == baseId_ + 1)
        return accept_;
    if (id == baseId_ + 2)
        return result_;
    return nullptr;
}

void CCalcPanel::Apply(const CalcPanelModel::Effects& effects)
{
    if (effects.setInputBox) {
        const std::string& text = model_->InputText();
        const QSignalBlocker quiet(input_);
        input_->setPlainText(QString::fromUtf8(text));
        QTextCursor caret = input_->textCursor();
        caret.setPosition(int(QString::fromUtf8(text.data(), qsizetype(std::min(effects.caret, text.size()))).size()));
        input_->setTextCursor(caret);
    }
    const QString shown = QString::fromLatin1(model_->ResultText());
    const bool changed = shown != result_->text();
    result_->setText(shown);
    result_->setCursorPosition(0);
    // A text wider than the box (the help above all) can be read whole, wrapped, in its tip;
    // when it first appears the tip opens by itself under the box.
    constexpr int kEditMargins = 8;   // frame and text margins of an edit box
    const bool fits = result_->fontMetrics().horizontalAdvance(shown) + kEditMargins <= result_->width();
    result_->setToolTip(fits ? QString() : Qt::convertFromPlainText(shown, Qt::WhiteSpaceNormal));
    if (!fits && changed && result_->isVisible())
        QToolTip::showText(result_->mapToGlobal(QPoint(0, result_->height())), result_->toolTip(), result_);
    result_->SetState(model_->ResultState() == 1 ? CColourEdit::First : CColourEdit::Automatic);
    accept_->setEnabled(model_->AcceptEnabled());
    if (effects.postAccept)
        QMetaObject::invokeMethod(this, [this] { OnCommand(baseId_ + 1, CalcNotice::Clicked); }, Qt::QueuedConnection);
}

}  // namespace zel
