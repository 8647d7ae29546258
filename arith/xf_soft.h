// xf as the software format of softx.h, where long double is another (or
// with BIASCALC_FORCE_SOFT_EXTENDED): the same bits as the x87 unit.  A
// part of xfloat.h, which includes it.
#ifndef BIASCALC_XF_SOFT_H
#define BIASCALC_XF_SOFT_H

#ifndef BIASCALC_XFLOAT_H
#error "include xfloat.h, which chooses the backend"
#endif

#include <cstddef>
#include <cstdint>

#include "softx.h"

// Wraps softx in a type of its own, so that expressions written for long double compile unchanged:
// each operator unwraps its operands, makes one softx call and keeps no state.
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
// Names the results it accepts instead of testing c <= 0: a result other than -1, 0 and 1 makes
// every ordering and == false, and only != true.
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
    // Moves the highest set bit of m up to bit 63; with m zero no shift would get there, and lz
    // would pass 63.
    while ((m << lz >> 63) == 0)
        lz++;
    // Bit 63 weighs 2^(exponent - 16383), so shifting by lz lowers the exponent by as much. For 10
    // = 5 x 2^1, lz is 61 and the exponent 16386: 1.25 x 2^3.
    return {{m << lz, static_cast<std::uint16_t>(16383 + 63 - lz + e2)}};
}

#endif
