/*
 * Turns a double into decimal text by splitting its bits into sign, exponent and fraction.
 * Infinity and NaN become fixed words; below 1e16 the value is scaled to whole hundredths in pure
 * integer arithmetic, and from there up it goes through the extended format to 18 significant
 * digits. Both numeric paths end in the same integer-to-digits helper.
 */
#include "render.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "xfloat.h"

namespace {

std::size_t put_u64(std::uint64_t n, char *buf)
{
    // 20 digits hold the largest 64-bit value; the do-while makes zero come out as "0".
    char tmp[20];
    std::size_t len = 0;
    do {
        tmp[len++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    for (std::size_t i = 0; i < len; i++)
        buf[i] = tmp[len - 1 - i];
    return len;
}

// round(a * 100), ties to even, in integers: a = m * 2^e exactly and
// m * 100 < 2^60, so the product and its rounding need no floating point.
std::uint64_t hundredths(std::uint64_t m, int e)
{
    std::uint64_t m100 = m * 100;
    // Callers keep a below 1e16 < 2^54, so e is at most 1 here and the shift cannot overflow.
    if (e >= 0)
        return m100 << e;
    int s = -e;
    if (s > 61)
        return 0;  // below half a unit: m100 < 2^60 <= 2^(s-1)
    std::uint64_t q = m100 >> s;
    std::uint64_t r = m100 & ((std::uint64_t{1} << s) - 1);
    std::uint64_t half = std::uint64_t{1} << (s - 1);
    // 0.125 gives 12.5, a tie with q = 12 even, so 12; 0.375 gives 37.5, so 38.
    if (r > half || (r == half && (q & 1) != 0))
        q++;
    return q;
}

std::size_t render_fixed(bool neg, std::uint64_t n, char *buf)
{
    std::size_t len = 0;
    if (neg && n != 0)
        buf[len++] = '-';
    len += put_u64(n / 100, buf + len);
    buf[len++] = '.';
    buf[len++] = static_cast<char>('0' + n / 10 % 10);
    buf[len++] = static_cast<char>('0' + n % 10);
    return len;
}

std::size_t render_large(bool neg, double a, char *buf)
{
    int digits = 17;  // a >= 1e16
    while (x_widen(a) >= x_pow10(digits))
        digits++;
    int k = digits - 18;  // -1 for 17 digits: then the 18th is a decimal
    xf scaled = k < 0 ? x_widen(a) * x_from_u64(10) : x_widen(a) / x_pow10(k);
    std::uint64_t n = x_to_u64_even(scaled);

    char sig[20];
    int lead = static_cast<int>(put_u64(n, sig));
    // If n rounds up to 10^18, lead is 19 and the integer part grows by one digit.
    int intdigits = lead + k;  // the rounding may have added one
    int decimals = 40 - intdigits < 2 ? 40 - intdigits : 2;
    if (decimals < 0)
        decimals = 0;

    std::size_t len = 0;
    if (neg)
        buf[len++] = '-';
    for (int i = 0; i < intdigits + decimals; i++) {
        // Without decimals i never reaches intdigits, so no point is written.
        if (i == intdigits)
            buf[len++] = '.';
        buf[len++] = i < lead ? sig[i] : '0';
    }
    return len;
}

}  // namespace

std::size_t render2(double v, char *buf)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    bool neg = (bits >> 63) != 0;
    int bexp = static_cast<int>(bits >> 52 & 0x7ff);
    std::uint64_t frac = bits & ((std::uint64_t{1} << 52) - 1);

    if (bexp == 0x7ff) {
        const char *word = frac != 0 ? (neg ? "-NAN" : "+NAN") : (neg ? "-INF" : "+INF");
        std::copy_n(word, 4, buf);
        return 4;
    }
    double a = neg ? -v : v;
    if (a >= 1e16)
        return render_large(neg, a, buf);
    // A subnormal has no implicit leading bit and shares the exponent of bexp 1.
    if (bexp == 0)
        return render_fixed(neg, hundredths(frac, -1074), buf);
    return render_fixed(neg, hundredths(frac | std::uint64_t{1} << 52, bexp - 1075), buf);
}
