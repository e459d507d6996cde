#include "palette/palette_bar.h"

#include <algorithm>

#include <QAction>
#include <QDateTime>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>

#include "model/global_flags.h"
#include "numbers/format.h"
#include "palette/palette_strip.h"
#include "platform/paint_surface.h"
#include "platform/resources.h"

namespace zel {

namespace {

// Counters are written at width 6.
constexpr uint32_t kCounterFormat = 6;
// A spin held this long starts delivering larger deltas.
constexpr int64_t kSpinAccelerateMs = 2000;
constexpr int32_t kSpinFastDelta = 5;

QString Latin(const std::string& text)
{
    return QString::fromLatin1(text.c_str());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Spin button

CSpinButton::CSpinButton(QWidget* parent, bool horizontal)
    : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this)), horizontal_(horizontal)
{
    up_->setArrowType(horizontal ? Qt::RightArrow : Qt::UpArrow);
    down_->setArrowType(horizontal ? Qt::LeftArrow : Qt::DownArrow);
    for (QToolButton* button : {up_, down_}) {
        button->setAutoRepeat(true);
        button->setAutoRepeatDelay(400);
        button->setAutoRepeatInterval(60);
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::pressed, this,
                [this] { heldSince_ = QDateTime::currentMSecsSinceEpoch(); });
        connect(button, &QToolButton::clicked, this, [this, button] {
            Deliver(button == up_, QDateTime::currentMSecsSinceEpoch() - heldSince_);
        });
    }
}

void CSpinButton::Deliver(bool up, int64_t heldMs)
{
    const int32_t size = heldMs >= kSpinAccelerateMs ? kSpinFastDelta : 1;
    if (onDelta)
        onDelta(up ? -size : size);
}

void CSpinButton::resizeEvent(QResizeEvent*)
{
    if (horizontal_) {
        const int half = width() / 2;
        down_->setGeometry(0, 0, half, height());
        up_->setGeometry(half, 0, width() - half, height());
        return;
    }
    const int half = height() / 2;
    up_->setGeometry(0, 0, width(), half);
    down_->setGeometry(0, half, width(), height() - half);
}

// ---------------------------------------------------------------------------------------------
// Bar

CPaletteBar::CPaletteBar(Picture& activePalette, AppTick* tick, QWidget* parent)
    : QWidget(parent), palette_(activePalette), editor_(activePalette), tick_(tick)
{
    setObjectName("paletteBarControls");
    // A right click opens the palette dialog; no context menu besides.
    setContextMenuPolicy(Qt::PreventContextMenu);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    flat_ = GlobalFlags.load() & GF_FLAT_BARS;
    toolsShown_ = !flat_;
    const bool buttonStyle = GlobalFlags.load() & GF_BUTTON_PALETTE;
    channels_ = ChannelColours(buttonStyle);
    rows_ = PaletteStripRows(buttonStyle);
    entryRefs_[BAR_CHANNELS] = {channels_, nullptr};
    entryRefs_[BAR_RESET] = {std::span(&resetButton_, 1), nullptr};
    BuildControls();

    editor_.SetNotifications({
        [this](int32_t) { ShowCounters(); },
        [this] { SelectLevel(0); },
        [this] { ShowExtraRow(); },
    });
    strip_->Create(kStripBackground, rows_, [this](const StripNotice& n) { OnNotice(n); });
    strip_->changed = [this] { Edited(); };
    strip_->left = [this] { info_->clear(); };
    strip_->BindRow(channels_, STRIP_ROW_CHANNELS, 8);
    strip_->BindRow(std::span(&resetButton_, 1), STRIP_ROW_RESET, 1);
    LayoutControls();
}

CPaletteBar::~CPaletteBar() = default;

void CPaletteBar::BuildControls()
{
    const QFontMetrics metrics(font());
    digitWidth_ = MeasureFont(*this).cw;
    barHeight_ = BarHeight(metrics.height(), GlobalFlags.load() & GF_LARGE_BAR);

    try_ = new QPushButton(QStringLiteral("Try"), this);
    try_->setFocusPolicy(Qt::NoFocus);
    connect(try_, &QPushButton::clicked, this, [this] {
        if (onTry)
            onTry();
    });
    strip_ = new CPaletteStrip(tick_, this);
    auto label = [this](const char* text) {
        auto* l = new QLabel(QString::fromLatin1(text), this);
        l->setAlignment(Qt::AlignCenter);
        return l;
    };
    value_ = label("");
    valueLabel_ = label("colors");
    level_ = label("");
    levelLabel_ = label("iterat");
    info_ = label("");
    info_->setObjectName("readOut");
    info_->setFrameShape(QFrame::StyledPanel);
    valueSpin_ = new CSpinButton(this);
    levelSpin_ = new CSpinButton(this);
    valueSpin_->onDelta = [this](int32_t delta) { StepCounter(true, delta); };
    levelSpin_->onDelta = [this](int32_t delta) { StepCounter(false, delta); };
    levelButton_ = new QToolButton(this);
    levelButton_->setFocusPolicy(Qt::NoFocus);
    connect(levelButton_, &QToolButton::clicked, this, [this] {
        NextLevelShown();
        if (onLevelButton)
            onLevelButton();
    });

    const std::array<QWidget*, kPaletteControls> places = {
        try_, strip_, value_, valueLabel_, valueSpin_, levelButton_, levelSpin_, level_, levelLabel_, info_};
    for (size_t i = 0; i < places.size(); ++i)
        controls_.Add(kPaletteGroup[i].id, places[i]);
    for (size_t i = 0; i < tools_.size(); ++i) {
        auto* tool = new QToolButton(this);
        tool->setIcon(QIcon(ToolBarImage(int(i))));
        tool->setIconSize(ToolBarImage(int(i)).size());
        tool->setToolButtonStyle(Qt::ToolButtonIconOnly);
        tool->setFocusPolicy(Qt::NoFocus);
        tool->setVisible(toolsShown_);
        tools_[i] = tool;
        controls_.Add(kToolGroup[i].id, tool);
    }

    help_ = new HelpWatcher(*this, table_);
    for (QWidget* child : findChildren<QWidget*>())
        help_->Watch(child);
}

void CPaletteBar::LayoutControls()
{
    BarLayoutRequest request;
    request.clientWidth = width();
    request.barHeight = barHeight_;
    request.digitWidth = digitWidth_;
    request.flat = flat_;
    request.largeBar = GlobalFlags.load() & GF_LARGE_BAR;
    request.toolsShown = toolsShown_;
    request.paletteShown = paletteShown_;
    layout_ = PlanBarLayout(request);
    table_ = MakeBarLayoutTable(layout_);

    for (const BarControl& control : kPaletteGroup)
        controls_.Get(control.id)->setVisible(layout_.paletteShown);
    for (QToolButton* tool : tools_)
        tool->setVisible(layout_.toolsShown);
    LayoutDialog(*this, controls_, CharMetrics{digitWidth_, barHeight_, digitWidth_}, table_, nullptr);
    setMinimumWidth(std::max(1, layout_.minimumWidth));
    setFixedHeight(std::max(1, layout_.height));
    if (layout_.paletteShown)
        strip_->Relayout(true);
    update();
}

void CPaletteBar::resizeEvent(QResizeEvent*)
{
    LayoutControls();
}

bool CPaletteBar::ShowGroups(uint32_t bits)
{
    if ((bits & GROUP_SET_TOOLS) && !flat_)
        toolsShown_ = bits & GROUP_TOOLS_ON;
    if (bits & GROUP_SET_PALETTE)
        paletteShown_ = bits & GROUP_PALETTE_ON;
    LayoutControls();
    return toolsShown_ || paletteShown_;
}

void CPaletteBar::SetToolAction(int32_t id, QAction* action)
{
    for (size_t i = 0; i < tools_.size(); ++i) {
        if (kToolGroup[i].id != id)
            continue;
        if (action->icon().isNull()) {
            action->setIcon(QIcon(ToolBarImage(int(i))));
            action->setIconVisibleInMenu(false);
        }
        tools_[i]->setDefaultAction(action);
    }
}

QToolButton* CPaletteBar::ToolButton(int32_t id) const
{
    for (size_t i = 0; i < tools_.size(); ++i)
        if (kToolGroup[i].id == id)
            return tools_[i];
    return nullptr;
}

void CPaletteBar::paintEvent(QPaintEvent*)
{
    // Bars that are not flat are set off by etched lines: a shadow line over a light one.
    QPainter painter(this);
    auto etch = [&](int32_t y) {
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawLine(0, y, width() - 1, y);
        painter.setPen(palette().color(QPalette::Light));
        painter.drawLine(0, y + 1, width() - 1, y + 1);
    };
    if (layout_.topLine)
        etch(0);
    if (layout_.middleLine >= 0)
        etch(layout_.middleLine);
}

void CPaletteBar::ConnectPalette(std::span<PaletteEntry, 3> spares)
{
    editor_.spareEntries = spares;
    entryRefs_[BAR_SPARES] = {spares, nullptr};
    entryRefs_[BAR_UPPER] = {std::span(&palette_.upperColor, 1), nullptr};
    entryRefs_[BAR_BORDER] = {std::span(&palette_.borderColor, 1), nullptr};
    for (int32_t level = LEVEL_TOP; level <= LEVEL_BOTTOM; ++level)
        entryRefs_[size_t(level)] = LevelEntries(palette_, level);
    editor_.extraSelection = EXTRA_SPARES;
    SelectLevel(LEVEL_MIDDLE);
}

void CPaletteBar::SelectLevel(int32_t level)
{
    if (level >= LEVEL_TOP && level <= LEVEL_BOTTOM) {
        editor_.currentLevel = level;
        editor_.extraSelection = EXTRA_SPARES;
    }
    ShowExtraRow();
    const int32_t current = editor_.currentLevel;
    const uint32_t style = PaletteRowStyle(palette_, current);
    rows_[STRIP_ROW_PALETTE].flags = style;
    const EntryRef& ref = entryRefs_[size_t(current)];
    if (!ref.entries.empty()) {
        strip_->BindRow(ref.entries, STRIP_ROW_PALETTE, ref.Count(),
                        [this](const WeightRequest& r) {
                            editor_.ChangeWeight(r.rowId, r.cell, r.delta);
                        },
                        current, style);
    }
    levelButton_->setIcon(LevelIcon(current));
    levelButton_->setIconSize(levelButton_->size());
    ShowCounters();
}

void CPaletteBar::NextLevelShown()
{
    editor_.SelectLevel(NextLevel(editor_.currentLevel));
}

void CPaletteBar::ShowExtraRow()
{
    const int32_t which = std::clamp(editor_.extraSelection, EXTRA_SPARES, EXTRA_BORDER);
    const EntryRef& ref = entryRefs_[size_t(which)];
    if (!ref.entries.empty())
        strip_->BindRow(ref.entries, STRIP_ROW_EXTRA, ref.Count(), nullptr, which);
}

void CPaletteBar::ShowCounters()
{
    const LevelCounters& counters = CountersOf(editor_.currentLevel);
    value_->setText(Latin(FormatInt(palette_.options[size_t(counters.valueOption)], kCounterFormat)));
    valueLabel_->setText(QString::fromLatin1(counters.valueLabel));
    level_->setText(Latin(FormatInt(palette_.options[size_t(counters.levelOption)], kCounterFormat)));
    levelLabel_->setText(QString::fromLatin1(counters.levelLabel));
}

void CPaletteBar::ShowActivePalette()
{
    SelectLevel(0);
}

void CPaletteBar::StepCounter(bool valueCounter, int32_t delta)
{
    const LevelCounters& counters = CountersOf(editor_.currentLevel);
    const int32_t option = valueCounter ? counters.valueOption : counters.levelOption;
    if (editor_.StepOption(option, delta, STEP_SPIN)) {
        ShowCounters();
        strip_->update();
        Edited();
    }
}

void CPaletteBar::Edited()
{
    if (paletteEdited)
        paletteEdited();
}

void CPaletteBar::OnNotice(const StripNotice& notice)
{
    info_->setText(Latin(NoticeText(notice, entryRefs_)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // A weight drag may have moved the level's span.
    if (notice.code == NOTICE_DRAG)
        ShowCounters();
}

void CPaletteBar::SetBarText(const std::string& text)
{
    info_->setText(Latin(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

QString CPaletteBar::InfoText() const
{
    return info_->text();
}

QString CPaletteBar::CounterText(bool valueCounter) const
{
    return (valueCounter ? value_ : level_)->text();
}

QString CPaletteBar::CounterLabel(bool valueCounter) const
{
    return (valueCounter ? valueLabel_ : levelLabel_)->text();
}

void CPaletteBar::ShiftKey(bool down)
{
    strip_->ShiftKey(down);
}

QIcon CPaletteBar::LevelIcon(int32_t level)
{
    const QSize size = levelButton_->size().expandedTo(QSize(12, 10));
    if (size != levelIconSize_) {
        levelIconSize_ = size;
        levelIcons_.fill(QIcon());
    }
    const auto index = std::size_t(std::clamp(level, LEVEL_TOP, LEVEL_BOTTOM) - LEVEL_TOP);
    QIcon& icon = levelIcons_[index];
    if (!icon.isNull())
        return icon;
    QPixmap pixmap(size);
    pixmap.fill(palette().color(QPalette::Button));
    QPainter p(&pixmap);
    const LevelImage image = LevelImageOf(level, size.width(), size.height());
    auto fill = [&p](const PixelRect& r, uint32_t colour) {
        if (r.Width() > 0 && r.Height() > 0)
            p.fillRect(r.left, r.top, r.Width(), r.Height(), ColourOf(colour));
    };
    fill(image.column, kLevelColumnColour);
    fill(image.bar, kLevelBarColour);
    p.end();
    icon = QIcon(pixmap);
    return icon;
}

void CPaletteBar::mousePressEvent(QMouseEvent* event)
{
    // A right click on the bar, the strip's own right clicks aside, opens the palette dialog.
    if (event->button() == Qt::RightButton && !(event->buttons() & Qt::LeftButton)) {
        if (onPaletteDialog)
            onPaletteDialog();
        return;
    }
    QWidget::mousePressEvent(event);
}

}  // namespace zel
