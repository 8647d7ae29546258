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
//  - Any other format is a fault of the caller: a line on standard error and
//    the program aborts.
#ifndef BIASCALC_SCAN_H
#define BIASCALC_SCAN_H

#include <cstdint>
#include <cstdio>

int con_scanf(const char *fmt, float *v);
int con_scanf(const char *fmt, std::int16_t *v);

#endif
