// The extended arithmetic of the calculator: the 80-bit x87 format
// (64-bit significand, 15-bit exponent), rounding to nearest, ties to even.
//
// Promises: xf is that format; every operation on two xf values is rounded
// once to it; x_widen is exact; x_to_f32 and x_to_f64 round once, directly
// from the extended value.  Exceptions stay masked: a zero divisor gives an
// infinity, an invalid operation the x87 default NaN (sign bit set).
#ifndef BIASCALC_XFLOAT_H
#define BIASCALC_XFLOAT_H

#include <cmath>
#include <cstdint>
#include <limits>

typedef long double xf;

static_assert(std::numeric_limits<xf>::digits == 64,
              "biascalc needs long double to be the x87 80-bit extended format "
              "(64-bit significand); this compiler's long double is not");

inline xf x_widen(float v) { return v; }
inline xf x_widen(double v) { return v; }
inline float x_to_f32(xf v) { return static_cast<float>(v); }
inline double x_to_f64(xf v) { return static_cast<double>(v); }
inline xf x_from_u64(std::uint64_t v) { return static_cast<xf>(v); }
// v must lie in [0, 2^63); the rounding mode is never changed, so this is
// round to nearest, ties to even.
inline std::uint64_t x_to_u64_even(xf v) { return static_cast<std::uint64_t>(std::llrint(v)); }

#endif
