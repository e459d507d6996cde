#include "platform/dialog_base.h"

#include <algorithm>

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>

#include "platform/resources.h"

namespace zel {

namespace {

HelpSink& Sink()
{
    static HelpSink sink;
    return sink;
}

// A push button that shows a bitmap resource in place of its text keeps the text as its name.
QPushButton* MakeButton(const ControlSpec& entry, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    if (entry.bitmap != 0) {
        const QPixmap picture = ZelBitmap(entry.bitmap);
        button->setIcon(QIcon(picture));
        button->setIconSize(picture.size());
        button->setAccessibleName(QString::fromLatin1(entry.text));
    } else {
        button->setText(QString::fromLatin1(entry.text));
    }
    button->setAutoDefault(false);
    button->setDefault(entry.kind == ControlKind::DefaultButton);
    return button;
}

}  // namespace

void SetHelpSink(HelpSink sink)
{
    Sink() = std::move(sink);
}

void SendHelp(int32_t index)
{
    if (Sink()) Sink()(index);
}

CharMetrics MeasureFont(const QWidget& widget)
{
    const QFontMetrics metrics = widget.fontMetrics();
    CharMetrics m;
    m.cw = metrics.horizontalAdvance(QStringLiteral("0000000000000000")) / 16;
    m.ch = metrics.height();
    m.space = metrics.horizontalAdvance(QString(16, QLatin1Char(' '))) / 16;
    return m;
}

QWidget* ControlSet::Add(int32_t id, QWidget* widget)
{
    controls_[id] = widget;
    widget->setProperty("controlId", id);
    return widget;
}

QWidget* ControlSet::Get(int32_t id) const
{
    const auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

QWidget* MakeControl(const ControlSpec& entry, QWidget* parent)
{
    const QString text = QString::fromLatin1(entry.text ? entry.text : "");
    switch (entry.kind) {
    case ControlKind::Label:
    case ControlKind::CentredLabel: {
        auto* label = new QLabel(text, parent);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(entry.kind == ControlKind::CentredLabel ? Qt::AlignCenter
                                                                   : Qt::AlignLeft | Qt::AlignVCenter);
        return label;
    }
    case ControlKind::Group: {
        auto* group = new QGroupBox(text, parent);
        return group;
    }
    case ControlKind::Button:
    case ControlKind::DefaultButton:
        return MakeButton(entry, parent);
    case ControlKind::Check:
        return new QCheckBox(text, parent);
    case ControlKind::Radio: {
        auto* radio = new QRadioButton(text, parent);
        radio->setAutoExclusive(true);
        return radio;
    }
    case ControlKind::Icon: {
        auto* label = new QLabel(parent);
        label->setPixmap(ZelIcon(entry.bitmap).pixmap(32, 32));
        label->setAlignment(Qt::AlignCenter);
        return label;
    }
    case ControlKind::Edit:
        return new QLineEdit(text, parent);
    case ControlKind::ClickText: {
        auto* button = new QPushButton(text, parent);
        button->setFlat(true);
        button->setAutoDefault(false);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0 4px; border: none; }"
                                             "QPushButton:hover { text-decoration: underline; }"));
        return button;
    }
    case ControlKind::Custom:
        break;
    }
    return nullptr;
}

void LayoutDialog(QWidget& window, const ControlSet& controls, const CharMetrics& metrics,
                  std::span<LayoutEntry> table, const QRect* owner)
{
    const QScreen* screen = window.screen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 800, 600);
    const LayoutArea screenArea{area.left(), area.top(), area.left() + area.width(),
                                area.top() + area.height()};
    LayoutArea ownerArea;
    if (owner) ownerArea = {owner->left(), owner->top(), owner->left() + owner->width(),
                            owner->top() + owner->height()};
    // Qt sizes a window's client area, and the window's frame adds any caption itself.
    const DialogPlacement placement = PlanDialogLayout(
        table, metrics, owner ? &ownerArea : nullptr, screenArea, 0,
        [&](int32_t id, int32_t left, int32_t top, int32_t right, int32_t bottom) {
            if (QWidget* control = controls.Get(id))
                control->setGeometry(left, top, std::max(0, right - left), std::max(0, bottom - top));
        });
    if (!placement.moves) return;
    window.setFixedSize(std::max(1, placement.width), std::max(1, placement.height));
    window.move(placement.x, placement.y);
}

HelpWatcher::HelpWatcher(QWidget& window, std::span<const LayoutEntry> table, const int32_t* excluded)
    : QObject(&window), window_(window), table_(table), excluded_(excluded)
{
    Watch(&window);
}

void HelpWatcher::SetTable(std::span<const LayoutEntry> table, const int32_t* excluded)
{
    table_ = table;
    excluded_ = excluded;
}

void HelpWatcher::Watch(QWidget* widget)
{
    widget->setMouseTracking(true);
    widget->installEventFilter(this);
}

int32_t HelpWatcher::HelpAt(QPoint client) const
{
    return HitTestHelp(client.x(), client.y(), table_, excluded_);
}

bool HelpWatcher::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::HoverMove:
    case QEvent::Enter: {
        const auto* pointer = static_cast<QSinglePointEvent*>(event);
        const QPoint client = window_.mapFromGlobal(pointer->globalPosition().toPoint());
        SendHelp(HelpAt(client));
        sent_ = true;
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

CDialogBase::CDialogBase(QWidget* parent, const QString& caption)
    : QDialog(parent), help_(new HelpWatcher(*this, {}))
{
    framed_ = caption.isEmpty();
    if (framed_) {
        setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    } else {
        setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        setWindowTitle(caption);
    }
    installEventFilter(this);
}

std::vector<LayoutEntry> LayoutOf(const LayoutEntry& window, std::span<const DialogRow> rows)
{
    std::vector<LayoutEntry> table;
    table.reserve(rows.size() + 2);
    table.push_back(window);
    for (const DialogRow& row : rows)
        table.push_back({row.id, row.x, row.y, row.width, row.height, row.help});
    table.push_back({0});
    return table;
}

void CDialogBase::CreateControls(std::span<const DialogRow> rows)
{
    for (const DialogRow& row : rows) {
        if (row.kind == ControlKind::Custom)
            continue;
        const ControlSpec control{row.id, row.kind, row.text, row.bitmap};
        CreateControls(std::span<const ControlSpec>(&control, 1));
    }
}

void CDialogBase::CreateControls(std::span<const ControlSpec> specs)
{
    for (const ControlSpec& entry : specs) {
        QWidget* control = AddControl(entry.id, MakeControl(entry, this));
        // Frames stay behind the controls they surround.
        if (entry.kind == ControlKind::Group) control->lower();
    }
}

QWidget* CDialogBase::AddControl(int32_t id, QWidget* widget)
{
    if (widget->parentWidget() != this) widget->setParent(this);
    controls_.Add(id, widget);
    help_->Watch(widget);
    widget->installEventFilter(this);
    // A text box gets its mouse through its viewport.
    if (auto* scroll = qobject_cast<QAbstractScrollArea*>(widget))
        scroll->viewport()->installEventFilter(this);
    return widget;
}

void CDialogBase::SetControlText(int32_t id, const QString& text)
{
    QWidget* control = Control(id);
    if (auto* label = qobject_cast<QLabel*>(control)) label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(control)) button->setText(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(control)) group->setTitle(text);
}

QString CDialogBase::ControlText(int32_t id) const
{
    QWidget* control = Control(id);
    if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text();
    if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit->text();
    if (auto* group = qobject_cast<QGroupBox*>(control)) return group->title();
    return {};
}

void CDialogBase::EnableControl(int32_t id, bool enabled)
{
    if (QWidget* control = Control(id)) control->setEnabled(enabled);
}

bool CDialogBase::IsControlEnabled(int32_t id) const
{
    const QWidget* control = Control(id);
    return control && control->isEnabled();
}

bool CDialogBase::IsChecked(int32_t id) const
{
    const auto* button = ControlAs<QAbstractButton>(id);
    return button && button->isChecked();
}

void CDialogBase::SetChecked(int32_t id, bool checked)
{
    if (auto* button = ControlAs<QAbstractButton>(id)) button->setChecked(checked);
}

void CDialogBase::ConnectResult(int32_t id, int result)
{
    if (auto* button = ControlAs<QAbstractButton>(id))
        connect(button, &QAbstractButton::clicked, this, [this, result] { done(result); });
}

void CDialogBase::SetLayoutTable(std::span<LayoutEntry> table, const int32_t* excluded)
{
    table_ = table;
    help_->SetTable(table, excluded);
}

void CDialogBase::Relayout()
{
    metrics_ = MeasureFont(*this);
    LayoutDialog(*this, controls_, metrics_, table_, owner_ ? &*owner_ : nullptr);
    laidOut_ = true;
}

void CDialogBase::showEvent(QShowEvent* event)
{
    if (!laidOut_) Relayout();
    QDialog::showEvent(event);
}

void CDialogBase::hideEvent(QHideEvent* event)
{
    // The help of a control is about this window: it goes with it, and "Ready" comes back.
    constexpr int32_t kReadyHelp = 1;
    if (help_->TakeSent()) SendHelp(kReadyHelp);
    QDialog::hideEvent(event);
}

void CDialogBase::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    if (!framed_) return;
    // A dialog without caption draws its own raised edge.
    QPainter painter(this);
    QStyleOptionFrame option;
    option.initFrom(this);
    option.lineWidth = 1;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Raised;
    option.frameShape = QFrame::Panel;
    style()->drawPrimitive(QStyle::PE_Frame, &option, &painter, this);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

bool CDialogBase::eventFilter(QObject* watched, QEvent* event)
{
    // A right click closes the dialog: no control opens its own menu on the press.
    if (closeOnRightClick_ && event->type() == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Mouse)
        return true;
    if (closeOnRightClick_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        done(0);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace zel
