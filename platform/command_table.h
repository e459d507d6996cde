#pragma once
// Maps command ids to their menu actions, accelerator keys, handlers and update rules. The
// menu bar is built from a table; a command runs only when its update rule enables it.

#include <cstdint>
#include <functional>
#include <map>

#include <QObject>
#include <QString>

#include "platform/menu_types.h"

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace zel {

struct CommandState {
    bool enabled = true;
    bool checkable = false; // the menu shows a check mark place
    bool checked = false;
    bool visible = true;
};

class CommandTable : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void()>;
    using Updater = std::function<void(CommandState&)>;

    explicit CommandTable(QWidget* window);

    void Bind(uint32_t id, Handler handler, Updater update = {});
    void BuildMenuBar(QMenuBar* bar, const MenuEntry* entries, std::size_t count);
    void AddAccelerators(const Accelerator* keys, std::size_t count);

    // The action of a command in the menu (null when the menu has none).
    QAction* Action(uint32_t id) const;
    // The action of a command, made with this text when the menu has none yet.
    QAction* MakeAction(uint32_t id, const QString& text);
    // The popup that holds a command.
    QMenu* MenuOf(uint32_t id) const;

    CommandState State(uint32_t id) const;
    // Runs the command's handler when its update rule enables it.
    bool Execute(uint32_t id);
    // Brings every action's enabled, checked and visible state up to date.
    void UpdateAll();

signals:
    void Hovered(uint32_t id);

private:
    struct Entry {
        Handler handler;
        Updater update;
        QAction* action = nullptr;
        QMenu* menu = nullptr;
    };

    QWidget* window_;
    std::map<uint32_t, Entry> entries_;
};

}  // namespace zel
