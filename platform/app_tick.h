#pragma once
// The application tick: a 125 ms timer on the window thread that runs the four hook slots.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include "platform/tick_hooks.h"

namespace zel {

class AppTick : public QObject {
    Q_OBJECT
public:
    explicit AppTick(QObject* parent = nullptr);
    void Start();
    void Stop() { timer_.stop(); }
    TickHooks& Hooks() { return hooks_; }
    // One tick at once, as the timer would run it.
    void RunOnce();

private:
    QTimer timer_;
    QElapsedTimer clock_;
    TickHooks hooks_;
};

}  // namespace zel
