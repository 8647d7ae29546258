// The console that stands in for the old host's text window, on standard
// input and output.
//
// Promises:
//  - con_printf writes one text of the calculator whole, the text its own
//    format, checked and encoded when the program is compiled (format.h),
//    in the console's charset, chosen at the first call (conio_open).  Its
//    literal must be there at the call: con_printf is a macro that makes it
//    the template argument of con_print, the argument's type chosen among
//    none, int ("%c") and double ("%.2f").
//    "%c" writes the character argument, which must be ASCII (any other
//    value stops the program with one line on standard error), except a
//    control character that the old console showed nothing for (ESC among
//    them: a terminal would take it for the start of a control sequence);
//    "%.2f" writes the double argument by render2 (render.h).
//  - On a terminal (conio.h) the console follows the old console's cursor:
//    after each Greek letter (Ω, μ: two columns there, one or two on a
//    terminal) it puts the cursor where the old console had it, by CHA
//    (ESC [ n G), counting the columns since the last line end, that of a
//    line typed at the terminal included.  Elsewhere not a byte is added.
//  - Output is kept in one buffer and written when the buffer is full, before
//    a read of input that would wait, and when the program ends.  At the end
//    the cursor is left on a fresh row: a line end follows output that did
//    not end in one.
//  - A failed write ends the program at once with status 1 and one line on
//    standard error.
//  - con_peek(k), for k below CON_PEEK_MAX, is the k-th byte ahead of the
//    input, or -1 past its end; a read error counts as the end.  A larger k
//    is a fault of the caller: one line on standard error and the program
//    stops.  con_drop(n) consumes n bytes that con_peek has shown;
//    con_drop_line consumes the input up to and including the next line
//    end.  Any amount of input passes through a fixed buffer.
//
// In the browser the program waits for a line (conio_read) through
// Asyncify, built on the promise that no call through a function pointer
// lies on the way from main to a read: keep every call between them direct
// (the web suite checks the program for it).
#ifndef BIASCALC_CONSOLE_H
#define BIASCALC_CONSOLE_H

#include <cstddef>
#include <string>

#include "format.h"
#include "text.h"

// Writes the text t, its conversion's argument ch or v.
void con_write(const con_text &t, int ch, double v);

// A text written by its literal, the argument checked when compiled: the
// console writes the text's constants (format.h); nothing is built per call.
#define con_printf(text, ...) con_print<text>(__VA_ARGS__)

template <con_literal S>
void con_print()
{
    static_assert(con_takes<S>(CONV_NONE));
    con_write(con_encoded<S>::text, 0, 0);
}
template <con_literal S>
void con_print(int ch)
{
    static_assert(con_takes<S>(CONV_CHAR));
    con_write(con_encoded<S>::text, ch, 0);
}
template <con_literal S>
void con_print(double v)
{
    static_assert(con_takes<S>(CONV_FIXED2));
    con_write(con_encoded<S>::text, 0, v);
}

// A text without a conversion, to be kept in a table and written by
// con_write(t, 0, 0).
template <con_literal S>
constexpr const con_text &con_plain()
{
    static_assert(con_takes<S>(CONV_NONE));
    return con_encoded<S>::text;
}

void con_flush();

// The scanner looks no further ahead than an exponent's sign and digit.
enum { CON_PEEK_MAX = 16 };

// The unread input [pos, end), visible so that the conversions read it
// inline: a byte costs a compare and a load, not a call.
struct con_inbuf {
    const unsigned char *pos, *end;
};
extern con_inbuf con_in;
int con_peek_more(std::size_t k);

[[noreturn]] void con_peek_too_far();

inline int con_peek(std::size_t k)
{
    if (k >= CON_PEEK_MAX)
        con_peek_too_far();
    return k < static_cast<std::size_t>(con_in.end - con_in.pos) ? con_in.pos[k] : con_peek_more(k);
}
inline void con_drop(std::size_t n) { con_in.pos += n; }
void con_drop_line();

// For tests and benchmarks: read input from fd (resetting what was buffered),
// collect output in *sink instead of standard output (nullptr: back to it),
// and choose the charset in place of the locale's.
void con_set_input(int fd);
void con_set_sink(std::string *sink);
void con_set_charset(charset cs);

#endif
