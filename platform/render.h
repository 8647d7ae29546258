// The two-decimal rendering that stands in for the old host's "%.2f".
//
// Promises: render2 writes v into buf without a terminator and returns the
// number of bytes, at most RENDER2_MAX.
//  - NaN and infinity: "+NAN", "-NAN", "+INF", "-INF" by the sign bit.
//  - |v| < 1e16: |v| x 100 rounded to an integer, ties to even, with the point
//    before the last two digits; "-" only when that integer is not zero.
//  - |v| >= 1e16: 18 significant digits, from |v| divided in the extended
//    format by the power of ten that leaves 18 integer digits and rounded to
//    an integer, ties to even; then zeros.  At most 40 digits in all, so from
//    1e38 on one decimal (none beyond 1e39, which no result line reaches).
#ifndef BIASCALC_RENDER_H
#define BIASCALC_RENDER_H

#include <cstddef>

enum { RENDER2_MAX = 330 };

std::size_t render2(double v, char *buf);

#endif
