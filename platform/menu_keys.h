#pragma once
// The menu bar from the keyboard: F10, or Alt pressed and released on its own, opens the
// first menu of the bar, as desktop programs do, whatever access keys the menus have.

#include <QObject>

class QMenuBar;

namespace zel {

class MenuBarKeys : public QObject {
public:
    // Watches the keys of the bar's window; lives as long as the bar.
    explicit MenuBarKeys(QMenuBar* bar);
    // Opens the first menu that can be opened.
    void OpenMenuBar();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMenuBar* bar_;
    bool altAlone_ = false;  // Alt is down and nothing else happened since
};

}  // namespace zel
