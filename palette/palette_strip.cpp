#include "palette/palette_strip.h"

#include <QColorDialog>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "platform/app_tick.h"
#include "platform/paint_surface.h"
#include "platform/resources.h"

namespace zel {

namespace {

constexpr uint32_t kInnerLight = 0xE0E0E0;
constexpr uint32_t kInnerDark = 0x404040;
constexpr uint32_t kOuterLight = 0xF0F0F0;
constexpr uint32_t kOuterDark = 0x808080;
constexpr uint32_t kColourMask = 0x00FFFFFF;

uint32_t KeysOf(const QMouseEvent* event)
{
    uint32_t keys = 0;
    if (event->modifiers() & Qt::ShiftModifier)
        keys |= STRIP_SHIFT;
    if (event->modifiers() & Qt::ControlModifier)
        keys |= STRIP_CONTROL;
    if (event->buttons() & Qt::RightButton)
        keys |= STRIP_RBUTTON;
    return keys;
}

// One ring of a border: light on the top and left edges, dark on the bottom and right.
void Ring(QPainter& p, const PixelRect& r, uint32_t light, uint32_t dark)
{
    p.setPen(ColourOf(light));
    p.drawLine(r.left, r.top, r.right - 1, r.top);
    p.drawLine(r.left, r.top, r.left, r.bottom - 1);
    p.setPen(ColourOf(dark));
    p.drawLine(r.left, r.bottom - 1, r.right - 1, r.bottom - 1);
    p.drawLine(r.right - 1, r.top, r.right - 1, r.bottom - 1);
}

void Border(QPainter& p, PixelRect r, uint32_t flags, bool sunken, uint32_t background)
{
    if (!(flags & (ROW_SUNKEN | ROW_RAISED))) {
        // An inset row only parts its cells with the background, one pixel further out.
        p.setPen(ColourOf(background));
        p.drawLine(r.left - 1, r.top - 1, r.right - 1, r.top - 1);
        p.drawLine(r.left - 1, r.top - 1, r.left - 1, r.bottom - 1);
        return;
    }
    if (flags & ROW_DOUBLE) {
        Ring(p, r, sunken ? kOuterDark : kOuterLight, sunken ? kOuterLight : kOuterDark);
        r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    }
    Ring(p, r, sunken ? kInnerDark : kInnerLight, sunken ? kInnerLight : kInnerDark);
}

void Chevrons(QPainter& p, const PixelRect& r, int32_t half, bool down)
{
    const int32_t cx = (r.left + r.right) / 2;
    const int32_t dir = down ? 1 : -1;
    // The pair spans from the outer tip back to the inner chevron's arms; centre that span.
    const int32_t span = half / 2 + 1 + half;
    const int32_t cy = (r.top + r.bottom) / 2 - dir * (half / 2) + dir * (span / 2);
    p.setPen(Qt::black);
    for (int32_t k = 0; k < 2; ++k) {
        // Two chevrons, one inside the other's opening.
        const int32_t tipY = cy + dir * (half / 2) - dir * k * (half / 2 + 1);
        const int32_t armY = tipY - dir * half;
        p.drawLine(cx - half, armY, cx, tipY);
        p.drawLine(cx, tipY, cx + half, armY);
    }
}

int QtCustomIndex(int slot)
{
    // Qt numbers its custom colours down the columns of its two rows of eight.
    return (slot % 8) * 2 + slot / 8;
}

}  // namespace

CPaletteStrip::CPaletteStrip(AppTick* tick, QWidget* parent)
    : QWidget(parent), tick_(tick), stripCursor_(ZelCursor(kCursorStrip)),
      handleCursor_(ZelCursor(kCursorWeight))
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Shift and Escape matter to a gesture wherever the keyboard focus is.
    qApp->installEventFilter(this);
    chooseColour = [this](uint32_t& colour, std::array<uint32_t, kCustomColours>& custom) {
        return RunColourDialog(window(), colour, custom);
    };
}

CPaletteStrip::~CPaletteStrip()
{
    SetRepeat(false);
}

void CPaletteStrip::Create(uint32_t background, std::span<const StripRow> rows,
                           std::function<void(const StripNotice&)> notify)
{
    StripModel::Hooks hooks;
    hooks.notify = std::move(notify);
    hooks.repaint = [this] { update(); };
    hooks.changed = [this] {
        if (changed)
            changed();
    };
    hooks.chooseColour = [this](uint32_t& colour, std::array<uint32_t, kCustomColours>& custom) {
        return chooseColour && chooseColour(colour, custom);
    };
    hooks.repeat = [this](bool on) { SetRepeat(on); };
    model_.Create(background, rows, std::move(hooks));
    Relayout(true);
}

void CPaletteStrip::BindRow(std::span<PaletteEntry> entries, int32_t row, int32_t count,
                            WeightCallback weightCallback, int32_t id, uint32_t styleBits)
{
    model_.BindRow(entries, row, count, std::move(weightCallback), id, styleBits);
}

void CPaletteStrip::Relayout(bool paint)
{
    model_.Relayout(width(), height());
    if (paint)
        update();
}

void CPaletteStrip::SetRepeat(bool on)
{
    if (on == repeating_ || tick_ == nullptr)
        return;
    repeating_ = on;
    if (on)
        tick_->Hooks().Set(TICK_REPEAT, [this](uint32_t) { model_.Tick(); });
    else
        tick_->Hooks().Clear(TICK_REPEAT);
}

bool CPaletteStrip::RunColourDialog(QWidget* parent, uint32_t& colour,
                                    std::array<uint32_t, kCustomColours>& custom)
{
    for (int slot = 0; slot < kCustomColours; ++slot)
        QColorDialog::setCustomColor(QtCustomIndex(slot), ColourOf(custom[size_t(slot)]));
    QColorDialog dialog(ColourOf(colour), parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    colour = ColourWord(dialog.selectedColor());
    for (int slot = 0; slot < kCustomColours; ++slot)
        custom[size_t(slot)] = ColourWord(QColorDialog::customColor(QtCustomIndex(slot)));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Painting

void CPaletteStrip::paintEvent(QPaintEvent*)
{
    QImage image(size(), QImage::Format_RGB32);
    const uint32_t background = model_.Background();
    image.fill(ColourOf(background));
    QPainter p(&image);
    const QColor face = palette().color(QPalette::Button);

    for (int32_t row = 0; row < model_.RowCount(); ++row) {
        const uint32_t flags = model_.RowDescription(row).flags;
        if (!model_.RowPositioned(row) || (flags & ROW_NO_FULL_PAINT))
            continue;
        if (!model_.RowBound(row)) {
            if (flags & ROW_BORDER_BITS)
                Border(p, model_.RowRect(row), flags, flags & ROW_SUNKEN, background);
            continue;
        }
        for (int32_t cell = 0; cell < model_.CellCount(row); ++cell) {
            const int32_t code = CellCode(row, cell);
            const PixelRect r = model_.CellRect(code);
            if (r.Width() < 2 || r.Height() < 2)
                continue;
            const PaletteEntry& entry = *model_.Entry(code);
            if (flags & ROW_BUTTONS) {
                const bool pressed = model_.ButtonDrawnPressed(code);
                const QColor fill = (entry.weight & CELL_FACE_COLOUR) ? ColourOf(entry.color & kColourMask) : face;
                p.fillRect(ToQRect(r), fill);
                const bool sunken = bool(flags & ROW_SUNKEN) != pressed;
                Border(p, r, (flags & ~ROW_SUNKEN) | ROW_RAISED, sunken, background);
                if (entry.weight & CELL_RESET_GLYPH) {
                    const int32_t half = model_.ChevronHalfSize(row);
                    if (half > 0)
                        Chevrons(p, r, half, pressed);
                }
                continue;
            }
            p.fillRect(ToQRect(r), ColourOf(entry.color & kColourMask));
            if (flags & ROW_BORDER_BITS)
                Border(p, r, flags, (flags & ROW_SUNKEN) && !(flags & ROW_RAISED), background);
        }
        // The step graph inverts what lies under it.
        const std::vector<StripPoint> graph = model_.WeightGraph(row);
        if (graph.size() >= 2) {
            p.save();
            p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            p.setPen(QPen(Qt::white, 1));
            for (size_t i = 1; i < graph.size(); ++i) {
                // Lines meet at shared points; each is drawn without its last pixel so that no
                // pixel is inverted twice.
                const QPoint a(graph[i - 1].x, graph[i - 1].y);
                const QPoint b(graph[i].x, graph[i].y);
                if (a == b)
                    continue;
                if (a.y() == b.y()) {
                    const int step = b.x() > a.x() ? 1 : -1;
                    p.drawLine(a, QPoint(b.x() - step, b.y()));
                } else {
                    const int step = b.y() > a.y() ? 1 : -1;
                    p.drawLine(a, QPoint(b.x(), b.y() - step));
                }
            }
            p.drawPoint(graph.back().x, graph.back().y);
            p.restore();
        }
    }

    const int32_t selected = model_.Selected();
    const PaletteEntry* marked = model_.Entry(selected);
    if (marked != nullptr && (model_.RowDescription(selected >> 8).flags & ROW_MARKER)) {
        const PixelRect r = model_.CellRect(selected);
        if (r.Width() >= 2 && r.Height() >= 2) {
            const int32_t cx = (r.left + r.right) / 2;
            const int32_t cy = (r.top + r.bottom) / 2;
            p.fillRect(cx - 1, cy - 1, 3, 3, ColourOf(MarkerColour(marked->color & kColourMask)));
        }
    }
    p.end();
    QPainter(this).drawImage(0, 0, image);
}

void CPaletteStrip::resizeEvent(QResizeEvent*)
{
    Relayout(false);
}

// ---------------------------------------------------------------------------------------------
// Mouse

void CPaletteStrip::UpdateCursor()
{
    setCursor(model_.OnHandleCursor() ? handleCursor_ : stripCursor_);
}

void CPaletteStrip::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        model_.ButtonDown(KeysOf(event), pos.x(), pos.y());
    } else if (event->button() == Qt::RightButton && (event->buttons() & Qt::LeftButton)) {
        model_.RightButton(true);
    } else {
        // The owner handles a right click of its own.
        event->ignore();
        return;
    }
    UpdateCursor();
}

void CPaletteStrip::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
}

void CPaletteStrip::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        model_.ButtonUp(KeysOf(event), pos.x(), pos.y());
    } else if (event->button() == Qt::RightButton && (event->buttons() & Qt::LeftButton)) {
        model_.RightButton(false);
    } else {
        event->ignore();
        return;
    }
    UpdateCursor();
    // Released outside: the mouse has gone, although no leave message came while it was held.
    if (!rect().contains(pos)) {
        model_.Leave();
        if (left)
            left();
    }
}

void CPaletteStrip::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    model_.MouseMove(KeysOf(event), pos.x(), pos.y());
    UpdateCursor();
}

bool CPaletteStrip::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->isAutoRepeat())
        return false;
    const bool down = type == QEvent::KeyPress;
    // A key passed on from child to parent comes by more than once: act on changes only.
    if (key->key() == Qt::Key_Shift && down != shiftDown_) {
        shiftDown_ = down;
        model_.ShiftKey(down);
    } else if (key->key() == Qt::Key_Escape && down && model_.CancelDrag()) {
        UpdateCursor();
        return true;
    }
    return false;
}

void CPaletteStrip::leaveEvent(QEvent*)
{
    // While a button is held the strip keeps the mouse; the release ends the gesture.
    if (model_.DragCell() >= 0 || model_.RepeatCell() >= 0)
        return;
    model_.Leave();
    setCursor(Qt::ArrowCursor);
    if (left)
        left();
}

}  // namespace zel
