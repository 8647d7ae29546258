// The console's device in a browser: the page's window (web/term.js), reached
// through Module.conio, which the page sets before the program starts.
//
// Promises, beyond conio.h:
//  - The window takes the Shift_JIS bytes as they are and moves no cursor
//    at our request.
//  - conio_read waits, without blocking the page (Asyncify), until the
//    window's line input has ended a line; it then answers that line.  The
//    wait unwinds every call on the way from main to here, which Asyncify
//    is built to do only for direct calls (-sASYNCIFY_IGNORE_INDIRECT): no
//    call on that way may go through a function pointer (the web suite
//    checks the program for it).
//    Ctrl+C or Ctrl+Break at the line input end the program at once with
//    status 255, writing nothing more.
//  - conio_would_wait answers whether no line is ready: the window echoes a
//    line as it is read, after the output before it, so a page always
//    answers true; a host without echo (a benchmark's batch) may answer
//    false while its input lasts.
#include "conio.h"

#include <cstdio>
#include <cstdlib>
#include <emscripten.h>
#include <unistd.h>

// Module.conio.take answers the bytes of a ready line, 0 at the end of the
// input, -1 when nothing is ready yet, -2 after Ctrl+C.
EM_JS(int, web_take, (unsigned char *buf, std::size_t n), {
    return Module.conio.take(HEAPU8.subarray(buf, buf + n));
});
EM_ASYNC_JS(void, web_wait, (), {
    await Module.conio.wait();
});
EM_JS(void, web_write, (const char *p, std::size_t n), {
    Module.conio.write(HEAPU8.subarray(p, p + n));
});
EM_JS(int, web_would_wait, (), {
    return Module.conio.wouldWait() ? 1 : 0;
});

charset conio_open()
{
    return CS_SJIS;
}

bool conio_is_terminal(int)
{
    return false;
}

void conio_write(const char *p, std::size_t n)
{
    web_write(p, n);
}

std::size_t conio_read(int, unsigned char *buf, std::size_t n)
{
    for (;;) {
        int r = web_take(buf, n);
        if (r == -2)
            _exit(255);
        if (r >= 0)
            return static_cast<std::size_t>(r);
        web_wait();
    }
}

bool conio_would_wait(int)
{
    return web_would_wait() != 0;
}
