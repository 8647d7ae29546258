// Fuzzes the "%f" and "%d" conversions.  Short plain entries are also
// checked against an exact slow path: the decimal value rounded to the
// extended format and then to float, in integer arithmetic.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "feed.h"
#include "scan.h"

namespace {

typedef unsigned __int128 u128;

int bitlen(u128 v)
{
    int n = 0;
    while (v != 0) {
        v >>= 1;
        n++;
    }
    return n;
}

// Rounds m (any width) to `bits` significant bits, ties to even, with the
// extra knowledge that something nonzero lies below m (sticky).
u128 round_bits(u128 m, int &exp2, int bits, bool sticky)
{
    int len = bitlen(m);
    if (len <= bits)
        return m;
    int drop = len - bits;
    u128 half = static_cast<u128>(1) << (drop - 1);
    u128 low = m & ((static_cast<u128>(1) << drop) - 1);
    m >>= drop;
    exp2 += drop;
    if (low > half || (low == half && (sticky || (m & 1) != 0)))
        m++;
    if (bitlen(m) > bits) {
        m >>= 1;
        exp2++;
    }
    return m;
}

// N x 10^E (N < 10^19, |E| <= 19) rounded to 64 bits, then to 24 bits.
float exact(uint64_t N, int E, bool neg)
{
    if (N == 0)
        return neg ? -0.0f : 0.0f;
    u128 p = N, q = 1;
    for (int i = 0; i < E; i++)
        p *= 10;
    for (int i = 0; i < -E; i++)
        q *= 10;
    u128 m = p / q, rem = p % q;
    int exp2 = 0;
    while (bitlen(m) < 66) {  // two bits beyond 64 for rounding, rem is sticky
        rem *= 2;
        m = m * 2 + (rem >= q ? 1 : 0);
        if (rem >= q)
            rem -= q;
        exp2--;
    }
    u128 m64 = round_bits(m, exp2, 64, rem != 0);
    u128 m24 = round_bits(m64, exp2, 24, false);
    float v = std::ldexp(static_cast<float>(static_cast<uint32_t>(m24)), exp2);
    return neg ? -v : v;
}

// A short entry: sign, up to 19 digits with one point, optional exponent,
// then a line end.  Answers false for anything else.
bool plain(const std::string &s, uint64_t &N, int &E, bool &neg)
{
    size_t i = 0;
    int digits = 0, frac = 0;
    bool point = false;
    N = 0;
    E = 0;
    neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        neg = s[i++] == '-';
    for (; i < s.size(); i++) {
        if (s[i] == '.' && !point) {
            point = true;
        } else if (s[i] >= '0' && s[i] <= '9') {
            if (++digits > 19)
                return false;
            N = N * 10 + static_cast<uint64_t>(s[i] - '0');
            frac += point ? 1 : 0;
        } else {
            break;
        }
    }
    if (digits == 0)
        return false;
    int e = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        i++;
        bool eneg = i < s.size() && s[i] == '-';
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            i++;
        int n = 0;
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9' && n < 3; i++, n++)
            e = e * 10 + (s[i] - '0');
        if (n == 0)
            return false;  // the "e" would stay unread: not this simple form
        e = eneg ? -e : e;
    }
    E = e - frac;
    return i + 1 == s.size() && s[i] == '\n' && E >= -19 && E <= 19;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    bool as_int = (data[0] & 1) != 0;
    feed(data + 1, size - 1);

    std::string s(reinterpret_cast<const char *>(data + 1), size - 1);
    uint64_t N;
    int E;
    bool neg;
    if (!as_int && plain(s, N, E, neg)) {
        float v = 0, want = exact(N, E, neg);
        if (con_scanf("%f", &v) != 1 || std::memcmp(&v, &want, sizeof v) != 0) {
            std::fprintf(stderr, "%s gave %.9g, exact %.9g\n", s.c_str(), v, want);
            std::abort();
        }
    }
    if (as_int && s.size() >= 2 && s.size() <= 19 && s.back() == '\n' &&
        s.find_first_not_of("0123456789", s[0] == '-' ? 1 : 0) == s.size() - 1 && s != "-\n") {
        std::int16_t v = 0;
        long long n = std::strtoll(s.c_str(), nullptr, 10);
        auto want = static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<unsigned long long>(n) & 0xFFFF));
        if (con_scanf("%d", &v) != 1 || v != want) {
            std::fprintf(stderr, "%s gave %d, want %d\n", s.c_str(), v, want);
            std::abort();
        }
    }

    // Then the same input to the end: every call must make progress.
    feed_again();
    for (;;) {
        float f;
        std::int16_t d;
        int got = as_int ? con_scanf("%d", &d) : con_scanf("%f", &f);
        if (got == EOF)
            break;
    }
    return 0;
}
