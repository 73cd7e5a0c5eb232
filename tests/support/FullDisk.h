// A disk that fills up: `body` runs in a child process whose files may grow to `bytes` at most, and
// ends the child with the code it returns.
#pragma once

#include <csignal>
#include <cstddef>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fulldisk {

// The child's exit code, or -1 when it did not end by itself.
template <class Body> int RunFilling(size_t bytes, Body body) {
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{static_cast<rlim_t>(bytes), RLIM_INFINITY};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(10);
        _exit(body());
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace fulldisk
