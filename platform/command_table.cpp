#include "platform/command_table.h"

#include <vector>

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QWidget>

namespace zel {

CommandTable::CommandTable(QWidget* window) : QObject(window), window_(window) {}

void CommandTable::Bind(uint32_t id, Handler handler, Updater update)
{
    Entry& entry = entries_[id];
    entry.handler = std::move(handler);
    entry.update = std::move(update);
}

QAction* CommandTable::MakeAction(uint32_t id, const QString& text)
{
    Entry& entry = entries_[id];
    if (!entry.action) {
        entry.action = new QAction(text, window_);
        connect(entry.action, &QAction::triggered, this, [this, id] { Execute(id); });
        connect(entry.action, &QAction::hovered, this, [this, id] { emit Hovered(id); });
    }
    return entry.action;
}

void CommandTable::BuildMenuBar(QMenuBar* bar, const MenuEntry* entries, std::size_t count)
{
    std::vector<QMenu*> open;
    for (std::size_t i = 0; i < count; ++i) {
        const MenuEntry& item = entries[i];
        switch (item.kind) {
        case MenuKind::Popup: {
            QMenu* menu = open.empty() ? bar->addMenu(QString::fromLatin1(item.text))
                                       : open.back()->addMenu(QString::fromLatin1(item.text));
            connect(menu, &QMenu::aboutToShow, this, &CommandTable::UpdateAll);
            open.push_back(menu);
            break;
        }
        case MenuKind::End:
            if (!open.empty()) open.pop_back();
            break;
        case MenuKind::Separator:
            if (!open.empty()) open.back()->addSeparator();
            break;
        case MenuKind::Item:
        case MenuKind::BarItem: {
            QAction* action = MakeAction(item.id, QString::fromLatin1(item.text));
            if (item.kind == MenuKind::BarItem || open.empty()) {
                bar->addAction(action);
            } else {
                open.back()->addAction(action);
                if (!entries_[item.id].menu) entries_[item.id].menu = open.back();
            }
            break;
        }
        }
    }
}

void CommandTable::AddAccelerators(const Accelerator* keys, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(keys[i].keys)), window_);
        shortcut->setContext(Qt::WindowShortcut);
        const uint32_t id = keys[i].id;
        connect(shortcut, &QShortcut::activated, this, [this, id] { Execute(id); });
        entries_[id];
    }
}

QAction* CommandTable::Action(uint32_t id) const
{
    auto it = entries_.find(id);
    return it == entries_.end() ? nullptr : it->second.action;
}

QMenu* CommandTable::MenuOf(uint32_t id) const
{
    auto it = entries_.find(id);
    return it == entries_.end() ? nullptr : it->second.menu;
}

CommandState CommandTable::State(uint32_t id) const
{
    CommandState state;
    auto it = entries_.find(id);
    if (it == entries_.end() || !it->second.handler) {
        state.enabled = false;
        return state;
    }
    if (it->second.update) it->second.update(state);
    return state;
}

bool CommandTable::Execute(uint32_t id)
{
    if (!State(id).enabled) return false;
    // The handler may rebind commands; keep a copy while it runs.
    Handler handler = entries_[id].handler;
    handler();
    return true;
}

void CommandTable::UpdateAll()
{
    for (auto& [id, entry] : entries_) {
        if (!entry.action) continue;
        const CommandState state = State(id);
        entry.action->setEnabled(state.enabled);
        entry.action->setCheckable(state.checkable);
        entry.action->setChecked(state.checkable && state.checked);
        entry.action->setVisible(state.visible);
    }
}

}  // namespace zel
