// xf as long double, where that is the x87 format: each operation one
// instruction of the unit, inline.  A part of xfloat.h, which includes it.
#ifndef BIASCALC_XF_X87_H
#define BIASCALC_XF_X87_H

#ifndef BIASCALC_XFLOAT_H
#error "include xfloat.h, which chooses the backend"
#endif

#include <cmath>
#include <cstddef>
#include <cstdint>

typedef long double xf;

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
// correctly rounding strtold.  Out of line, in xf_x87.cpp with the unit's
// set-up: a program that reads a number links that file, and so sets up
// the unit.
xf x_from_decimal(const char *digits, std::size_t n, long long exp10, bool neg);

#endif
