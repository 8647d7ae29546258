/*
 * Does arithmetic in the 64-bit-significand extended format with integers alone. An operation
 * unpacks its operands, settles NaNs, infinities and zeros first, then forms an integer
 * significand in 128 bits plus a sticky flag for any nonzero tail. That goes to round_to, and
 * pack_ext or pack_ieee turns the result into bits, so a finite result is rounded just once.
 * Decimal input takes the same last step after its digits and power of ten have been worked out in
 * vectors of 32-bit words. Nothing is kept between calls.
 */
#include "softx.h"

#include <cstring>
#include <utility>
#include <vector>

namespace {

typedef unsigned __int128 u128;

// A binary format: significand bits and the exponents of its normal range.
struct format {
    // The precision p counts the leading bit; emin and emax are exponents of that bit, not biased
    // fields.
    int p, emin, emax;
};
const format EXT = {64, -16382, 16383};
const format DBL = {53, -1022, 1023};
const format FLT = {24, -126, 127};

// The extended format stores its leading 1 explicitly in bit 63, so the bit that marks a NaN as
// quiet is bit 62.
const std::uint64_t INT_BIT = std::uint64_t{1} << 63;
const std::uint64_t QUIET_BIT = std::uint64_t{1} << 62;
const softx DEFAULT_NAN = {INT_BIT | QUIET_BIT, 0xFFFF};

int bitlen(u128 v)
{
    // Zero is tested apart because __builtin_clzll is undefined for it; the length of zero is 0.
    std::uint64_t hi = static_cast<std::uint64_t>(v >> 64), lo = static_cast<std::uint64_t>(v);
    return hi != 0 ? 128 - __builtin_clzll(hi) : lo != 0 ? 64 - __builtin_clzll(lo) : 0;
}

// A finite value (-1)^sign x m x 2^q after rounding; inf when it overflowed.
struct rounded {
    // When inf is set, m and q carry no meaning, so both packers test inf first.
    bool sign, inf;
    std::uint64_t m;
    int q;
    int top() const { return q + bitlen(m) - 1; }  // the exponent of the leading bit
};

// The one rounding of every operation and narrowing: (-1)^sign x sig x 2^e,
// with sticky for anything nonzero below sig's last bit, to the format's
// precision, to nearest, ties to even; below the normal range with the
// subnormal's fewer bits; beyond it to infinity.  Callers give sig at least
// two bits more than the format keeps whenever sticky may be set.
rounded round_to(bool sign, u128 sig, int e, bool sticky, const format &f)
{
    rounded r = {sign, false, 0, 0};
    if (sig == 0)
        return r;
    int len = bitlen(sig);
    int top = e + len - 1;
    // Below emin each step down costs one bit. For FLT a leading bit at -149 keeps 24 - 23 = 1
    // bit, and one at -150 keeps none: exactly 2^-150 is then a tie that goes to zero, while
    // anything above it rounds up to 2^-149.
    int keep = top >= f.emin ? f.p : f.p - (f.emin - top);
    // The exponent of the last kept bit. For subnormals it works out to the constant emin - p + 1,
    // the format's smallest step.
    r.q = top - keep + 1;
    int drop = len - keep;
    // Nothing is cut off here and sticky is not looked at, which is why callers owe the two extra
    // bits.
    if (drop <= 0) {
        r.m = static_cast<std::uint64_t>(sig << -drop);
    } else {
        // When drop exceeds len the value is under half the smallest subnormal: guard stays false
        // and the result is zero. The comparisons with len and 128 also keep the shift counts
        // below the width of the type, beyond which a shift is undefined.
        bool guard = drop <= len && ((sig >> (drop - 1)) & 1) != 0;
        bool rest = sticky || (drop > 1 && drop <= 128 && (sig & ((static_cast<u128>(1) << (drop - 1)) - 1)) != 0) ||
                    (drop > 128);
        u128 m = drop >= 128 ? 0 : sig >> drop;
        if (guard && (rest || (m & 1) != 0))
            m++;
        // All ones rounded up give 2^p, so the bit shifted out is zero. A subnormal that carries
        // needs no shift: with q unchanged it may become the smallest normal number, and top()
        // then reports emin.
        if (keep == f.p && bitlen(m) > f.p) {  // carried into a new bit
            m >>= 1;
            r.q++;
        }
        r.m = static_cast<std::uint64_t>(m);
    }
    // Tested after rounding, since the carry itself can push the value past emax.
    if (r.m != 0 && r.top() > f.emax)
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
    if (r.top() < EXT.emin)
        return {r.m, s};  // subnormal: the exponent field is zero
    // A normal m has bit 63 set and is stored whole, leading bit included.
    return {r.m, static_cast<std::uint16_t>(s | (r.top() + 16383))};
}

// Packs into a binary interchange format of `width` bits.
std::uint64_t pack_ieee(const rounded &r, const format &f, int width)
{
    int frac = f.p - 1;
    std::uint64_t s = r.sign ? std::uint64_t{1} << (width - 1) : 0;
    // The exponent field's all-ones value, from which the bias follows: for FLT in 32 bits frac is
    // 23, maxexp 255 and bias 127, so 1.0 (m = 2^23, q = -23) packs as 0x3F800000.
    std::uint64_t maxexp = (std::uint64_t{1} << (width - 1 - frac)) - 1;
    if (r.inf)
        return s | maxexp << frac;
    if (r.m == 0)
        return s;
    if (r.top() < f.emin)
        return s | r.m;
    std::uint64_t bias = maxexp >> 1;
    // The mask removes the leading bit, which these formats imply rather than store.
    return s | static_cast<std::uint64_t>(r.top() + static_cast<int>(bias)) << frac |
           (r.m & ((std::uint64_t{1} << frac) - 1));
}

// An operand taken apart.
struct parts {
    // At most one of nan, inf and zero is set, and snan only along with nan; e counts only when
    // none of them is.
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
        // The shift discards the integer bit, so only the fraction decides between infinity and
        // NaN.
        p.inf = (a.sig << 1) == 0;
        p.nan = !p.inf;
        p.snan = p.nan && (a.sig & QUIET_BIT) == 0;
    } else if (a.sig == 0) {
        p.zero = true;
    } else {
        // The significand is read as an integer, hence the 63: 1.0 has field 16383 and sig 2^63,
        // giving e = -63. Field 0 has the same scale as field 1.
        p.e = (exp == 0 ? 1 : exp) - 16383 - 63;
    }
    return p;
}

softx quiet(softx a) { return {a.sig | QUIET_BIT, a.se}; }

// The NaN that an operation with a NaN operand gives, as the x87 picks it.
softx propagate(softx a, softx b)
{
    // At least one operand must be a NaN. Of a signalling and a quiet one the quiet one wins;
    // otherwise the larger significand does, and equal ones give a negative result only if both
    // are negative.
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
    // Subtraction is addition with b's sign flipped. NaNs have already left, so their sign is not
    // touched.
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
    int la = bitlen(pa.sig), lb = bitlen(pb.sig);
    // Subnormals are shifted up too, so that exponent and then significand order the magnitudes.
    std::uint64_t ma = pa.sig << (64 - la), mb = pb.sig << (64 - lb);
    int ea = pa.e - (64 - la), eb = pb.e - (64 - lb);
    bool sa = pa.sign;
    // With the larger first, x - y cannot wrap and the result takes the sign in sa.
    if (ea < eb || (ea == eb && ma < mb)) {
        std::swap(ma, mb);
        std::swap(ea, eb);
        std::swap(sa, sb);
    }
    int d = ea - eb;
    // Both terms stay below 2^126, so their sum fits. The 62 zero bits beneath mean that y loses
    // bits only when d exceeds 62, and then a subtraction cancels at most one leading bit, leaving
    // round_to ample guard bits.
    u128 x = static_cast<u128>(ma) << 62;
    u128 y = 0;
    bool sticky = false;
    if (d < 126) {
        u128 full = static_cast<u128>(mb) << 62;
        y = full >> d;
        sticky = d > 0 && (full & ((static_cast<u128>(1) << d) - 1)) != 0;
    } else {
        sticky = true;
    }
    u128 s;
    if (sa == sb) {
        s = x + y;
    } else {
        // The lost tail made y too small, so one more unit is taken and sticky stands for what
        // remains: 16 - 3.25 becomes 16 - 3 - 1 = 12 with a tail, for 12.75.
        s = x - y - (sticky ? 1 : 0);
        if (s == 0 && !sticky)
            return {0, 0};  // an exact difference of zero is +0
    }
    return finish(sa, s, ea - 62, sticky);
}

softx inf_of(bool sign) { return {INT_BIT, static_cast<std::uint16_t>((sign ? 0x8000 : 0) | 0x7FFF)}; }
softx zero_of(bool sign) { return {0, static_cast<std::uint16_t>(sign ? 0x8000 : 0)}; }

// The decimal conversion's big integers: little-endian 32-bit words.
typedef std::vector<std::uint32_t> big;

void big_mul_small(big &a, std::uint32_t m, std::uint32_t add)
{
    std::uint64_t carry = add;
    for (std::uint32_t &w : a) {
        // Cannot overflow: the largest product plus the largest carry is still below 2^64.
        std::uint64_t t = static_cast<std::uint64_t>(w) * m + carry;
        w = static_cast<std::uint32_t>(t);
        carry = t >> 32;
    }
    if (carry != 0)
        a.push_back(static_cast<std::uint32_t>(carry));
}

int big_bitlen(const big &a)
{
    // Leading words may be zero, as big_shl and big_sub leave them, so the size alone does not
    // give the length.
    for (std::size_t i = a.size(); i-- > 0;)
        if (a[i] != 0)
            return static_cast<int>(i * 32) + 32 - __builtin_clz(a[i]);
    return 0;
}

bool big_bit(const big &a, int i)
{
    std::size_t w = static_cast<std::size_t>(i) / 32;
    return w < a.size() && ((a[w] >> (i % 32)) & 1) != 0;
}

big big_shl(const big &a, int n)
{
    // The extra word takes the bits that spill out of the top one.
    big r(a.size() + static_cast<std::size_t>(n) / 32 + 1, 0);
    int ws = n / 32, bs = n % 32;
    for (std::size_t i = 0; i < a.size(); i++) {
        std::uint64_t v = static_cast<std::uint64_t>(a[i]) << bs;
        r[i + static_cast<std::size_t>(ws)] |= static_cast<std::uint32_t>(v);
        r[i + static_cast<std::size_t>(ws) + 1] |= static_cast<std::uint32_t>(v >> 32);
    }
    return r;
}

// a >= b
bool big_ge(const big &a, const big &b)
{
    std::size_t n = a.size() > b.size() ? a.size() : b.size();
    for (std::size_t i = n; i-- > 0;) {
        std::uint32_t x = i < a.size() ? a[i] : 0, y = i < b.size() ? b[i] : 0;
        if (x != y)
            return x > y;
    }
    return true;
}

// Needs a >= b, which the division checks with big_ge before each call; the final borrow is
// dropped.
void big_sub(big &a, const big &b)
{
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < a.size(); i++) {
        std::int64_t t = static_cast<std::int64_t>(a[i]) - (i < b.size() ? b[i] : 0) - borrow;
        borrow = t < 0 ? 1 : 0;
        a[i] = static_cast<std::uint32_t>(t + (borrow << 32));
    }
}

bool big_zero(const big &a)
{
    for (std::uint32_t w : a)
        if (w != 0)
            return false;
    return true;
}

big pow10_big(int k)
{
    // Nine digits go at a time because 10^9 is the largest power of ten that fits a word.
    big p(1, 1);
    for (; k >= 9; k -= 9)
        big_mul_small(p, 1000000000u, 0);
    for (; k > 0; k--)
        big_mul_small(p, 10, 0);
    return p;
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
    // The product of two 64-bit significands is exact in 128 bits, so there is no tail, and
    // round_to copes with unnormalized subnormals.
    return finish(sign, static_cast<u128>(pa.sig) * pb.sig, pa.e + pb.e, false);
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
    // With both normalized, the first quotient is at least 2^63, so the two added bits make at
    // least 66: the 64 kept and the two that round_to asks for.
    int la = bitlen(pa.sig), lb = bitlen(pb.sig);
    std::uint64_t ma = pa.sig << (64 - la), mb = pb.sig << (64 - lb);
    int e = (pa.e - (64 - la)) - (pb.e - (64 - lb));
    u128 num = static_cast<u128>(ma) << 64;
    u128 q = num / mb, r = num % mb;
    q = q << 2 | (r << 2) / mb;  // two more bits, so there is a guard bit
    r = (r << 2) % mb;
    return finish(sign, q, e - 66, r != 0);
}

int softx_compare(softx a, softx b)
{
    parts pa = unpack(a), pb = unpack(b);
    // 2 means unordered; a caller that tests only for a positive answer would take a NaN as
    // greater.
    if (pa.nan || pb.nan)
        return 2;
    if (pa.zero && pb.zero)
        return 0;
    if (pa.sign != pb.sign)
        return pa.sign ? -1 : 1;
    // For normalized values the exponent field, then the significand, orders magnitudes, infinity
    // included; the order turns round for two negatives.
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
    // The payload moves up to sit just below the integer bit, and a signalling NaN comes out
    // quiet.
    if (exp == 0xFF)
        return frac == 0 ? inf_of(sign)
                         : softx{INT_BIT | QUIET_BIT | static_cast<std::uint64_t>(frac) << 40,
                                 static_cast<std::uint16_t>((sign ? 0x8000 : 0) | 0x7FFF)};
    if (exp == 0 && frac == 0)
        return zero_of(sign);
    std::uint64_t m = exp == 0 ? frac : (frac | 0x800000u);
    // Float subnormals use the exponent of field 1. The widening is exact, as finish has 64 bits
    // for at most 24.
    int e = (exp == 0 ? 1 : static_cast<int>(exp)) - 127 - 23;
    return finish(sign, m, e, false);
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
    return finish(sign, m, (exp == 0 ? 1 : exp) - 1023 - 52, false);
}

softx softx_from_u64(std::uint64_t v) { return v == 0 ? zero_of(false) : finish(false, v, 0, false); }

float softx_to_f32(softx a)
{
    parts p = unpack(a);
    std::uint32_t b;
    // Keeps the top 23 payload bits, the reverse of the shift in softx_from_f32, and forces the
    // quiet bit.
    if (p.nan)
        b = (p.sign ? 0x80000000u : 0) | 0x7FC00000u | static_cast<std::uint32_t>(a.sig >> 40 & 0x7FFFFF);
    else if (p.inf)
        b = (p.sign ? 0x80000000u : 0) | 0x7F800000u;
    else if (p.zero)
        b = p.sign ? 0x80000000u : 0;
    else
        b = static_cast<std::uint32_t>(pack_ieee(round_to(p.sign, p.sig, p.e, false, FLT), FLT, 32));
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
        b = pack_ieee(round_to(p.sign, p.sig, p.e, false, DBL), DBL, 64);
    double v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

std::uint64_t softx_to_u64_even(softx a)
{
    // The sign is not consulted, so this is for values from 0 to below 2^64.
    parts p = unpack(a);
    if (p.zero || p.nan || p.inf)
        return 0;
    if (p.e >= 0)
        return p.sig << p.e;
    // Such a value is below 2^64 x 2^-65, one half, and rounds to zero.
    if (p.e < -64)
        return 0;
    int s = -p.e;
    // Widened because s can be 64, too far a shift for a 64-bit type.
    u128 m = p.sig;
    std::uint64_t q = static_cast<std::uint64_t>(m >> s);
    u128 rest = m & ((static_cast<u128>(1) << s) - 1), half = static_cast<u128>(1) << (s - 1);
    // A tie goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    if (rest > half || (rest == half && (q & 1) != 0))
        q++;
    return q;
}

softx softx_from_decimal(const char *digits, std::size_t n, long long exp10, bool neg)
{
    big d(1, 0);
    for (std::size_t i = 0; i < n; i++)
        big_mul_small(d, 10, static_cast<std::uint32_t>(digits[i] - '0'));
    // Must precede the magnitude tests, or a zero with a huge exponent would come out as infinity.
    if (big_zero(d))
        return zero_of(neg);
    // Magnitudes far beyond the format: the leading digit's power of ten.
    long long lead = exp10 + static_cast<long long>(n);
    // The value is 0.d1d2... x 10^lead, so "15" with exp10 -1 has lead 1. The cutoffs also bound
    // the powers of ten built below; this one counts on a nonzero first digit.
    if (lead > 4940)
        return inf_of(neg);
    if (lead < -4960)
        return zero_of(neg);
    int e = static_cast<int>(exp10);
    if (e >= 0) {
        big v = d;
        big p = pow10_big(e);
        // v = d x 10^e by schoolbook multiplication
        big prod(v.size() + p.size() + 1, 0);
        for (std::size_t i = 0; i < v.size(); i++) {
            std::uint64_t carry = 0;
            for (std::size_t j = 0; j < p.size(); j++) {
                // Product, earlier word and carry together reach at most 2^64 - 1, so t cannot
                // overflow.
                std::uint64_t t = static_cast<std::uint64_t>(v[i]) * p[j] + prod[i + j] + carry;
                prod[i + j] = static_cast<std::uint32_t>(t);
                carry = t >> 32;
            }
            prod[i + p.size()] += static_cast<std::uint32_t>(carry);
        }
        int len = big_bitlen(prod);
        // Keeps the top 66 bits, two more than the format; the loop below folds the rest into
        // sticky.
        int shift = len > 66 ? len - 66 : 0;
        u128 top = 0;
        for (int i = len - 1; i >= shift; i--)
            top = top << 1 | (big_bit(prod, i) ? 1 : 0);
        bool sticky = false;
        for (int i = 0; i < shift && !sticky; i++)
            sticky = big_bit(prod, i);
        return finish(neg, top, shift, sticky);
    }
    // Scales d by 2^k before dividing, to get quotient bits enough for rounding. For 1.5, d = 15
    // and p = 10 have four bits each, so k is 68 and the quotient is 1.5 x 2^68, with no
    // remainder; finish takes the scale back through -k.
    big p = pow10_big(-e);
    int k = 68 + big_bitlen(p) - big_bitlen(d);
    if (k < 0)
        k = 0;
    big num = big_shl(d, k);
    // The quotient has at most 70 bits: long division a bit at a time.
    u128 q = 0;
    int qbits = big_bitlen(num) - big_bitlen(p) + 1;
    for (int i = qbits; i >= 0; i--) {
        big sh = big_shl(p, i);
        if (big_ge(num, sh)) {
            big_sub(num, sh);
            q |= static_cast<u128>(1) << i;
        }
    }
    // What is left in num is the remainder, and if nonzero it lies below the quotient's last bit.
    return finish(neg, q, -k, !big_zero(num));
}
