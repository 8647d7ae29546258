// softx_from_decimal: a decimal entry to the software extended format,
// rounded once, with no allocation.
//
// The value digits x 10^exp10 is digits x 5^exp10 x 2^exp10: the factor of
// two is only the binary exponent, so the exact integer work is with powers
// of five.  Upward, digits x 5^e is an integer whose top words and a sticky
// bit go to the rounding.  Downward, the quotient digits / 5^k is taken by
// long division to between 66 and 98 bits, the remainder's being nonzero
// its sticky bit.  The integers are fixed arrays sized below for the
// largest entry that gets this far.
#include <cstring>

#include "softx.h"
#include "softx_round.h"

namespace {

// With lead = exp10 + n the value lies in [10^(lead - 1), 10^lead).  For a
// lead above LEAD_MAX it is 10^4940 or more, beyond the format's largest
// (about 1.19 x 10^4932): infinity.  For one below LEAD_MIN it is under
// 10^-4961, not half the smallest subnormal (about 3.6 x 10^-4951): zero.
constexpr long long LEAD_MAX = 4940, LEAD_MIN = -4960;

// Upper bounds on the bits of 5^k and of an n-digit number (log2 5 and
// log2 10 rounded up in the tenth decimal).
constexpr long long pow5_bits(long long k) { return k * 2321928095LL / 1000000000LL + 1; }
constexpr long long digit_bits(long long n) { return n * 3321928095LL / 1000000000LL + 1; }
constexpr long long words(long long bits) { return (bits + 31) / 32; }
constexpr long long larger(long long a, long long b) { return a > b ? a : b; }

constexpr long long MAX_DIGITS = static_cast<long long>(SOFTX_DECIMAL_DIGITS);
// The quotient of the downward case: at least two bits more than the 64
// kept, so that the rounding has its guard bit, and at most a word more.
constexpr int QUOTIENT_MIN = 66, QUOTIENT_MAX = QUOTIENT_MIN + 32;

// Upward: digits x 5^e with n digits and n + e <= LEAD_MAX, the largest.
constexpr long long upward_bits()
{
    long long most = 0;
    for (long long n = 1; n <= MAX_DIGITS; n++)
        most = larger(most, digit_bits(n) + pow5_bits(LEAD_MAX - n));
    return most;
}
// Downward: the divisor 5^k with k = n - lead up to MAX_DIGITS - LEAD_MIN;
// the dividend has the divisor's bits and the quotient's, and one word more
// once the division has normalized it.
constexpr long long DIVISOR_BITS = pow5_bits(MAX_DIGITS - LEAD_MIN);
constexpr long long DIVIDEND_WORDS = words(DIVISOR_BITS + QUOTIENT_MAX) + 1;

// 423 words: the 13,375 bits of 5^5760 and the quotient's 98, normalized.
constexpr long long CAPACITY = larger(larger(words(digit_bits(MAX_DIGITS)), words(upward_bits())), DIVIDEND_WORDS);
static_assert(CAPACITY == DIVIDEND_WORDS, "the downward dividend is the largest integer");
static_assert(CAPACITY == 423, "softx.h states the capacity");

// A nonnegative integer in little-endian 32-bit words, w[n - 1] nonzero
// (n == 0 for zero).  Only the first n words are ever read.
struct big {
    std::uint32_t w[CAPACITY];
    int n;
};

int bitlen32(std::uint32_t v) { return bitlen64(v); }

int bitlen(const big &a) { return a.n == 0 ? 0 : 32 * (a.n - 1) + bitlen32(a.w[a.n - 1]); }

// a = a x m + add
void mul_add(big &a, std::uint32_t m, std::uint32_t add)
{
    std::uint64_t carry = add;
    for (int i = 0; i < a.n; i++) {
        std::uint64_t t = std::uint64_t{a.w[i]} * m + carry;
        a.w[i] = static_cast<std::uint32_t>(t);
        carry = t >> 32;
    }
    if (carry != 0)
        a.w[a.n++] = static_cast<std::uint32_t>(carry);
}

// a = a x 5^k, thirteen factors of five at a time (5^13 < 2^32).
void mul_pow5(big &a, long long k)
{
    const std::uint32_t P13 = 1220703125u;
    for (; k >= 13; k -= 13)
        mul_add(a, P13, 0);
    std::uint32_t p = 1;
    for (; k > 0; k--)
        p *= 5;
    if (p != 1)
        mul_add(a, p, 0);
}

// The integer of n decimal digits, nine at a time.
void from_digits(big &a, const char *digits, std::size_t n)
{
    a.n = 0;
    std::size_t i = 0;
    while (i < n) {
        std::size_t take = i == 0 && n % 9 != 0 ? n % 9 : 9;
        std::uint32_t chunk = 0, scale = 1;
        for (std::size_t j = 0; j < take; j++, i++) {
            chunk = chunk * 10 + static_cast<std::uint32_t>(digits[i] - '0');
            scale *= 10;
        }
        mul_add(a, scale, chunk);
    }
}

bool any_word(const big &a, int from, int to)
{
    for (int i = from; i < to; i++)
        if (a.w[i] != 0)
            return true;
    return false;
}

// a x 2^(32 k): k words of zeros below.
void shift_up_words(big &a, int k)
{
    std::memmove(a.w + k, a.w, sizeof a.w[0] * static_cast<std::size_t>(a.n));
    std::memset(a.w, 0, sizeof a.w[0] * static_cast<std::size_t>(k));
    a.n += k;
}

// a / 2^(32 k), the k words below dropped.
void shift_down_words(big &a, int k)
{
    std::memmove(a.w, a.w + k, sizeof a.w[0] * static_cast<std::size_t>(a.n - k));
    a.n -= k;
}

// a x 2^s for s below 32, into at most one word more.
void shift_up_bits(big &a, int s)
{
    if (s == 0)
        return;
    std::uint32_t out = 0;
    for (int i = 0; i < a.n; i++) {
        std::uint32_t w = a.w[i];
        a.w[i] = w << s | out;
        out = w >> (32 - s);
    }
    if (out != 0)
        a.w[a.n++] = out;
}

// u / v where the quotient is known to fit 128 bits, by long division in
// 32-bit digits: each digit guessed from the top two words of what is left
// over the divisor's top word, corrected by the next word (at most twice),
// and at most once more after the multiply-subtract.  u is left holding the
// remainder (scaled), v normalized; inexact tells whether that remainder is
// nonzero.
u128 long_divide(big &u, big &v, bool &inexact)
{
    if (v.n == 1) {  // one-word divisor: short division
        std::uint64_t d = v.w[0], r = 0;
        u128 q;
        for (int j = u.n; j-- > 0;) {
            std::uint64_t cur = r << 32 | u.w[j];
            q = q << 32 | u128(cur / d);
            r = cur % d;
        }
        inexact = r != 0;
        return q;
    }
    // Normalized, so that the divisor's top word has its top bit set and a
    // guess is never more than two too large; u gets a top word, maybe 0.
    int s = 32 - bitlen32(v.w[v.n - 1]);
    shift_up_bits(v, s);
    int un = u.n;
    shift_up_bits(u, s);
    if (u.n == un)
        u.w[u.n++] = 0;
    const int n = v.n, m = u.n - 1 - n;
    const std::uint64_t vtop = v.w[n - 1], vnext = v.w[n - 2];
    u128 q;
    for (int j = m; j >= 0; j--) {
        std::uint64_t top = std::uint64_t{u.w[j + n]} << 32 | u.w[j + n - 1];
        std::uint64_t qhat = top / vtop, rhat = top % vtop;
        while ((qhat >> 32) != 0 || qhat * vnext > (rhat << 32 | u.w[j + n - 2])) {
            qhat--;
            rhat += vtop;
            if ((rhat >> 32) != 0)
                break;
        }
        // u[j .. j + n] -= qhat x v
        std::uint64_t carry = 0, borrow = 0;
        for (int i = 0; i < n; i++) {
            std::uint64_t p = qhat * v.w[i] + carry;
            carry = p >> 32;
            std::uint64_t t = std::uint64_t{u.w[i + j]} - (p & 0xFFFFFFFFu) - borrow;
            u.w[i + j] = static_cast<std::uint32_t>(t);
            borrow = t >> 63;
        }
        std::uint64_t t = std::uint64_t{u.w[j + n]} - carry - borrow;
        u.w[j + n] = static_cast<std::uint32_t>(t);
        if ((t >> 63) != 0) {  // one too many: add the divisor back
            qhat--;
            std::uint64_t c = 0;
            for (int i = 0; i < n; i++) {
                std::uint64_t sum = std::uint64_t{u.w[i + j]} + v.w[i] + c;
                u.w[i + j] = static_cast<std::uint32_t>(sum);
                c = sum >> 32;
            }
            u.w[j + n] += static_cast<std::uint32_t>(c);
        }
        q = q << 32 | u128(qhat);
    }
    inexact = any_word(u, 0, n);
    return q;
}

// The top words of a (up to 128 bits) as the significand, the words below
// as sticky, with a's binary exponent e.
softx round_top(bool neg, const big &a, int e)
{
    int low = a.n > 4 ? a.n - 4 : 0;
    u128 sig;
    for (int i = a.n; i-- > low;)
        sig = sig << 32 | u128(a.w[i]);
    return softx_round(neg, sig, e + 32 * low, any_word(a, 0, low));
}

softx zero_of(bool neg) { return {0, static_cast<std::uint16_t>(neg ? 0x8000 : 0)}; }
softx inf_of(bool neg) { return {std::uint64_t{1} << 63, static_cast<std::uint16_t>(neg ? 0xFFFF : 0x7FFF)}; }

}  // namespace

softx softx_from_decimal(const char *digits, std::size_t n, long long exp10, bool neg)
{
    // Leading and trailing zeros change nothing but where the digits start.
    while (n > 0 && digits[0] == '0') {
        digits++;
        n--;
    }
    while (n > 0 && digits[n - 1] == '0') {
        n--;
        exp10++;
    }
    if (n == 0)
        return zero_of(neg);
    // Too many digits: those past the kept ones count only as being nonzero.
    char kept[SOFTX_DECIMAL_DIGITS];
    if (n > SOFTX_DECIMAL_DIGITS) {
        std::memcpy(kept, digits, SOFTX_DECIMAL_DIGITS - 1);
        kept[SOFTX_DECIMAL_DIGITS - 1] = '1';  // the trailing digit, nonzero
        exp10 += static_cast<long long>(n - SOFTX_DECIMAL_DIGITS);
        digits = kept;
        n = SOFTX_DECIMAL_DIGITS;
    }
    long long nd = static_cast<long long>(n);
    if (exp10 > LEAD_MAX - nd)
        return inf_of(neg);
    if (exp10 < LEAD_MIN - nd)
        return zero_of(neg);

    big a;
    from_digits(a, digits, n);
    int e = static_cast<int>(exp10);
    if (e >= 0) {
        mul_pow5(a, e);
        return round_top(neg, a, e);
    }

    // a / 5^k x 2^-k, with a given QUOTIENT_MIN to QUOTIENT_MAX - 1 bits
    // more than 5^k (the quotient then has QUOTIENT_MIN to QUOTIENT_MAX
    // bits): shifted up by whole words, or its low words dropped into sticky
    // (the rest divided by 5^k has the same quotient).
    int k = -e;
    big p;
    p.w[0] = 1;
    p.n = 1;
    mul_pow5(p, k);
    int diff = bitlen(a) - bitlen(p), shift = 0;
    bool sticky = false;
    if (diff < QUOTIENT_MIN) {
        shift = (QUOTIENT_MIN - diff + 31) / 32;
        shift_up_words(a, shift);
    } else if (diff >= QUOTIENT_MAX) {
        int drop = (diff - QUOTIENT_MIN) / 32;
        sticky = any_word(a, 0, drop);
        shift_down_words(a, drop);
        shift = -drop;
    }
    bool inexact = false;
    u128 q = long_divide(a, p, inexact);
    return softx_round(neg, q, -k - 32 * shift, sticky || inexact);
}
