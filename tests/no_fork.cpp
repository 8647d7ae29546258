// Stands in, through LD_PRELOAD, for a machine where a test can start no
// process and get no terminal (a chroot without /dev/pts, a namespace whose
// /dev/ptmx is not usable): fork, forkpty, openpty and posix_openpt fail;
// with NO_FORK_KEEP_PTY set, only fork and forkpty do.
// kill and killpg signal nothing; they write their arguments to the file
// $NO_FORK_LOG, so that a test which would signal what it did not start is
// seen doing so, harmlessly.  Only the test process itself is changed: the
// commands it runs are not given this library.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <pty.h>
#include <signal.h>
#include <unistd.h>

namespace {

char log_path[4096];

__attribute__((constructor)) void start()
{
    if (const char *p = std::getenv("NO_FORK_LOG"))
        std::snprintf(log_path, sizeof log_path, "%s", p);
    unsetenv("LD_PRELOAD");
}

int record(const char *call, pid_t pid, int sig)
{
    if (std::FILE *f = std::fopen(log_path, "a")) {
        std::fprintf(f, "%s(%d, %d)\n", call, static_cast<int>(pid), sig);
        std::fclose(f);
    }
    return 0;
}

}  // namespace

extern "C" {

pid_t fork() noexcept
{
    errno = EAGAIN;
    return -1;
}

int forkpty(int *, char *, const struct termios *, const struct winsize *) noexcept
{
    errno = ENOENT;
    return -1;
}

int openpty(int *master, int *slave, char *name, const struct termios *t, const struct winsize *w) noexcept
{
    if (std::getenv("NO_FORK_KEEP_PTY") != nullptr) {
        using real = int (*)(int *, int *, char *, const struct termios *, const struct winsize *);
        return reinterpret_cast<real>(dlsym(RTLD_NEXT, "openpty"))(master, slave, name, t, w);
    }
    errno = ENOENT;
    return -1;
}

int posix_openpt(int flags)
{
    if (std::getenv("NO_FORK_KEEP_PTY") != nullptr)
        return reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "posix_openpt"))(flags);
    errno = ENOENT;
    return -1;
}

// What signal_child_probe looks for before it calls signal_child.
void no_fork_stand_in() {}

int kill(pid_t pid, int sig) noexcept { return record("kill", pid, sig); }
int killpg(pid_t pgrp, int sig) noexcept { return record("killpg", pgrp, sig); }
}
