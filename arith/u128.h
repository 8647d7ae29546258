// An unsigned 128-bit integer in standard C++ (two 64-bit halves), with
// only what the software extended format needs: shifts, + and -, the
// comparisons, bit length, the full product of two 64-bit numbers and the
// division of a 128-bit number by a normalized 64-bit one.
//
// Promises: arithmetic modulo 2^128, as unsigned integers behave; shift
// counts from 0 to 127; no compiler extension, so any C++17 compiler
// builds it.
#ifndef BIASCALC_U128_H
#define BIASCALC_U128_H

#include <cstdint>

struct u128 {
    std::uint64_t hi, lo;  // zero unless given
    constexpr u128() : hi(0), lo(0) {}
    constexpr explicit u128(std::uint64_t v) : hi(0), lo(v) {}
    constexpr u128(std::uint64_t h, std::uint64_t l) : hi(h), lo(l) {}
};

inline bool operator==(u128 a, u128 b) { return a.hi == b.hi && a.lo == b.lo; }
inline bool operator!=(u128 a, u128 b) { return !(a == b); }
inline bool operator<(u128 a, u128 b) { return a.hi != b.hi ? a.hi < b.hi : a.lo < b.lo; }

inline u128 operator+(u128 a, u128 b)
{
    std::uint64_t lo = a.lo + b.lo;
    return {a.hi + b.hi + (lo < a.lo ? 1 : 0), lo};
}

inline u128 operator-(u128 a, u128 b) { return {a.hi - b.hi - (a.lo < b.lo ? 1 : 0), a.lo - b.lo}; }
inline u128 operator|(u128 a, u128 b) { return {a.hi | b.hi, a.lo | b.lo}; }

inline u128 operator<<(u128 a, int n)
{
    if (n == 0)
        return a;
    if (n >= 64)
        return {a.lo << (n - 64), 0};
    return {a.hi << n | a.lo >> (64 - n), a.lo << n};
}

inline u128 operator>>(u128 a, int n)
{
    if (n == 0)
        return a;
    if (n >= 64)
        return {0, a.hi >> (n - 64)};
    return {a.hi >> n, a.lo >> n | a.hi << (64 - n)};
}

// Whether any of the low n bits is set, n from 0 to 128.
inline bool low_bits_set(u128 a, int n)
{
    if (n <= 0)
        return false;
    if (n < 64)
        return (a.lo & ((std::uint64_t{1} << n) - 1)) != 0;
    if (n < 128)
        return a.lo != 0 || (a.hi & ((std::uint64_t{1} << (n - 64)) - 1)) != 0;
    return a.lo != 0 || a.hi != 0;
}

// The number of bits up to the highest set one, 0 for 0: the bits below
// the highest all set, a multiplication by a de Bruijn sequence sends each
// of the 64 such numbers to its own top six bits, and a table answers.
const std::uint64_t DE_BRUIJN = 0x03F79D71B4CB0A89u;

struct bitlen_table {
    unsigned char len[64];
    bool distinct;
    constexpr bitlen_table() : len(), distinct(true)
    {
        bool seen[64] = {};
        for (int k = 1; k <= 64; k++) {
            std::uint64_t ones = k == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << k) - 1;
            int at = static_cast<int>((ones * DE_BRUIJN) >> 58);
            distinct = distinct && !seen[at];
            seen[at] = true;
            len[at] = static_cast<unsigned char>(k);
        }
    }
};
constexpr bitlen_table BITLEN;
static_assert(BITLEN.distinct, "each bit length has its own index");

inline int bitlen64(std::uint64_t v)
{
    if ((v >> 63) != 0)  // a normalized significand, the usual case
        return 64;
    if (v == 0)
        return 0;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    v |= v >> 32;
    return BITLEN.len[(v * DE_BRUIJN) >> 58];
}

inline int bitlen(u128 a) { return a.hi != 0 ? 64 + bitlen64(a.hi) : bitlen64(a.lo); }

// a x b in full.
inline u128 mul_64x64(std::uint64_t a, std::uint64_t b)
{
    const std::uint64_t M = 0xFFFFFFFFu;
    std::uint64_t a0 = a & M, a1 = a >> 32, b0 = b & M, b1 = b >> 32;
    std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    std::uint64_t mid = (p00 >> 32) + (p01 & M) + (p10 & M);  // below 3 x 2^32: no overflow
    return {p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32), mid << 32 | (p00 & M)};
}

// (hi x 2^64 + lo) / d for a d with its top bit set and hi < d, so that the
// quotient fits 64 bits: long division in two 32-bit digits.  Each digit is
// guessed from the divisor's top half; with the lower half the guess is at
// most two too large, and one comparison with that half makes it exact
// (the first correction without a branch, the second rare).  rem gets the
// remainder.
inline std::uint64_t div_128_64(std::uint64_t hi, std::uint64_t lo, std::uint64_t d, std::uint64_t &rem)
{
    const std::uint64_t B = std::uint64_t{1} << 32;
    const std::uint64_t d1 = d >> 32, d0 = d & (B - 1);
    const std::uint64_t next[2] = {lo >> 32, lo & (B - 1)};
    std::uint64_t u = hi;  // the running remainder, below d
    std::uint64_t q = 0;
    for (std::uint64_t n : next) {
        std::uint64_t digit = u / d1, r = u % d1;
        if (digit >= B) {  // only when u's top half equals d1
            digit = B - 1;
            r = u - digit * d1;
        }
        if (r < B) {
            std::uint64_t over = digit * d0 > (r << 32 | n) ? 1 : 0;
            digit -= over;
            r += over != 0 ? d1 : 0;
            if (over != 0 && r < B && digit * d0 > (r << 32 | n))
                digit--;
        }
        // (u x 2^32 + n) - digit x d is below d: exact modulo 2^64.
        u = (u << 32 | n) - digit * d;
        q = q << 32 | digit;
    }
    rem = u;
    return q;
}

#endif
