// The console's device on standard input and output.
#include "conio.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

charset conio_open()
{
#ifdef _WIN32
    _setmode(1, _O_BINARY);  // the texts' bytes exactly: no CR added before LF
#endif
    return locale_charset();
}

bool conio_is_terminal(int fd)
{
#ifdef _WIN32
    (void)fd;
    return false;  // a Windows console takes cursor escapes only in a mode we do not set
#else
    const char *term = std::getenv("TERM");
    return isatty(fd) != 0 && term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
#endif
}

void conio_write(const char *p, std::size_t n)
{
    while (n > 0) {
        auto w = write(1, p, static_cast<unsigned>(n));
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0) {
            std::fprintf(stderr, "biascalc: cannot write output: %s\n",
                         w < 0 ? std::strerror(errno) : "nothing written");
            _exit(1);
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

std::size_t conio_read(int fd, unsigned char *buf, std::size_t n)
{
    for (;;) {
        auto r = read(fd, buf, static_cast<unsigned>(n));
        if (r < 0 && errno == EINTR)
            continue;
        return r > 0 ? static_cast<std::size_t>(r) : 0;
    }
}

// With input already there (type-ahead, a file, a full pipe) the output can
// wait for the buffer to fill.
bool conio_would_wait(int fd)
{
#ifdef _WIN32
    (void)fd;
    return true;  // no cheap test for every kind of handle: always show the output first
#else
    struct pollfd p = {fd, POLLIN, 0};
    return poll(&p, 1, 0) == 0;
#endif
}
