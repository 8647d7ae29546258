// The processes and terminals that the process-level tests start.  A test
// signals its own children only: each runs in a process group of its own,
// which ends it with whatever it started, and a pid that is not a child's
// (a failed fork's -1, which kill takes for every process it may signal)
// never reaches kill.
#ifndef BIASCALC_TEST_PROCESS_H
#define BIASCALC_TEST_PROCESS_H

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/types.h>
#include <unistd.h>

// fork, the child in a process group of its own (set on both sides, so that
// it holds before either goes on).  -1 where fork failed.
inline pid_t fork_child()
{
    pid_t pid = fork();
    if (pid == 0)
        setpgid(0, 0);
    else if (pid > 0)
        setpgid(pid, pid);
    return pid;
}

// Signals the child pid, with its process group where it leads one (as
// fork_child's and forkpty's children do); a pid <= 0 is no child.
inline void signal_child(pid_t pid, int sig)
{
    if (pid <= 0)
        return;
    kill(getpgid(pid) == pid ? -pid : pid, sig);
}

// Why no pseudo-terminal can be had here (no /dev/ptmx, no devpts on
// /dev/pts), or "".
inline std::string no_pseudo_terminal()
{
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0)
        return std::string("/dev/ptmx: ") + std::strerror(errno);
    std::string why;
    const char *name = grantpt(master) == 0 && unlockpt(master) == 0 ? ptsname(master) : nullptr;
    int slave = name != nullptr ? open(name, O_RDWR | O_NOCTTY) : -1;
    if (slave < 0)
        why = std::string(name != nullptr ? name : "the terminal's other end") + ": " + std::strerror(errno) +
              " (devpts mounted on /dev/pts?)";
    else
        close(slave);
    close(master);
    return why;
}

#endif
