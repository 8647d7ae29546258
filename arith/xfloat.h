// The extended arithmetic of the calculator: the 80-bit x87 format
// (64-bit significand, 15-bit exponent), rounding to nearest, ties to even.
//
// Promises: xf is that format, with + - * / and the comparisons; every
// operation on two xf values is rounded once to it; x_widen and x_from_u64
// are exact; x_to_f32 and x_to_f64 round once, directly from the extended
// value; x_from_decimal rounds a decimal of at most X_DECIMAL_MAX digits
// once.  Exceptions stay masked: a
// zero divisor gives an infinity, an invalid operation the x87 default NaN
// (sign bit set).
//
// Where long double is that format (GCC and Clang on x86), xf is long
// double; elsewhere, or with BIASCALC_SOFT_EXTENDED, it is the software
// implementation of softx.h, giving the same bits.
#ifndef BIASCALC_XFLOAT_H
#define BIASCALC_XFLOAT_H

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The most digits that x_from_decimal takes.
enum { X_DECIMAL_MAX = 800 };

#if !defined(BIASCALC_SOFT_EXTENDED) && LDBL_MANT_DIG != 64
#define BIASCALC_SOFT_EXTENDED 1
#endif

#ifndef BIASCALC_SOFT_EXTENDED

typedef long double xf;

inline xf x_widen(float v) { return v; }
inline xf x_widen(double v) { return v; }
inline xf x_from_u64(std::uint64_t v) { return static_cast<xf>(v); }
inline float x_to_f32(xf v) { return static_cast<float>(v); }
inline double x_to_f64(xf v) { return static_cast<double>(v); }
// v must lie in [0, 2^63); the rounding mode is never changed, so this is
// round to nearest, ties to even.
inline std::uint64_t x_to_u64_even(xf v) { return static_cast<std::uint64_t>(std::llrint(v)); }

// digits (n decimal digits, an integer) x 10^exp10, by the C library's
// correctly rounding strtold.
inline xf x_from_decimal(const char *digits, std::size_t n, long long exp10, bool neg)
{
    char s[X_DECIMAL_MAX + 32];  // and a sign, "e" and the exponent
    int len = std::snprintf(s, sizeof s, "%s%.*se%lld", neg ? "-" : "", static_cast<int>(n), digits, exp10);
    return len > 0 && static_cast<std::size_t>(len) < sizeof s ? std::strtold(s, nullptr) : 0;
}

#else

#include "softx.h"

struct xf {
    softx v;
};

inline xf operator+(xf a, xf b) { return {softx_add(a.v, b.v)}; }
inline xf operator-(xf a, xf b) { return {softx_sub(a.v, b.v)}; }
inline xf operator*(xf a, xf b) { return {softx_mul(a.v, b.v)}; }
inline xf operator/(xf a, xf b) { return {softx_div(a.v, b.v)}; }
inline xf operator-(xf a) { return {softx_neg(a.v)}; }
inline bool operator==(xf a, xf b) { return softx_compare(a.v, b.v) == 0; }
inline bool operator!=(xf a, xf b) { return softx_compare(a.v, b.v) != 0; }
inline bool operator<(xf a, xf b) { return softx_compare(a.v, b.v) == -1; }
inline bool operator<=(xf a, xf b) { int c = softx_compare(a.v, b.v); return c == -1 || c == 0; }
inline bool operator>(xf a, xf b) { return softx_compare(a.v, b.v) == 1; }
inline bool operator>=(xf a, xf b) { int c = softx_compare(a.v, b.v); return c == 1 || c == 0; }

inline xf x_widen(float v) { return {softx_from_f32(v)}; }
inline xf x_widen(double v) { return {softx_from_f64(v)}; }
inline xf x_from_u64(std::uint64_t v) { return {softx_from_u64(v)}; }
inline float x_to_f32(xf v) { return softx_to_f32(v.v); }
inline double x_to_f64(xf v) { return softx_to_f64(v.v); }
inline std::uint64_t x_to_u64_even(xf v) { return softx_to_u64_even(v.v); }

static_assert(X_DECIMAL_MAX <= SOFTX_DECIMAL_DIGITS, "the software conversion must take every digit");

inline xf x_from_decimal(const char *digits, std::size_t n, long long exp10, bool neg)
{
    return {softx_from_decimal(digits, n, exp10, neg)};
}

#endif

// 10^k: exact up to 10^27 (5^27 < 2^64); beyond that each further factor of
// ten rounds, which only magnitudes past the float range need.
struct x_pow10_table {
    xf p[28];
    x_pow10_table() noexcept
    {
        p[0] = x_from_u64(1);
        for (int i = 1; i < 28; i++)
            p[i] = p[i - 1] * x_from_u64(10);
    }
};
inline const x_pow10_table x_pow10s;  // built once, before main

inline xf x_pow10(int k)
{
    xf p = x_pow10s.p[k < 27 ? k : 27];
    for (int i = 27; i < k; i++)
        p = p * x_from_u64(10);
    return p;
}

#endif
