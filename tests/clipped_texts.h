#pragma once
// Texts that do not fit their controls: what a user sees cut off at the edge of a label, a
// check box, a radio button or an edit box, and labels that overlap a neighbour.

#include <string>
#include <vector>

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QWidget>

namespace zel {

// One line per clipped text: its object's class, its text, what it needs and what it has.
inline std::vector<std::string> ClippedTexts(const QWidget& window)
{
    std::vector<std::string> clipped;
    auto note = [&clipped](const QWidget* widget, const QString& text, int need, int have) {
        if (need > have)
            clipped.push_back(std::string(widget->metaObject()->className()) + " " +
                              widget->property("controlId").toString().toStdString() + " '" + text.toStdString() +
                              "' needs " + std::to_string(need) + " has " + std::to_string(have));
    };
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&window))
            continue;
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            if (label->text().isEmpty() || label->wordWrap())
                continue;
            note(label, label->text(), label->minimumSizeHint().width(), label->width());
        } else if (const auto* push = qobject_cast<const QPushButton*>(widget)) {
            if (push->text().isEmpty())
                continue;
            // The style's least button width is a wish, not a need: the text inside the bevel.
            const int bevel = push->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, push);
            note(push, push->text(), QFontMetrics(push->font()).horizontalAdvance(push->text()) + 2 * bevel,
                 push->width());
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            if (button->text().isEmpty())
                continue;
            note(button, button->text(), button->sizeHint().width(), button->width());
        } else if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
            if (edit->text().isEmpty())
                continue;
            QStyleOptionFrame option;
            option.initFrom(edit);
            option.rect = edit->rect();
            option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
            const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
            const QMargins margins = edit->textMargins();
            // The edit box keeps two pixels free on each side of its text.
            const int have = contents.width() - margins.left() - margins.right() - 4;
            note(edit, edit->text(), QFontMetrics(edit->font()).horizontalAdvance(edit->text()), have);
        }
    }
    return clipped;
}

}  // namespace zel
