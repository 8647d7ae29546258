// The extended arithmetic of the calculator: the 80-bit x87 format
// (64-bit significand, 15-bit exponent), rounding to nearest, ties to even.
//
// Promises: xf is that format, with + - * / and the comparisons; every
// operation on two xf values is rounded once to it; x_widen and x_from_u64
// are exact; x_to_f32 and x_to_f64 round once, directly from the extended
// value; x_from_decimal rounds a decimal of at most X_DECIMAL_MAX digits
// once; x_pow10(k) is 10^k for 0 <= k <= X_POW10_MAX, exact up to
// 10^X_POW10_EXACT, each further factor of ten rounded; a k outside is a fault
// of the caller (one line on standard error, and an abort).  Exceptions stay
// masked: a zero divisor gives an infinity, an invalid operation the x87
// default NaN (sign bit set).
//
// Where long double is that format (GCC and Clang on x86), xf is long
// double (xf_x87.h), and the x87 unit is set up before any static
// initialiser of the program, whatever the host's start left it: 64-bit
// precision, round to nearest, every exception masked.
// Elsewhere, or with BIASCALC_FORCE_SOFT_EXTENDED, xf is the software
// implementation of softx.h (xf_soft.h), giving the same bits.  Nothing here
// depends on the order in which files are initialised: the power table is a
// constant.
//
// This is the one header to include; it includes the backend in use.
#ifndef BIASCALC_XFLOAT_H
#define BIASCALC_XFLOAT_H

#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The most digits that x_from_decimal takes; the largest power of ten, the
// first above every double (render.cpp counts a double's digits with them);
// the largest that the format holds exactly: 10^27 = 5^27 x 2^27, and
// 5^27 < 2^64 <= 5^28.
enum { X_DECIMAL_MAX = 800, X_POW10_MAX = 309, X_POW10_EXACT = 27 };

// BIASCALC_SOFT_EXTENDED: the software format is in use, forced
// (BIASCALC_FORCE_SOFT_EXTENDED) or because long double is another.
#if defined(BIASCALC_FORCE_SOFT_EXTENDED) || LDBL_MANT_DIG != 64 || !defined(__GNUC__) || \
    !(defined(__i386__) || defined(__x86_64__))
#define BIASCALC_SOFT_EXTENDED 1
#endif

// Each gives xf, its operators, x_exact (m x 2^e2, exact, at compile time),
// x_widen, x_from_u64, x_to_f32, x_to_f64, x_to_u64_even (v in [0, 2^63),
// ties to even) and x_from_decimal.
#ifdef BIASCALC_SOFT_EXTENDED
#include "xf_soft.h"
#else
#include "xf_x87.h"
#endif

struct x_pow10_table {
    xf p[X_POW10_EXACT + 1];
};

// 10^k = 5^k x 2^k, each exact.
constexpr x_pow10_table x_pow10_make()
{
    x_pow10_table t = {};
    std::uint64_t five = 1;
    for (int k = 0; k <= X_POW10_EXACT; k++, five *= 5)
        t.p[k] = x_exact(five, k);
    return t;
}
inline constexpr x_pow10_table x_pow10s = x_pow10_make();

[[noreturn]] inline void x_pow10_out_of_range(int k)
{
    std::fprintf(stderr, "biascalc: x_pow10(%d) is outside 0..%d\n", k, static_cast<int>(X_POW10_MAX));
    std::abort();
}

inline xf x_pow10(int k)
{
    if (k < 0 || k > X_POW10_MAX)
        x_pow10_out_of_range(k);
    xf p = x_pow10s.p[k < X_POW10_EXACT ? k : X_POW10_EXACT];
    for (int i = X_POW10_EXACT; i < k; i++)
        p = p * x_from_u64(10);
    return p;
}

#endif
