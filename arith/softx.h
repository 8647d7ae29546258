// The 80-bit x87 extended format in software, for hosts whose long double
// is another format: a 64-bit significand with an explicit integer bit, a
// 15-bit biased exponent and a sign; round to nearest, ties to even.
//
// Promises: every operation gives the bits that the x87 unit gives with its
// exceptions masked and its precision set to 64 bits: signed zeros,
// infinities, subnormals, an invalid operation's default NaN (sign set,
// significand C000000000000000), a NaN operand propagated quieted, the one
// with the larger significand when both are NaNs.
#ifndef BIASCALC_SOFTX_H
#define BIASCALC_SOFTX_H

#include <cstddef>
#include <cstdint>

struct softx {
    std::uint64_t sig;  // bit 63 is the integer bit
    std::uint16_t se;   // bit 15 the sign, bits 0-14 the biased exponent
};

softx softx_add(softx a, softx b);
softx softx_sub(softx a, softx b);
softx softx_mul(softx a, softx b);
softx softx_div(softx a, softx b);
softx softx_neg(softx a);
// -1, 0 or 1 as a is below, equal to or above b; 2 when unordered.
int softx_compare(softx a, softx b);

softx softx_from_f32(float v);
softx softx_from_f64(double v);
softx softx_from_u64(std::uint64_t v);
float softx_to_f32(softx a);
double softx_to_f64(softx a);
// a must lie in [0, 2^63): rounded to an integer, ties to even.
std::uint64_t softx_to_u64_even(softx a);
// digits (n decimal digits, an integer) x 10^exp10, rounded once, with no
// allocation.  Any exp10 is taken: with the leading digit beyond 10^4939 or
// below 10^-4961 the answer is an infinity or a zero at once.  Inside those
// bounds the work is done in fixed integers of 423 32-bit words (two on the
// stack), which hold the largest case: SOFTX_DECIMAL_DIGITS digits, and the
// power 5^5760 that the smallest value kept with that many digits divides
// by.  Longer digit strings are cut to that many, the last made a 1 when
// anything nonzero was cut, as the calculator's scanner reduces an entry:
// the rounding is then exact wherever the cut digits cannot decide it.
const std::size_t SOFTX_DECIMAL_DIGITS = 800;
softx softx_from_decimal(const char *digits, std::size_t n, long long exp10, bool neg);

#endif
