#include "platform/os_calls.h"

#include <fcntl.h>

#include <csignal>
#include <cstddef>
#include <iterator>

#ifdef _WIN32
#include <io.h>
#else
#include <sys/file.h>
#include <unistd.h>
#endif

namespace zel::os {

#ifdef _WIN32

const int kOpenCloseOnExec = _O_NOINHERIT;
const int kOpenNoFollow = 0;
const int kOpenNoCtty = 0;
const int kOpenNonBlock = 0;

int LinkStatus(const char* path, struct stat* info) { return ::stat(path, info); }
bool IsLink(const struct stat&) { return false; }
timespec ModifiedTime(const struct stat& info) { return timespec{info.st_mtime, 0}; }
unsigned EffectiveUser() { return 0; }
unsigned EffectiveGroup() { return 0; }
int SyncToDisk(int fd) { return ::_commit(fd); }
void SyncFolder(const char*) {}
bool TryLockExclusive(int) { return true; }
int SetMode(int, unsigned) { return 0; }
int SetOwner(int, unsigned, unsigned) { return 0; }
void SetBlocking(int) {}
bool IsTerminal(std::FILE* stream) { return ::_isatty(::_fileno(stream)) != 0; }
void IgnoreFileSizeSignal() {}

namespace {
constexpr int kStopSignals[] = {SIGINT, SIGTERM};
void (*previous[std::size(kStopSignals)])(int) = {};
}  // namespace

void InstallStopHandler(void (*handler)(int))
{
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i)
        previous[i] = std::signal(kStopSignals[i], handler);
}

void RestoreStopHandlers()
{
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i)
        std::signal(kStopSignals[i], previous[i] == SIG_ERR ? SIG_DFL : previous[i]);
}

#else

const int kOpenCloseOnExec = O_CLOEXEC;
const int kOpenNoFollow = O_NOFOLLOW;
const int kOpenNoCtty = O_NOCTTY;
const int kOpenNonBlock = O_NONBLOCK;

int LinkStatus(const char* path, struct stat* info) { return ::lstat(path, info); }
bool IsLink(const struct stat& info) { return S_ISLNK(info.st_mode); }
timespec ModifiedTime(const struct stat& info) { return info.st_mtim; }
unsigned EffectiveUser() { return ::geteuid(); }
unsigned EffectiveGroup() { return ::getegid(); }
int SyncToDisk(int fd) { return ::fsync(fd); }

void SyncFolder(const char* folder)
{
    const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

bool TryLockExclusive(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB) == 0; }
int SetMode(int fd, unsigned mode) { return ::fchmod(fd, mode); }
int SetOwner(int fd, unsigned user, unsigned group) { return ::fchown(fd, user, group); }
void SetBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK); }
bool IsTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) != 0; }

void IgnoreFileSizeSignal()
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}

namespace {
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previous[std::size(kStopSignals)] {};
}  // namespace

void InstallStopHandler(void (*handler)(int))
{
    // No SA_RESTART: the stop must end a wait in open() or write() too.
    struct sigaction stop {};
    stop.sa_handler = handler;
    sigemptyset(&stop.sa_mask);
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i)
        ::sigaction(kStopSignals[i], &stop, &previous[i]);
}

void RestoreStopHandlers()
{
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i)
        ::sigaction(kStopSignals[i], &previous[i], nullptr);
}

#endif

}  // namespace zel::os
