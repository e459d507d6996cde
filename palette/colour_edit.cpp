#include "palette/colour_edit.h"

#include <QApplication>
#include <QEvent>

#include "platform/paint_surface.h"

namespace zel {

CColourEdit::CColourEdit(QWidget* parent) : QLineEdit(parent) {}

bool CColourEdit::SetColours(uint32_t firstBackground, uint32_t textColour, int64_t secondBackground)
{
    state_ = Automatic;
    if (coloured_) {
        ApplyColours();
        return false;
    }
    coloured_ = true;
    firstBackground_ = firstBackground;
    textColour_ = textColour;
    secondBackground_ = secondBackground;
    ApplyColours();
    return true;
}

void CColourEdit::SetState(int32_t state)
{
    state_ = state;
    ApplyColours();
}

bool CColourEdit::ShowsSecond() const
{
    // Read-only and disabled boxes ask for the static kind of colours.
    const bool staticKind = isReadOnly() || !isEnabled();
    return state_ == Second || (staticKind && state_ != First);
}

void CColourEdit::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::ReadOnlyChange || event->type() == QEvent::EnabledChange) ApplyColours();
}

void CColourEdit::ApplyColours()
{
    if (!coloured_) return;
    QPalette colours = QApplication::palette(this);
    const bool second = ShowsSecond();
    if (!(second && secondBackground_ == kSystemColours)) {
        const QColor background = ColourOf(second ? uint32_t(secondBackground_) : firstBackground_);
        const QColor text = ColourOf(textColour_);
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            colours.setColor(group, QPalette::Base, background);
            colours.setColor(group, QPalette::Window, background);
            colours.setColor(group, QPalette::Text, text);
        }
    } else {
        const QColor text = ColourOf(textColour_);
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            colours.setColor(group, QPalette::Text, text);
    }
    setPalette(colours);
    update();
}

}  // namespace zel
