// The console's device on standard input and output.
#include "conio.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "winconsole.h"
#else
#include <poll.h>
#include <unistd.h>
#endif

#ifdef _WIN32
namespace {

// The console's output code page as it was, while the program has it
// switched to UTF-8; 0 when it is not switched.
UINT saved_cp = 0;

void restore_cp()
{
    if (saved_cp != 0)
        SetConsoleOutputCP(saved_cp);
}

// Ctrl+C, Ctrl+Break, the console closed: the code page back, then the
// system's own ending.
BOOL WINAPI on_console_event(DWORD)
{
    restore_cp();
    return FALSE;
}

// An abort: the code page back, then abort's own ending.
void on_abort(int) { restore_cp(); }

}  // namespace

// The console's output code page stands for the locale: 932 is Shift_JIS.
// A console on any other code page is switched to UTF-8 while the program
// runs; redirected output follows the code page without switching it.
// Without any console (every standard handle redirected) the ANSI code page
// decides, so that files come out in the encoding of the system's other
// tools.
charset conio_open()
{
    _setmode(0, _O_BINARY);
    _setmode(1, _O_BINARY);
    UINT cp = GetConsoleOutputCP();
    if (cp == 0)
        return GetACP() == 932 ? CS_SJIS : CS_UTF8;
    DWORD mode;
    if (cp != 932 && cp != CP_UTF8 && GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0) {
        saved_cp = cp;
        std::atexit(restore_cp);
        SetConsoleCtrlHandler(on_console_event, TRUE);
        std::signal(SIGABRT, on_abort);
        SetConsoleOutputCP(CP_UTF8);
    }
    // After the code page's handlers: a window's stay comes before them.
    winconsole_open();
    return cp == 932 ? CS_SJIS : CS_UTF8;
}

bool conio_is_terminal(int)
{
    return false;  // a Windows console takes cursor escapes only in a mode we do not set
}
#else
charset conio_open() { return locale_charset(); }

bool conio_is_terminal(int fd)
{
    const char *term = std::getenv("TERM");
    return isatty(fd) != 0 && term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

namespace {
void restore_cp() {}
}  // namespace
#endif

void conio_write(const char *p, std::size_t n)
{
#ifdef _WIN32
    winconsole_hold(false);
#endif
    while (n > 0) {
        auto w = write(1, p, static_cast<unsigned>(n));
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0) {
            std::fprintf(stderr, "biascalc: cannot write output: %s\n",
                         w < 0 ? std::strerror(errno) : "nothing written");
            restore_cp();
            _exit(1);
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

std::size_t conio_read(int fd, unsigned char *buf, std::size_t n)
{
    for (;;) {
#ifdef _WIN32
        winconsole_hold(false);
#endif
        auto r = read(fd, buf, static_cast<unsigned>(n));
        if (r < 0 && errno == EINTR)
            continue;
#ifdef _WIN32
        winconsole_hold(r < 0 && _doserrno == ERROR_OPERATION_ABORTED);
#endif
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
