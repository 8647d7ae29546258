// The two-decimal rendering that stands in for the old host's "%.2f".
//
// Promises: render2 writes v into buf without a terminator and returns the
// number of bytes, at most RENDER2_MAX.
//  - NaN and infinity: "+NAN", "-NAN", "+INF", "-INF" by the sign bit.
//  - |v| < 1e16: |v| x 100 rounded to an integer, ties to even, with the point
//    before the last two digits; "-" only when that integer is not zero.
//  - |v| >= 1e16: 18 significant digits, from |v| divided in the extended
//    format by the power of ten that leaves 18 integer digits and rounded to
//    an integer, ties to even; then zeros.  Two decimals while the digits
//    number at most 40 in all: one decimal from 1e38 on, none from 1e39.
//    Every result line stays below 3.5e38 (a float's range); a larger double
//    is written with all its integer digits and no decimals, up to the 309
//    of the largest (1.8e308), which decides RENDER2_MAX.
#ifndef BIASCALC_RENDER_H
#define BIASCALC_RENDER_H

#include <cstddef>

// A sign, 309 integer digits; or a sign, 38 digits, the point and a decimal.
enum { RENDER2_MAX = 1 + 309 };

std::size_t render2(double v, char *buf);

#endif
