#include "platform/thread_priority.h"

#include <QThread>

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace zel {

void LowerCurrentThreadPriority()
{
#ifdef __linux__
    // Linux gives ordinary threads no priorities, only a niceness per thread.
    constexpr int kBelowNormalNice = 5;
    const auto tid = id_t(syscall(SYS_gettid));
    setpriority(PRIO_PROCESS, tid, getpriority(PRIO_PROCESS, tid) + kBelowNormalNice);
#else
    QThread::currentThread()->setPriority(QThread::LowPriority);
#endif
}

}  // namespace zel
