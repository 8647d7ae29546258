// The console's device: the bytes that go to the old host's text window and
// come from its line input.  Here that is standard input and output
// (conio.cpp); in a browser it is the page's window (conio_web.cpp).
//
// Promises:
//  - conio_open() sets the device up, once, before the first byte goes out,
//    and answers the charset that it shows (text.h).  The bytes pass as they
//    are both ways (on Windows too: no CR added, a 0x1A byte is a byte, not
//    the end of the input).  Whatever it changes of
//    the host (a Windows console's code page) is put back on every way out
//    of the program: its end, a failed write, a fault, Ctrl+C and Ctrl+Break,
//    the console closed.  On Windows, a console window of the program's own
//    (a double-click's) is named by the program and stays open at the end
//    until a key (winconsole.h).
//  - conio_is_terminal(fd) answers whether fd is a terminal that takes
//    ECMA-48 cursor movement (its TERM is not "dumb"): for the output, one
//    where the console can put its cursor back where the old one was; for
//    the input, one that echoes each typed line there.
//  - conio_write(p, n) writes all n bytes, or ends the program at once with
//    status 1 and one line on standard error.
//  - conio_fault(what) ends the program at once for a fault of its own
//    (one definition for every device, in console.cpp),
//    with one line on standard error and an abort.
//  - conio_read(fd, buf, n) reads at most n bytes of input, waiting while
//    none is there; it answers how many, or 0 at the end of the input or on
//    an error.  conio_would_wait(fd) answers whether it would wait now.
#ifndef BIASCALC_CONIO_H
#define BIASCALC_CONIO_H

#include <cstddef>

#include "text.h"

charset conio_open();
bool conio_is_terminal(int fd);
[[noreturn]] void conio_fault(const char *what);
void conio_write(const char *p, std::size_t n);
std::size_t conio_read(int fd, unsigned char *buf, std::size_t n);
bool conio_would_wait(int fd);

#endif
