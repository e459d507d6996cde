#include "platform/menu_keys.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>

namespace zel {

MenuBarKeys::MenuBarKeys(QMenuBar* bar) : QObject(bar), bar_(bar)
{
    qApp->installEventFilter(this);
}

void MenuBarKeys::OpenMenuBar()
{
    for (QAction* action : bar_->actions()) {
        if (action->isVisible() && action->isEnabled() && !action->isSeparator()) {
            bar_->setActiveAction(action);
            return;
        }
    }
}

bool MenuBarKeys::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::FocusOut) {
        altAlone_ = false;
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    // Only keys of the bar's own window count; an open menu is a window of its own.
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != bar_->window() || !bar_->isVisible())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers others = key->modifiers() & ~Qt::AltModifier;
    if (type == QEvent::KeyPress) {
        if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::NoModifier) {
            OpenMenuBar();
            return true;
        }
        if (key->key() == Qt::Key_Alt) {
            if (!key->isAutoRepeat())
                altAlone_ = others == Qt::NoModifier;
        } else {
            altAlone_ = false;
        }
        return false;
    }
    if (key->key() == Qt::Key_Alt && altAlone_ && !key->isAutoRepeat()) {
        altAlone_ = false;
        OpenMenuBar();
        return true;
    }
    return false;
}

}  // namespace zel
