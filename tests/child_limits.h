#pragma once
// Runs a piece of a test in a child process under a file-size limit, with the signal for that
// limit at its default: the limit and the signal touch nothing else, and a child that the signal
// ends is reported instead of ending the test program.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

// True when `work` returned true in the child; a failed expectation otherwise.
inline bool HoldsUnderFileSizeLimit(rlim_t bytes, const std::function<bool()>& work)
{
    const pid_t child = ::fork();
    if (child < 0) {
        ADD_FAILURE() << "fork failed";
        return false;
    }
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit small {};
        ::getrlimit(RLIMIT_FSIZE, &small);
        small.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &small);
        ::_exit(work() ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) {
        ADD_FAILURE() << "waitpid failed";
        return false;
    }
    if (WIFSIGNALED(status)) {
        ADD_FAILURE() << "the child was ended by signal " << WTERMSIG(status);
        return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
