// The software extended format against the x87 unit, on many generated
// cases, the count taken from BIASCALC_DIFF_COUNT (default 200000 per
// operation): its operations and narrowings bit for bit, and its decimal
// conversion against the C library's strtold, bit for bit.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "softx.h"

namespace {

long count()
{
    const char *s = std::getenv("BIASCALC_DIFF_COUNT");
    return s != nullptr ? std::atol(s) : 200000;
}

std::mt19937_64 rng(20261220);

std::uint64_t bits(int n) { return n >= 64 ? rng() : rng() & ((std::uint64_t{1} << n) - 1); }

// An operand drawn to hit the hard places: short significands (exact
// results and ties), runs of ones, cancellation neighbours, both ends of
// the exponent range, subnormals, zeros, infinities and NaNs.
softx operand(const softx *near = nullptr)
{
    softx x;
    std::uint16_t sign = (rng() & 1) != 0 ? 0x8000 : 0;
    int kind = static_cast<int>(rng() % 16);
    switch (kind) {
    case 0: return {0, sign};
    case 1: return {std::uint64_t{1} << 63, static_cast<std::uint16_t>(sign | 0x7FFF)};
    case 2: {  // NaN: quiet or signalling, any payload
        std::uint64_t m = std::uint64_t{1} << 63 | bits(63);
        if ((m << 1) == 0)
            m |= 1;
        return {m, static_cast<std::uint16_t>(sign | 0x7FFF)};
    }
    case 3: return {bits(63) | 1, sign};  // subnormal
    default: break;
    }
    std::uint64_t m;
    switch (rng() % 5) {
    case 0: m = std::uint64_t{1} << 63 | bits(63); break;
    case 1: m = std::uint64_t{1} << 63 | bits(static_cast<int>(rng() % 12)) << 52; break;  // short
    case 2: m = ~std::uint64_t{0} << (rng() % 64); break;                                   // ones
    case 3: m = std::uint64_t{1} << 63 | (std::uint64_t{1} << (rng() % 63)); break;
    default: m = std::uint64_t{1} << 63 | bits(24) << 39 | (rng() % 3) << (rng() % 40); break;
    }
    int e;
    switch (rng() % 6) {
    case 0: e = 1 + static_cast<int>(rng() % 0x7FFE); break;
    case 1: e = 1 + static_cast<int>(rng() % 80); break;           // tiny
    case 2: e = 0x7FFE - static_cast<int>(rng() % 80); break;      // huge
    default: e = 16383 - 160 + static_cast<int>(rng() % 320); break;  // the calculator's own range
    }
    x = {m, static_cast<std::uint16_t>(sign | e)};
    if (near != nullptr && (near->se & 0x7FFF) != 0x7FFF && (near->se & 0x7FFF) != 0 && rng() % 2 == 0) {
        // close to the other operand: cancellation, equal exponents
        int d = static_cast<int>(rng() % 70);
        int ne = (near->se & 0x7FFF) - d;
        x.se = static_cast<std::uint16_t>(sign | (ne < 1 ? 1 : ne));
        if (rng() % 2 == 0)
            x.sig = near->sig ^ (std::uint64_t{1} << (rng() % 63));
    }
    return x;
}

long double hw(softx a)
{
    long double v = 0;
    std::memcpy(&v, &a, 10);
    return v;
}

softx sw(long double v)
{
    softx a;
    std::memcpy(&a, &v, 10);
    return a;
}

std::string show(softx a)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04x:%016llx", a.se, static_cast<unsigned long long>(a.sig));
    return buf;
}

bool same(softx a, softx b) { return a.se == b.se && a.sig == b.sig; }

TEST(SoftExtended, OperationsMatchTheX87BitForBit)
{
    static_assert(LDBL_MANT_DIG == 64, "the reference is the x87 unit");
    static_assert(sizeof(softx) >= 10, "softx holds the 10 bytes of the x87 format");
    long n = count();
    long bad = 0;
    for (long i = 0; i < n && bad < 10; i++) {
        softx a = operand(), b = operand(&a);
        volatile long double x = hw(a), y = hw(b);
        const struct {
            const char *op;
            softx got, want;
        } r[] = {
            {"+", softx_add(a, b), sw(x + y)},
            {"-", softx_sub(a, b), sw(x - y)},
            {"*", softx_mul(a, b), sw(x * y)},
            {"/", softx_div(a, b), sw(x / y)},
        };
        for (const auto &c : r)
            if (!same(c.got, c.want)) {
                ADD_FAILURE() << show(a) << " " << c.op << " " << show(b) << ": got " << show(c.got)
                              << ", x87 " << show(c.want);
                bad++;
            }
        int cmp = x < y ? -1 : x > y ? 1 : x == y ? 0 : 2;
        EXPECT_EQ(softx_compare(a, b), cmp) << show(a) << " <=> " << show(b);
    }
}

// Pairs that once differed: a rounding that carried out of 64 bits.
TEST(SoftExtended, RegressionPairs)
{
    const softx pairs[][2] = {
        {{0x8000000000000000u, 0xFFBB}, {0x8000000000000000u, 0x3F95}},
        {{0x8000000010000000u, 0x3FA0}, {0x8000000000000000u, 0xC02E}},
        {{0x998224EA365F136Bu, 0xC04E}, {0x8000000000000000u, 0x7FE5}},
        {{0x8000000000000000u, 0x4029}, {0x961241501C9F0752u, 0xBF7E}},
    };
    for (const auto &p : pairs) {
        volatile long double x = hw(p[0]), y = hw(p[1]);
        EXPECT_TRUE(same(softx_add(p[0], p[1]), sw(x + y))) << show(p[0]) << " + " << show(p[1]);
        EXPECT_TRUE(same(softx_sub(p[0], p[1]), sw(x - y))) << show(p[0]) << " - " << show(p[1]);
    }
}

// Every pairing of NaNs that differ only in sign, quietness or payload.
TEST(SoftExtended, NaNPairsMatch)
{
    const std::uint64_t sigs[] = {0xC000000000000000u, 0xE000000000000000u, 0x8000000000000001u,
                                  0xA000000000000000u, 0xC000000000000001u};
    const softx others[] = {{0, 0}, {0x8000000000000000u, 0x3FFF}, {0x8000000000000000u, 0xFFFF}};
    std::vector<softx> nans;
    for (std::uint64_t m : sigs)
        for (std::uint16_t se : {0x7FFF, 0xFFFF})
            nans.push_back({m, se});
    for (softx a : nans) {
        std::vector<softx> partners = nans;
        partners.insert(partners.end(), std::begin(others), std::end(others));
        for (softx b : partners)
            for (int order = 0; order < 2; order++) {
                softx x = order == 0 ? a : b, y = order == 0 ? b : a;
                volatile long double hx = hw(x), hy = hw(y);
                EXPECT_TRUE(same(softx_add(x, y), sw(hx + hy))) << show(x) << " + " << show(y);
                EXPECT_TRUE(same(softx_mul(x, y), sw(hx * hy))) << show(x) << " * " << show(y);
                EXPECT_TRUE(same(softx_div(x, y), sw(hx / hy))) << show(x) << " / " << show(y);
            }
    }
}

TEST(SoftExtended, NarrowingAndWideningMatch)
{
    long n = count();
    long bad = 0;
    for (long i = 0; i < n && bad < 10; i++) {
        softx a = operand();
        if (rng() % 2 == 0) {  // near the float and double ranges' ends and their ties
            int e = rng() % 2 == 0 ? 16383 - 150 + static_cast<int>(rng() % 30)
                                   : 16383 - 1075 + static_cast<int>(rng() % 30);
            if (rng() % 3 == 0)
                e = 16383 + 120 + static_cast<int>(rng() % 20);
            a.se = static_cast<std::uint16_t>((a.se & 0x8000) | e);
            a.sig |= std::uint64_t{1} << 63;
            if (rng() % 2 == 0)
                a.sig = (a.sig & ~((std::uint64_t{1} << 40) - 1)) | std::uint64_t{1} << 39;
        }
        volatile long double x = hw(a);
        float f = static_cast<float>(x), g = softx_to_f32(a);
        double d = static_cast<double>(x), h = softx_to_f64(a);
        if (std::memcmp(&f, &g, sizeof f) != 0 || std::memcmp(&d, &h, sizeof d) != 0) {
            ADD_FAILURE() << show(a) << ": float " << g << " x87 " << f << ", double " << h << " x87 " << d;
            bad++;
        }
        EXPECT_TRUE(same(softx_from_f32(f), sw(static_cast<long double>(f)))) << f;
        EXPECT_TRUE(same(softx_from_f64(d), sw(static_cast<long double>(d)))) << d;
        std::uint64_t u = rng() >> (rng() % 64);
        EXPECT_TRUE(same(softx_from_u64(u), sw(static_cast<long double>(u)))) << u;
        long double half = std::ldexp(static_cast<long double>(u >> 2), -static_cast<int>(rng() % 8));
        EXPECT_EQ(softx_to_u64_even(sw(half)), static_cast<std::uint64_t>(std::llrint(half))) << u;
    }
}

// Decimal integers for the conversion's cases: little-endian base-10^9
// limbs, with the few operations the cases are made with.
struct decimal_big {
    std::vector<std::uint32_t> limb{1};

    void mul(std::uint32_t m)
    {
        std::uint64_t carry = 0;
        for (std::uint32_t &l : limb) {
            std::uint64_t t = std::uint64_t{l} * m + carry;
            l = static_cast<std::uint32_t>(t % 1000000000);
            carry = t / 1000000000;
        }
        for (; carry != 0; carry /= 1000000000)
            limb.push_back(static_cast<std::uint32_t>(carry % 1000000000));
    }
    void add(const decimal_big &b)
    {
        std::uint32_t carry = 0;
        for (std::size_t i = 0; i < b.limb.size() || carry != 0; i++) {
            if (i == limb.size())
                limb.push_back(0);
            std::uint32_t t = limb[i] + (i < b.limb.size() ? b.limb[i] : 0) + carry;
            carry = t >= 1000000000 ? 1 : 0;
            limb[i] = t - carry * 1000000000;
        }
    }
    decimal_big times(std::uint64_t t) const  // this x t, by t's two halves
    {
        decimal_big hi = *this, lo = *this;
        hi.mul(static_cast<std::uint32_t>(t >> 32));
        hi.mul(1u << 16);
        hi.mul(1u << 16);
        lo.mul(static_cast<std::uint32_t>(t));
        hi.add(lo);
        return hi;
    }
    static decimal_big pow(std::uint32_t base, int k)  // base^k, base 2 or 5
    {
        decimal_big b;
        const std::uint32_t chunk = base == 2 ? 1u << 29 : 1220703125u;  // 2^29, 5^13
        const int per = base == 2 ? 29 : 13;
        for (; k >= per; k -= per)
            b.mul(chunk);
        for (; k > 0; k--)
            b.mul(base);
        return b;
    }
    std::string text() const
    {
        std::size_t top = limb.size() - 1;
        while (top > 0 && limb[top] == 0)
            top--;
        std::string s = std::to_string(limb[top]);
        for (std::size_t i = top; i-- > 0;) {
            char nine[9];
            for (std::uint32_t v = limb[i], j = 9; j-- > 0; v /= 10)
                nine[j] = static_cast<char>('0' + v % 10);
            s.append(nine, 9);
        }
        return s;
    }
};

struct decimal_case {
    std::string digits;
    long long exp10;
};

// The digits one unit in their last place lower or higher (lower: they
// must not be zero).
std::string decremented(std::string d)
{
    std::size_t i = d.size();
    while (d[--i] == '0')
        d[i] = '9';
    d[i]--;
    return d;
}

std::string incremented(std::string d)
{
    std::size_t i = d.size();
    while (i > 0 && d[i - 1] == '9')
        d[--i] = '0';
    if (i == 0)
        return "1" + d;
    d[i - 1]++;
    return d;
}

// The exact decimal t x 2^k, as digits and a power of ten; p is 2^k or
// 5^-k, when it is at hand.
decimal_case exact_decimal(std::uint64_t t, int k, const decimal_big *p = nullptr)
{
    decimal_big power = p != nullptr ? *p : decimal_big::pow(k >= 0 ? 2 : 5, k >= 0 ? k : -k);
    return {power.times(t).text(), k >= 0 ? 0 : k};
}

// A case near a point of exact digits: the point itself, just above (a 1
// appended) or just below; or, always when there are more digits than the
// conversion takes, cut to its first digits (a little below the point) or
// those one unit up (a little above).
decimal_case near(decimal_case c)
{
    std::size_t most = SOFTX_DECIMAL_DIGITS - 1;
    if (c.digits.size() > most || rng() % 4 == 0) {
        std::size_t n = 20 + rng() % (most - 20);
        if (n < c.digits.size()) {
            c.exp10 += static_cast<long long>(c.digits.size() - n);
            c.digits.resize(n);
            if (rng() % 2 == 0)
                c.digits = incremented(c.digits);
            return c;
        }
    }
    switch (rng() % 3) {
    case 0: break;
    case 1: c.digits += "1"; c.exp10--; break;
    default: c.digits = decremented(c.digits) + "9"; c.exp10--; break;
    }
    return c;
}

// Plain digits, n of them (leading zeros now and then), the leading one's
// power of ten lead - 1.
decimal_case plain(std::size_t n, long long lead)
{
    std::string d;
    for (std::size_t i = 0; i < n; i++)
        d += static_cast<char>('0' + rng() % 10);
    return {d, lead - static_cast<long long>(n)};
}

// Decimals for the software conversion, of every length it takes and every
// magnitude the format reaches: plain digit strings, exact values of the
// format and the halfway points between neighbours (where ties to even
// decides), near the largest value and in the subnormals.  The far ends of
// the range, the costly cases, are one in eight.
decimal_case conversion_case()
{
    static const decimal_big top = decimal_big::pow(2, 16319);     // the largest value's half unit
    static const decimal_big bottom = decimal_big::pow(5, 16446);  // half the smallest subnormal, x 10^16446
    std::size_t n = 1 + rng() % (rng() % 8 == 0 ? SOFTX_DECIMAL_DIGITS : 40);
    switch (rng() % 16) {
    default:  // plain digits, mostly where the calculator's values lie
        return plain(n, rng() % 4 == 0 ? static_cast<long long>(rng() % 800) - 400
                                       : static_cast<long long>(rng() % 100) - 55);
    case 6: case 7: case 8: case 9: case 10: case 11: {  // a value of the format or a halfway point
        std::uint64_t m = std::uint64_t{1} << 63 | bits(63);
        if (rng() % 3 == 0)
            m &= ~std::uint64_t{0} << (rng() % 60);  // a short significand
        int k = rng() % 2 == 0 ? static_cast<int>(rng() % 500) - 300 : static_cast<int>(rng() % 3200) - 1000;
        return near(rng() % 4 != 0 ? exact_decimal(2 * m + 1, k - 1) : exact_decimal(m, k));
    }
    case 12:  // plain digits anywhere, up to far past either end
        return plain(n, static_cast<long long>(rng() % 9920) - 4970);
    case 13:  // plain digits near the overflow and in the subnormals
        return plain(n, rng() % 2 == 0 ? 4925 + static_cast<long long>(rng() % 20)
                                       : -4965 + static_cast<long long>(rng() % 40));
    case 14: {  // halfway between the largest value and the next, or between lower neighbours there
        std::uint64_t t = ~std::uint64_t{0} - (rng() % 2 == 0 ? 0 : 2 * (rng() % 1000000));
        return near(exact_decimal(t, 16319, &top));
    }
    case 15: {  // halfway between subnormals, half the smallest one up
        std::uint64_t t = rng() % 2 == 0 ? 2 * (rng() % 1000) + 1 : (rng() >> (rng() % 63)) | 1;
        return near(exact_decimal(t, -16446, &bottom));
    }
    }
}

TEST(SoftExtended, DecimalConversionMatchesTheLibrary)
{
    long n = count();
    long bad = 0;
    for (long i = 0; i < n && bad < 10; i++) {
        decimal_case c = conversion_case();
        bool neg = rng() % 2 == 0;
        std::string s = (neg ? "-" : "") + c.digits + "e" + std::to_string(c.exp10);
        softx got = softx_from_decimal(c.digits.data(), c.digits.size(), c.exp10, neg);
        softx want = sw(std::strtold(s.c_str(), nullptr));
        if (!same(got, want)) {
            ADD_FAILURE() << (s.size() > 120 ? s.substr(0, 60) + "..." + s.substr(s.size() - 60) : s)
                          << " (" << c.digits.size() << " digits): got " << show(got) << ", library "
                          << show(want);
            bad++;
        }
    }
}

// The conversion's largest integers and its bounds: the most digits it
// takes at the greatest and the least leading power of ten it works at, one
// past each, and strings longer than it takes (cut as the scanner cuts,
// which random digits never notice).  And a quotient of more than 128 bits
// (an integer part past 2^128 and a fraction), whose top bits were once
// lost: the entry 1234567890123456789012345678901234567890.5 printed a
// finite Vc in place of +INF.
TEST(SoftExtended, DecimalConversionAtItsLimits)
{
    const std::string nines(SOFTX_DECIMAL_DIGITS, '9'), ones(SOFTX_DECIMAL_DIGITS, '1');
    const long long most = static_cast<long long>(SOFTX_DECIMAL_DIGITS);
    std::string longer;
    for (int i = 0; i < 2000; i++)
        longer += static_cast<char>('1' + rng() % 9);
    const decimal_case cases[] = {
        {nines, 4940 - most}, {nines, 4941 - most}, {ones, 4932 - most}, {ones, 4933 - most},
        {nines, -4960 - most}, {nines, -4961 - most}, {ones, -4950 - most}, {ones, -4951 - most},
        {"1", -4951}, {"36451", -4955}, {"18225", -4955}, {"18226", -4955},
        {longer, -1000}, {longer, -2000}, {longer, -6000}, {longer, 2000}, {longer.substr(0, 801), -801},
        {"12345678901234567890123456789012345678905", -1}, {longer.substr(0, 300), -2},
    };
    for (const decimal_case &c : cases) {
        std::string s = c.digits + "e" + std::to_string(c.exp10);
        softx got = softx_from_decimal(c.digits.data(), c.digits.size(), c.exp10, false);
        EXPECT_TRUE(same(got, sw(std::strtold(s.c_str(), nullptr))))
            << c.digits.size() << " digits " << c.digits.substr(0, 20) << "... e" << c.exp10 << ": got " << show(got);
    }
}

}  // namespace
