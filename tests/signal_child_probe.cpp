// signal_child given what is no child's pid: a failed fork's -1, which kill
// takes for every process it may signal, and 0, the caller's own group.  It
// runs only under the stand-in of no_fork.cpp, whose kill signals nothing
// and records its call, so that a guard taken out is seen, harmlessly.
#include <csignal>
#include <cstdio>
#include <dlfcn.h>

#include "process.h"

int main()
{
    if (dlsym(RTLD_DEFAULT, "no_fork_stand_in") == nullptr) {
        std::fputs("signal_child_probe: runs only with no_fork.so preloaded\n", stderr);
        return 2;
    }
    signal_child(-1, SIGKILL);
    signal_child(0, SIGKILL);
    std::puts("signal_child given -1 and 0: done");
    return 0;
}
