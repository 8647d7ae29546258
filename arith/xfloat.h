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
// double, and the x87 unit is set up before any static initialiser of the
// program, whatever the host's start left it: 64-bit precision, round to
// nearest, every exception masked.
// Elsewhere, or with BIASCALC_FORCE_SOFT_EXTENDED, xf is the software
// implementation of softx.h, giving the same bits.  Nothing here depends on
// the order in which files are initialised: the power table is a constant.
#ifndef BIASCALC_XFLOAT_H
#define BIASCALC_XFLOAT_H

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

#ifndef BIASCALC_SOFT_EXTENDED

typedef long double xf;

// The x87 control word: 64-bit precision, round to nearest, all six
// exceptions masked.  Some hosts start programs at 53-bit precision, which
// changes printed digits.  Set by a constructor of the first priority that
// a program may use (101), which runs before every static initialiser of
// the default priority, in whatever file and order; each file that
// includes this header has its own copy, all making the same setting.
__attribute__((constructor(101))) static void x87_set_up()
{
    const unsigned short cw = 0x037F;
    __asm__ volatile("fldcw %0" : : "m"(cw));
}

constexpr xf x_exact(std::uint64_t m, int e2)  // m x 2^e2, 0 <= e2 < 64
{
    return static_cast<xf>(m) * static_cast<xf>(std::uint64_t{1} << e2);
}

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

constexpr xf x_exact(std::uint64_t m, int e2)  // m x 2^e2, m > 0
{
    int lz = 0;
    while ((m << lz >> 63) == 0)
        lz++;
    return {{m << lz, static_cast<std::uint16_t>(16383 + 63 - lz + e2)}};
}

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
