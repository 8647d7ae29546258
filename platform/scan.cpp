// The conversions, which read the console's input.  In the browser a read
// waits by unwinding the calls on the way to it, which works only while they
// are direct: no call through a function pointer here.
#include "scan.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "console.h"
#include "xfloat.h"

namespace {

bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Skips white space and takes an optional sign.  Answers false at the end
// of input before anything else.
bool start_number(bool &neg, bool &had_sign)
{
    int c;
    while (is_space(c = con_peek(0)))
        con_drop(1);
    if (c < 0)
        return false;
    neg = c == '-';
    had_sign = c == '+' || c == '-';
    if (had_sign)
        con_drop(1);
    return true;
}

bool take_word(const char *w)
{
    for (std::size_t i = 0; w[i] != '\0'; i++)
        if (con_peek(i) != w[i])
            return false;
    con_drop(std::strlen(w));
    return true;
}

int no_number()
{
    con_drop_line();
    return 0;
}

// A decimal entry reduced to fixed size without changing how it rounds:
// value = 0.d1d2...dn x 10^exp10, plus a trailing nonzero digit when a
// nonzero digit beyond the kept ones was dropped.  Every rounding boundary
// of the extended format that can decide a float result (magnitudes from
// 1e-50 to 1e39) has fewer than KEEP significant digits, so the reduced
// string rounds exactly as the whole entry does.
enum { KEEP = 768, EXP_LIMIT = 100000 };
// The kept digits and the sticky one go to x_from_decimal whole.
static_assert(KEEP + 1 <= X_DECIMAL_MAX, "x_from_decimal must take every digit kept");

// The digits themselves go to a separate array, so that the rest stays in
// registers while an entry is read.
struct decimal {
    char *digits;             // room for KEEP + 1
    std::uint64_t first = 0;  // the first 19 kept digits as a number, for the fast path
    std::size_t n = 0;
    long long exp10 = 0;
    bool sticky = false;
    bool any = false;  // a digit was seen, zeros included
};

void add_digit(decimal &d, int c, bool fraction)
{
    d.any = true;
    if (d.n == 0 && c == '0') {
        if (fraction)
            d.exp10--;  // a leading zero after the point
        return;
    }
    if (d.n < 19)
        d.first = d.first * 10 + static_cast<std::uint64_t>(c - '0');
    if (d.n < KEEP)
        d.digits[d.n++] = static_cast<char>(c);
    else if (c != '0')
        d.sticky = true;
    if (!fraction)
        d.exp10++;
}

xf to_extended(decimal d, bool neg, long long exp)
{
    if (d.n == 0)
        return neg ? -x_from_u64(0) : x_from_u64(0);

    // The usual entry: its digits fit in 64 bits and its power of ten is
    // exact, so one rounded multiplication or division gives the correctly
    // rounded value that the library would, at a fraction of the cost.
    long long scale = d.exp10 - static_cast<long long>(d.n) + exp;
    if (!d.sticky && d.n <= 19 && scale >= -X_POW10_EXACT && scale <= X_POW10_EXACT) {
        std::uint64_t N = d.first;
        int k = static_cast<int>(scale < 0 ? -scale : scale);
        xf x = scale < 0 ? x_from_u64(N) / x_pow10(k) : x_from_u64(N) * x_pow10(k);
        return neg ? -x : x;
    }

    long long e = d.exp10 + exp;
    if (e > EXP_LIMIT)
        e = EXP_LIMIT;  // far beyond any float: still an infinity
    if (e < -EXP_LIMIT)
        e = -EXP_LIMIT;  // far below any float: still a zero
    std::size_t n = d.n;
    if (d.sticky)
        d.digits[n++] = '1';  // the room was kept for it
    return x_from_decimal(d.digits, n, e - static_cast<long long>(n), neg);
}

}  // namespace

int con_scanf(con_scan_format<float>, float *v)
{
    bool neg, had_sign;
    if (!start_number(neg, had_sign))
        return EOF;
    if (had_sign) {
        if (take_word("INF")) {
            *v = neg ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
            return 1;
        }
        if (take_word("NAN")) {
            *v = std::copysign(std::numeric_limits<float>::quiet_NaN(), neg ? -1.0f : 1.0f);
            return 1;
        }
    }
    // cppcheck-suppress unassignedVariable ; written through d.digits
    char digits[KEEP + 1];
    decimal d = {digits};
    int c;
    while (is_digit(c = con_peek(0))) {
        add_digit(d, c, false);
        con_drop(1);
    }
    if (c == '.') {
        con_drop(1);
        while (is_digit(c = con_peek(0))) {
            add_digit(d, c, true);
            con_drop(1);
        }
    }
    if (!d.any)
        return no_number();

    long long exp = 0;
    if (c == 'e' || c == 'E') {
        int s = con_peek(1);
        std::size_t at = s == '+' || s == '-' ? 2 : 1;
        if (is_digit(con_peek(at))) {
            con_drop(at);
            while (is_digit(c = con_peek(0))) {
                if (exp < 1000000000000000LL)  // saturates: already far past any float
                    exp = exp * 10 + (c - '0');
                con_drop(1);
            }
            if (s == '-')
                exp = -exp;
        }
    }
    *v = x_to_f32(to_extended(d, neg, exp));
    return 1;
}

int con_scanf(con_scan_format<std::int16_t>, std::int16_t *v)
{
    bool neg, had_sign;
    if (!start_number(neg, had_sign))
        return EOF;
    int c = con_peek(0);
    if (!is_digit(c))
        return no_number();
    unsigned acc = 0;  // kept modulo 2^16, as the 16-bit register did
    while (is_digit(c = con_peek(0))) {
        acc = (acc * 10 + static_cast<unsigned>(c - '0')) & 0xFFFF;
        con_drop(1);
    }
    if (neg)
        acc = (0x10000 - acc) & 0xFFFF;
    *v = static_cast<std::int16_t>(acc >= 0x8000 ? static_cast<int>(acc) - 0x10000 : static_cast<int>(acc));
    return 1;
}
