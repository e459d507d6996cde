#pragma once
// The operating system's file and signal calls that differ between POSIX systems and Windows,
// in one place: the safe writer, the document reader and the command-line export use these,
// so that they build for either. Each is the POSIX call where there is one; on Windows the
// nearest equivalent, or nothing where the system has no such notion (owners, links, FIFOs).

#include <sys/stat.h>

#include <cstdio>
#include <ctime>

namespace zel::os {

// Flags of open(): 0 on a system without them.
extern const int kOpenCloseOnExec;
extern const int kOpenNoFollow;
extern const int kOpenNoCtty;
extern const int kOpenNonBlock;

// lstat(): the link itself rather than what it names.
int LinkStatus(const char* path, struct stat* info);
bool IsLink(const struct stat& info);
// The time of the last change to the file's data.
timespec ModifiedTime(const struct stat& info);
// The process's effective user and group.
unsigned EffectiveUser();
unsigned EffectiveGroup();

// fsync(): 0 when the file's data is on the disk, else -1 with errno set.
int SyncToDisk(int fd);
// Makes a rename or a creation in the folder durable; does nothing where it cannot.
void SyncFolder(const char* folder);
// flock(LOCK_EX | LOCK_NB): true when the lock was taken (always, where there are none).
bool TryLockExclusive(int fd);
// fchmod() and fchown(): 0 on success, or where the system has no such notion.
int SetMode(int fd, unsigned mode);
int SetOwner(int fd, unsigned user, unsigned group);
// Clears O_NONBLOCK, so that reads wait for data again.
void SetBlocking(int fd);

bool IsTerminal(std::FILE* stream);
// SIGXFSZ (a write over the file-size limit) fails the write instead of ending the program.
void IgnoreFileSizeSignal();
// Calls `handler` on an interrupt, a termination or a hang-up; it does not restart the call it
// interrupts, so a stop also ends a wait in open() or write(). Restore puts back what was.
void InstallStopHandler(void (*handler)(int));
void RestoreStopHandlers();

}  // namespace zel::os
