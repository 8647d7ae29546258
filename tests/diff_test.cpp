// Differential tests on many generated cases, the count taken from
// BIASCALC_DIFF_COUNT (default 200000 per operation):
//  - the software extended format against the x87 unit, bit for bit;
//  - the "%f" conversion (fast path, and the slow path behind it) against
//    the C library's strtold rounded to float.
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

#include "feed.h"
#include "scan.h"
#include "softx.h"

namespace {

// A setting of 0 runs no random cases at all, and atol gives 0 as well for text that does not
// start with a number.
long count()
{
    const char *s = std::getenv("BIASCALC_DIFF_COUNT");
    return s != nullptr ? std::atol(s) : 200000;
}

// The seed is fixed, so a run can be repeated. The generators and tests share this one stream, so
// the cases a test draws depend on the tests run before it and on the count.
std::mt19937_64 rng(20261220);

// The low n bits of one draw. The full width is handled apart because shifting a 64-bit one by 64
// is undefined.
std::uint64_t bits(int n) { return n >= 64 ? rng() : rng() & ((std::uint64_t{1} << n) - 1); }

// An operand drawn to hit the hard places: short significands (exact
// results and ties), runs of ones, cancellation neighbours, both ends of
// the exponent range, subnormals, zeros, infinities and NaNs.
softx operand(const softx *near = nullptr)
{
    softx x;
    std::uint16_t sign = (rng() & 1) != 0 ? 0x8000 : 0;
    int kind = static_cast<int>(rng() % 16);
    // A quarter of the operands are special: zero, infinity, NaN and subnormal at one in sixteen
    // each. The rest are normal numbers with bit 63, the explicit integer bit, set.
    switch (kind) {
    case 0: return {0, sign};
    case 1: return {std::uint64_t{1} << 63, static_cast<std::uint16_t>(sign | 0x7FFF)};
    case 2: {  // NaN: quiet or signalling, any payload
        std::uint64_t m = std::uint64_t{1} << 63 | bits(63);
        // With no fraction bit set this would be the pattern of infinity, not of a NaN.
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
    // At most 12 significant bits, so the product of two such operands fits in 24 and is exact.
    case 1: m = std::uint64_t{1} << 63 | bits(static_cast<int>(rng() % 12)) << 52; break;  // short
    // The shift stops at 63, so the top bit survives and the number stays normal.
    case 2: m = ~std::uint64_t{0} << (rng() % 64); break;                                   // ones
    case 3: m = std::uint64_t{1} << 63 | (std::uint64_t{1} << (rng() % 63)); break;
    // Bits 63 to 40 are as many as a float keeps and bit 39 is the half below them; the small last
    // term can push the value just off a tie.
    default: m = std::uint64_t{1} << 63 | bits(24) << 39 | (rng() % 3) << (rng() % 40); break;
    }
    int e;
    switch (rng() % 6) {
    case 0: e = 1 + static_cast<int>(rng() % 0x7FFE); break;
    case 1: e = 1 + static_cast<int>(rng() % 80); break;           // tiny
    case 2: e = 0x7FFE - static_cast<int>(rng() % 80); break;      // huge
    // Powers of two from -160 to 159, which go past both ends of the float range.
    default: e = 16383 - 160 + static_cast<int>(rng() % 320); break;  // the calculator's own range
    }
    x = {m, static_cast<std::uint16_t>(sign | e)};
    if (near != nullptr && (near->se & 0x7FFF) != 0x7FFF && (near->se & 0x7FFF) != 0 && rng() % 2 == 0) {
        // close to the other operand: cancellation, equal exponents
        int d = static_cast<int>(rng() % 70);
        int ne = (near->se & 0x7FFF) - d;
        x.se = static_cast<std::uint16_t>(sign | (ne < 1 ? 1 : ne));
        // One bit of the other significand is flipped, never bit 63. At equal exponents,
        // subtracting then cancels nearly everything: a flip of bit 0 leaves a single unit.
        if (rng() % 2 == 0)
            x.sig = near->sig ^ (std::uint64_t{1} << (rng() % 63));
    }
    return x;
}

// Copies the raw bytes, significand first and then sign and exponent, so NaN payloads and
// signalling NaNs arrive unchanged. This relies on softx having the x87 order in memory.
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

// Compares the fields, since sw() fills only ten bytes and any padding is left unset. Unlike a
// floating comparison, this tells -0 from +0 and one NaN from another.
bool same(softx a, softx b) { return a.se == b.se && a.sig == b.sig; }

TEST(SoftExtended, OperationsMatchTheX87BitForBit)
{
    static_assert(LDBL_MANT_DIG == 64, "the reference is the x87 unit");
    static_assert(sizeof(softx) >= 10, "softx holds the 10 bytes of the x87 format");
    long n = count();
    long bad = 0;
    // Stops after about ten mismatches, so that a broken operation does not flood the log.
    for (long i = 0; i < n && bad < 10; i++) {
        softx a = operand(), b = operand(&a);
        // volatile makes the compiler do the arithmetic at run time, on the x87 unit, instead of
        // folding it.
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
        // With a NaN all three comparisons are false, which gives 2 for unordered; +0 and -0 give
        // 0.
        int cmp = x < y ? -1 : x > y ? 1 : x == y ? 0 : 2;
        EXPECT_EQ(softx_compare(a, b), cmp) << show(a) << " <=> " << show(b);
    }
}

// Pairs that once differed: a rounding that carried out of 64 bits.
TEST(SoftExtended, RegressionPairs)
{
    // In each pair the larger operand is a power of two, and the other has the opposite sign and
    // lies over 140 binary places lower. Adding them leaves a significand just under the power of
    // two; it rounds up past 64 bits and must come back as the larger operand itself.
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
    // Bit 62 marks a quiet NaN, so the third and fourth are signalling. With both signs this makes
    // ten NaNs, each paired with all ten and with zero, one and minus infinity.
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
            // From 2^-150 or 2^-1075, half the smallest float or double subnormal, upwards; the
            // third choice, 2^120 to 2^139, straddles the float overflow at 2^128.
            int e = rng() % 2 == 0 ? 16383 - 150 + static_cast<int>(rng() % 30)
                                   : 16383 - 1075 + static_cast<int>(rng() % 30);
            if (rng() % 3 == 0)
                e = 16383 + 120 + static_cast<int>(rng() % 20);
            a.se = static_cast<std::uint16_t>((a.se & 0x8000) | e);
            // The drawn operand may have been a zero or a subnormal; with the new exponent it
            // needs its integer bit.
            a.sig |= std::uint64_t{1} << 63;
            if (rng() % 2 == 0)
                a.sig = (a.sig & ~((std::uint64_t{1} << 40) - 1)) | std::uint64_t{1} << 39;
        }
        volatile long double x = hw(a);
        float f = static_cast<float>(x), g = softx_to_f32(a);
        double d = static_cast<double>(x), h = softx_to_f64(a);
        // Compares bytes, so the sign of a zero and the payload of a NaN count too.
        if (std::memcmp(&f, &g, sizeof f) != 0 || std::memcmp(&d, &h, sizeof d) != 0) {
            ADD_FAILURE() << show(a) << ": float " << g << " x87 " << f << ", double " << h << " x87 " << d;
            bad++;
        }
        EXPECT_TRUE(same(softx_from_f32(f), sw(static_cast<long double>(f)))) << f;
        EXPECT_TRUE(same(softx_from_f64(d), sw(static_cast<long double>(d)))) << d;
        std::uint64_t u = rng() >> (rng() % 64);
        EXPECT_TRUE(same(softx_from_u64(u), sw(static_cast<long double>(u)))) << u;
        // Dropping two bits keeps the value below 2^62, within llrint's signed range, and dividing
        // by up to 128 leaves fractions and ties. For u = 20 and one halving, 2.5 must give 2; for
        // u = 28, 3.5 must give 4.
        long double half = std::ldexp(static_cast<long double>(u >> 2), -static_cast<int>(rng() % 8));
        EXPECT_EQ(softx_to_u64_even(sw(half)), static_cast<std::uint64_t>(std::llrint(half))) << u;
    }
}

// Decimal strings of every shape, many of them near a float's rounding
// boundary: a float's midpoint printed to 15-25 digits, nudged.
std::string decimal_string()
{
    char buf[96];
    switch (rng() % 4) {
    case 0: {
        // Here digits only picks the divisor: 9 gives 10^2.
        int digits = 1 + static_cast<int>(rng() % 12);
        std::snprintf(buf, sizeof buf, "%.*f", static_cast<int>(rng() % 8),
                      static_cast<double>(rng() % 1000000000000ull) / std::pow(10.0, digits % 7));
        break;
    }
    case 1: {
        // The mask clears the sign and the lowest exponent bit, so the exponent field is never 255
        // and the float is finite.
        std::uint32_t b = static_cast<std::uint32_t>(rng()) & 0x7F7FFFFF;
        float f;
        std::memcpy(&f, &b, sizeof f);
        // The midpoint needs one bit more than a float, so it is exact in long double; printing it
        // to limited digits puts the text on the boundary or just beside it.
        long double mid = (static_cast<long double>(f) + std::nextafter(f, INFINITY)) / 2;
        std::snprintf(buf, sizeof buf, "%.*Le", 14 + static_cast<int>(rng() % 12), mid);
        break;
    }
    case 2:
        // Exponents from -50 to 39 reach values that underflow to zero and values that overflow a
        // float.
        std::snprintf(buf, sizeof buf, "%llu.%llue%d", static_cast<unsigned long long>(rng() % 100000),
                      static_cast<unsigned long long>(rng() % 1000000000), static_cast<int>(rng() % 90) - 50);
        break;
    default:
        std::snprintf(buf, sizeof buf, "%.*g", 1 + static_cast<int>(rng() % 30),
                      std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 300) - 200));
        break;
    }
    std::string s = buf;
    // When the text ends in an exponent, this changes the power of ten: 1.5e+07 may become
    // 1.5e+03.
    if (rng() % 4 == 0 && !s.empty() && std::isdigit(static_cast<unsigned char>(s.back())))
        s.back() = static_cast<char>('0' + rng() % 10);
    return s;
}

TEST(ScanDiff, ConversionMatchesTheLibrary)
{
    long n = count();
    long bad = 0;
    const long chunk = 100000;
    for (long done = 0; done < n && bad < 10; done += chunk) {
        std::vector<std::string> in;
        std::string text;
        for (long i = 0; i < chunk && done + i < n; i++) {
            in.push_back(decimal_string());
            text += in.back() + "\n";
        }
        // The whole chunk is fed at once and read back in order, so each conversion must stop at
        // the end of its own number for the next to line up.
        feed(text);
        for (const std::string &s : in) {
            float v = 0;
            // This rounds twice, to the extended format and then to float, and con_scanf must
            // agree even where a single rounding would give the neighbouring float.
            float want = static_cast<float>(std::strtold(s.c_str(), nullptr));
            if (con_scanf("%f", &v) != 1 || std::memcmp(&v, &want, sizeof v) != 0) {
                ADD_FAILURE() << s << ": got " << v << ", library " << want;
                bad++;
            }
        }
    }
}

}  // namespace
