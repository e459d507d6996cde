#pragma once
// Runs code that is handed a FIFO and must not wait on it. Should the code hang in an open or a
// read of the FIFO anyway, the guard writes to the FIFO and closes it, which lets the code go
// on, and reports the hang: a test fails instead of hanging.

#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <future>
#include <string>
#include <thread>

// Makes a FIFO at `path`; false when the system cannot.
inline bool MakeFifo(const std::string& path)
{
    return ::mkfifo(path.c_str(), 0600) == 0;
}

// Runs `work` on a thread of its own; true when it ended within `patience` without help.
inline bool EndsWithoutWaitingOn(const std::string& fifo, const std::function<void()>& work,
                                 std::chrono::milliseconds patience = std::chrono::seconds(10))
{
    auto done = std::async(std::launch::async, work);
    if (done.wait_for(patience) == std::future_status::ready) {
        done.get();
        return true;
    }
    // Still waiting: be the writer it waits for, until it lets go. A reader that closes
    // before the write must not end the test program.
    std::signal(SIGPIPE, SIG_IGN);
    while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            [[maybe_unused]] const ssize_t n = ::write(fd, "x", 1);
            ::close(fd);
        }
    }
    done.get();
    return false;
}
