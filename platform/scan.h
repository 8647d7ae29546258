// The input conversions that stand in for the old host's scanf, one per
// entry, reading the console's input (console.h).
//
// Promises, for con_scanf("%f", &float) and con_scanf("%d", &int16_t):
//  - White space, line ends included, is skipped first; then an optional
//    sign and decimal digits.  "%f" also takes one decimal point and an
//    exponent (e or E, an optional sign, digits), and directly after a sign
//    the upper-case words INF and NAN.  The first byte that does not fit
//    stays unread for the next conversion; so does an "e" that no exponent
//    digit follows.
//  - "%f" rounds the decimal value to the extended format, then that to the
//    nearest float: an entry of any length is converted exactly in fixed
//    memory.  Too large a magnitude gives an infinity.
//  - "%d" keeps the low 16 bits of the number, however many digits it has.
//  - Result: 1 when a number was stored; EOF at the end of input before a
//    number began; 0 when no number starts there (no digit where one must
//    be): the variable is unchanged and the rest of that line is dropped.
//  - The format is checked when the program is compiled: "%f" goes only
//    with a float, "%d" only with a 16-bit integer, and nothing else
//    compiles (the error names con_fault::conversion_does_not_match_the_argument).
#ifndef BIASCALC_SCAN_H
#define BIASCALC_SCAN_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "format.h"

// A conversion that takes a T: the one format that goes with it.
template <class T>
struct con_scan_format {
    // Not explicit: a literal at the call is the format.
    template <std::size_t N>
    // cppcheck-suppress noExplicitConstructor
    consteval con_scan_format(const char (&s)[N])
    {
        const char *want = wanted();
        for (std::size_t i = 0; i < N; i++) {
            if (s[i] != want[i])
                con_fault::conversion_does_not_match_the_argument();
            if (s[i] == '\0')
                return;
        }
        con_fault::conversion_does_not_match_the_argument();
    }

private:
    static consteval const char *wanted();
};

template <>
consteval const char *con_scan_format<float>::wanted() { return "%f"; }
template <>
consteval const char *con_scan_format<std::int16_t>::wanted() { return "%d"; }

int con_scanf(con_scan_format<float> fmt, float *v);
int con_scanf(con_scan_format<std::int16_t> fmt, std::int16_t *v);

#endif
