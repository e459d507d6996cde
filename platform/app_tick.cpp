#include "platform/app_tick.h"

namespace zel {

AppTick::AppTick(QObject* parent) : QObject(parent)
{
    timer_.setInterval(kTickMilliseconds);
    connect(&timer_, &QTimer::timeout, this, &AppTick::RunOnce);
    clock_.start();
}

void AppTick::Start()
{
    timer_.start();
}

void AppTick::RunOnce()
{
    hooks_.Run(uint32_t(clock_.elapsed()));
}

}  // namespace zel
