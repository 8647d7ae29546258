// The software extended format's arithmetic: the operations of softx.h,
// each taking its operands apart, working on exact integers, and handing the
// result to round_to, the one rounding that serves the extended, double and
// float formats alike.  Standard C++ only: the 128-bit integers are u128.h.
#include "softx.h"

#include <cstring>
#include <utility>

#include "softx_round.h"
#include "u128.h"

namespace {

// A binary format: significand bits and the exponents of its normal range.
struct format {
    int p, emin, emax;
};
const format EXT = {64, -16382, 16383};
const format DBL = {53, -1022, 1023};
const format FLT = {24, -126, 127};

const std::uint64_t INT_BIT = std::uint64_t{1} << 63;
const std::uint64_t QUIET_BIT = std::uint64_t{1} << 62;
const softx DEFAULT_NAN = {INT_BIT | QUIET_BIT, 0xFFFF};

// A value after rounding: (-1)^sign x m with the leading bit of m at 2^top
// (m has the format's bits, fewer below its normal range); inf when it
// overflowed, a zero when m is 0.
struct rounded {
    bool sign, inf;
    std::uint64_t m;
    int top;
};

// The one rounding of every operation and narrowing: (-1)^sign x sig x 2^e,
// with sticky for anything nonzero below sig's last bit, to the format's
// precision, to nearest, ties to even; below the normal range with the
// subnormal's fewer bits; beyond it to infinity.  Callers give sig at least
// two bits more than the format keeps whenever sticky may be set.
rounded round_to(bool sign, u128 sig, int e, bool sticky, const format &f)
{
    rounded r = {sign, false, 0, 0};
    if (sig == u128())
        return r;
    int len = bitlen(sig);
    int top = e + len - 1;
    int keep = top >= f.emin ? f.p : f.p - (f.emin - top);  // from 64 down to 0 or below
    int drop = len - keep;
    r.top = top;
    if (drop <= 0) {  // exact: sig fits the kept bits
        r.m = sig.lo << -drop;
    } else if (drop <= len) {
        u128 g = sig >> (drop - 1);  // the kept bits and the guard bit: at most 65 bits
        std::uint64_t m = g.lo >> 1 | g.hi << 63;
        bool guard = (g.lo & 1) != 0;
        bool rest = sticky || low_bits_set(sig, drop - 1);
        if (guard && (rest || (m & 1) != 0)) {
            std::uint64_t all = keep == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << keep) - 1;
            if (m != all) {
                m++;
            } else {  // all ones: the carry makes a new leading bit
                m = keep == f.p ? (m >> 1) + 1 : m + 1;  // 2^(p - 1) one place up, or 2^keep
                r.top++;
            }
        }
        r.m = m;
    }  // else below half the smallest subnormal: a zero, m left 0
    if (r.m != 0 && r.top > f.emax)
        r.inf = true;
    return r;
}

softx pack_ext(const rounded &r)
{
    std::uint16_t s = r.sign ? 0x8000 : 0;
    if (r.inf)
        return {INT_BIT, static_cast<std::uint16_t>(s | 0x7FFF)};
    if (r.m == 0)
        return {0, s};
    if (r.top < EXT.emin)
        return {r.m, s};  // subnormal: the exponent field is zero
    return {r.m, static_cast<std::uint16_t>(s | (r.top + 16383))};
}

// Packs into a binary interchange format of `width` bits.
std::uint64_t pack_ieee(const rounded &r, const format &f, int width)
{
    int frac = f.p - 1;
    std::uint64_t s = r.sign ? std::uint64_t{1} << (width - 1) : 0;
    std::uint64_t maxexp = (std::uint64_t{1} << (width - 1 - frac)) - 1;
    if (r.inf)
        return s | maxexp << frac;
    if (r.m == 0)
        return s;
    if (r.top < f.emin)
        return s | r.m;
    std::uint64_t bias = maxexp >> 1;
    return s | static_cast<std::uint64_t>(r.top + static_cast<int>(bias)) << frac |
           (r.m & ((std::uint64_t{1} << frac) - 1));
}

// An operand taken apart.
struct parts {
    bool sign, nan, inf, zero, snan;
    std::uint64_t sig;
    int e;  // finite: value = sig x 2^e
};

parts unpack(softx a)
{
    parts p = {};
    p.sign = (a.se & 0x8000) != 0;
    int exp = a.se & 0x7FFF;
    p.sig = a.sig;
    if (exp == 0x7FFF) {
        p.inf = (a.sig << 1) == 0;
        p.nan = !p.inf;
        p.snan = p.nan && (a.sig & QUIET_BIT) == 0;
    } else if (a.sig == 0) {
        p.zero = true;
    } else {
        p.e = (exp == 0 ? 1 : exp) - 16383 - 63;
    }
    return p;
}

softx quiet(softx a) { return {a.sig | QUIET_BIT, a.se}; }

// The NaN that an operation with a NaN operand gives, as the x87 picks it.
softx propagate(softx a, softx b)
{
    parts pa = unpack(a), pb = unpack(b);
    if (pa.nan && pb.nan) {
        if (pa.snan != pb.snan)
            return quiet(pa.snan ? b : a);
        std::uint64_t ma = a.sig | QUIET_BIT, mb = b.sig | QUIET_BIT;
        if (ma != mb)
            return quiet(ma > mb ? a : b);
        return {ma, static_cast<std::uint16_t>((a.se & b.se & 0x8000) | 0x7FFF)};
    }
    return quiet(pa.nan ? a : b);
}

softx finish(bool sign, u128 sig, int e, bool sticky) { return pack_ext(round_to(sign, sig, e, sticky, EXT)); }

softx addsub(softx a, softx b, bool subtract)
{
    parts pa = unpack(a), pb = unpack(b);
    if (pa.nan || pb.nan)
        return propagate(a, b);
    bool sb = pb.sign != subtract;
    if (pa.inf || pb.inf) {
        if (pa.inf && pb.inf && pa.sign != sb)
            return DEFAULT_NAN;
        return pa.inf ? a : softx{INT_BIT, static_cast<std::uint16_t>((sb ? 0x8000 : 0) | 0x7FFF)};
    }
    if (pa.zero && pb.zero)
        return {0, static_cast<std::uint16_t>(pa.sign && sb ? 0x8000 : 0)};
    if (pb.zero)
        return a;
    if (pa.zero)
        return {b.sig, static_cast<std::uint16_t>((b.se & 0x7FFF) | (sb ? 0x8000 : 0))};

    // Normalized, the larger first.
    int la = bitlen64(pa.sig), lb = bitlen64(pb.sig);
    std::uint64_t ma = pa.sig << (64 - la), mb = pb.sig << (64 - lb);
    int ea = pa.e - (64 - la), eb = pb.e - (64 - lb);
    bool sa = pa.sign;
    if (ea < eb || (ea == eb && ma < mb)) {
        std::swap(ma, mb);
        std::swap(ea, eb);
        std::swap(sa, sb);
    }
    // Both at 62 bits up in 128: the smaller shifted down by the exponents'
    // difference, what falls off kept as sticky.
    int d = ea - eb;
    u128 x = u128(ma) << 62;
    u128 y;
    bool sticky = false;
    if (d < 126) {
        u128 full = u128(mb) << 62;
        y = full >> d;
        sticky = low_bits_set(full, d);
    } else {
        sticky = true;
    }
    u128 s;
    if (sa == sb) {
        s = x + y;
    } else {
        s = x - y - u128(sticky ? 1 : 0);
        if (s == u128() && !sticky)
            return {0, 0};  // an exact difference of zero is +0
    }
    return finish(sa, s, ea - 62, sticky);
}

softx inf_of(bool sign) { return {INT_BIT, static_cast<std::uint16_t>((sign ? 0x8000 : 0) | 0x7FFF)}; }
softx zero_of(bool sign) { return {0, static_cast<std::uint16_t>(sign ? 0x8000 : 0)}; }

// A value the format holds as it is, (-1)^sign x sig x 2^e with sig nonzero
// and inside the normal range (a float, a double, a 64-bit integer): only
// normalized, with nothing to round.
softx exact(bool sign, std::uint64_t sig, int e)
{
    int shift = 64 - bitlen64(sig);
    return {sig << shift, static_cast<std::uint16_t>((sign ? 0x8000 : 0) | (e - shift + 63 + 16383))};
}

}  // namespace

softx softx_add(softx a, softx b) { return addsub(a, b, false); }
softx softx_sub(softx a, softx b) { return addsub(a, b, true); }
softx softx_neg(softx a) { return {a.sig, static_cast<std::uint16_t>(a.se ^ 0x8000)}; }

softx softx_mul(softx a, softx b)
{
    parts pa = unpack(a), pb = unpack(b);
    if (pa.nan || pb.nan)
        return propagate(a, b);
    bool sign = pa.sign != pb.sign;
    if (pa.inf || pb.inf)
        return pa.zero || pb.zero ? DEFAULT_NAN : inf_of(sign);
    if (pa.zero || pb.zero)
        return zero_of(sign);
    return finish(sign, mul_64x64(pa.sig, pb.sig), pa.e + pb.e, false);
}

softx softx_div(softx a, softx b)
{
    parts pa = unpack(a), pb = unpack(b);
    if (pa.nan || pb.nan)
        return propagate(a, b);
    bool sign = pa.sign != pb.sign;
    if (pa.inf)
        return pb.inf ? DEFAULT_NAN : inf_of(sign);
    if (pb.inf)
        return zero_of(sign);
    if (pb.zero)
        return pa.zero ? DEFAULT_NAN : inf_of(sign);
    if (pa.zero)
        return zero_of(sign);
    int la = bitlen64(pa.sig), lb = bitlen64(pb.sig);
    std::uint64_t ma = pa.sig << (64 - la), mb = pb.sig << (64 - lb);
    int e = (pa.e - (64 - la)) - (pb.e - (64 - lb));
    // q = ma x 2^66 / mb, 66 or 67 bits, so there is a guard bit: the
    // integer bit, 64 bits by long division, then two more a bit at a time.
    std::uint64_t whole = ma >= mb ? 1 : 0;
    std::uint64_t r = 0;
    std::uint64_t mid = div_128_64(ma - (whole != 0 ? mb : 0), 0, mb, r);
    std::uint64_t low = 0;
    for (int i = 0; i < 2; i++) {
        std::uint64_t bit = (r >> 63) | ((r << 1) >= mb ? 1 : 0);
        r = (r << 1) - (bit != 0 ? mb : 0);
        low = low << 1 | bit;
    }
    u128 q = u128(whole) << 66 | u128(mid) << 2 | u128(low);
    return finish(sign, q, e - 66, r != 0);
}

int softx_compare(softx a, softx b)
{
    parts pa = unpack(a), pb = unpack(b);
    if (pa.nan || pb.nan)
        return 2;
    if (pa.zero && pb.zero)
        return 0;
    if (pa.sign != pb.sign)
        return pa.sign ? -1 : 1;
    int ea = a.se & 0x7FFF, eb = b.se & 0x7FFF;
    int mag = ea != eb ? (ea < eb ? -1 : 1) : a.sig != b.sig ? (a.sig < b.sig ? -1 : 1) : 0;
    return pa.sign ? -mag : mag;
}

softx softx_from_f32(float v)
{
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    bool sign = (b >> 31) != 0;
    std::uint32_t exp = b >> 23 & 0xFF, frac = b & 0x7FFFFF;
    if (exp == 0xFF)
        return frac == 0 ? inf_of(sign)
                         : softx{INT_BIT | QUIET_BIT | static_cast<std::uint64_t>(frac) << 40,
                                 static_cast<std::uint16_t>((sign ? 0x8000 : 0) | 0x7FFF)};
    if (exp == 0 && frac == 0)
        return zero_of(sign);
    std::uint64_t m = exp == 0 ? frac : (frac | 0x800000u);
    int e = (exp == 0 ? 1 : static_cast<int>(exp)) - 127 - 23;
    return exact(sign, m, e);
}

softx softx_from_f64(double v)
{
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    bool sign = (b >> 63) != 0;
    int exp = static_cast<int>(b >> 52 & 0x7FF);
    std::uint64_t frac = b & ((std::uint64_t{1} << 52) - 1);
    if (exp == 0x7FF)
        return frac == 0 ? inf_of(sign)
                         : softx{INT_BIT | QUIET_BIT | frac << 11,
                                 static_cast<std::uint16_t>((sign ? 0x8000 : 0) | 0x7FFF)};
    if (exp == 0 && frac == 0)
        return zero_of(sign);
    std::uint64_t m = exp == 0 ? frac : (frac | std::uint64_t{1} << 52);
    return exact(sign, m, (exp == 0 ? 1 : exp) - 1023 - 52);
}

softx softx_from_u64(std::uint64_t v) { return v == 0 ? zero_of(false) : exact(false, v, 0); }

float softx_to_f32(softx a)
{
    parts p = unpack(a);
    std::uint32_t b;
    if (p.nan)
        b = (p.sign ? 0x80000000u : 0) | 0x7FC00000u | static_cast<std::uint32_t>(a.sig >> 40 & 0x7FFFFF);
    else if (p.inf)
        b = (p.sign ? 0x80000000u : 0) | 0x7F800000u;
    else if (p.zero)
        b = p.sign ? 0x80000000u : 0;
    else
        b = static_cast<std::uint32_t>(pack_ieee(round_to(p.sign, u128(p.sig), p.e, false, FLT), FLT, 32));
    float v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

double softx_to_f64(softx a)
{
    parts p = unpack(a);
    std::uint64_t s = p.sign ? std::uint64_t{1} << 63 : 0, b;
    if (p.nan)
        b = s | 0x7FF8000000000000u | (a.sig >> 11 & ((std::uint64_t{1} << 52) - 1));
    else if (p.inf)
        b = s | 0x7FF0000000000000u;
    else if (p.zero)
        b = s;
    else
        b = pack_ieee(round_to(p.sign, u128(p.sig), p.e, false, DBL), DBL, 64);
    double v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

std::uint64_t softx_to_u64_even(softx a)
{
    parts p = unpack(a);
    if (p.zero || p.nan || p.inf)
        return 0;
    if (p.e >= 0)
        return p.sig << p.e;
    if (p.e < -64)
        return 0;
    // To an integer: the bits below the point against one half.
    int s = -p.e;
    std::uint64_t q = s < 64 ? p.sig >> s : 0;
    std::uint64_t rest = s < 64 ? p.sig & ((std::uint64_t{1} << s) - 1) : p.sig;
    std::uint64_t half = std::uint64_t{1} << (s - 1);
    if (rest > half || (rest == half && (q & 1) != 0))
        q++;
    return q;
}

softx softx_round(bool sign, u128 sig, int e, bool sticky) { return finish(sign, sig, e, sticky); }
