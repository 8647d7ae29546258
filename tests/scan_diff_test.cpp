// The "%f" conversion (its fast path, and the slow path behind it) against
// the C library's strtold rounded to float, on many generated decimal
// strings, the count taken from BIASCALC_DIFF_COUNT (default 200000).
#include <gtest/gtest.h>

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

namespace {

long count()
{
    const char *s = std::getenv("BIASCALC_DIFF_COUNT");
    return s != nullptr ? std::atol(s) : 200000;
}

std::mt19937_64 rng(20261220);

// Decimal strings of every shape, many of them near a float's rounding
// boundary: a float's midpoint printed to 15-25 digits, nudged.
std::string decimal_string()
{
    char buf[96];
    switch (rng() % 4) {
    case 0: {
        int digits = 1 + static_cast<int>(rng() % 12);
        std::snprintf(buf, sizeof buf, "%.*f", static_cast<int>(rng() % 8),
                      static_cast<double>(rng() % 1000000000000ull) / std::pow(10.0, digits % 7));
        break;
    }
    case 1: {
        std::uint32_t b = static_cast<std::uint32_t>(rng()) & 0x7F7FFFFF;
        float f;
        std::memcpy(&f, &b, sizeof f);
        long double mid = (static_cast<long double>(f) + std::nextafter(f, INFINITY)) / 2;
        std::snprintf(buf, sizeof buf, "%.*Le", 14 + static_cast<int>(rng() % 12), mid);
        break;
    }
    case 2:
        std::snprintf(buf, sizeof buf, "%llu.%llue%d", static_cast<unsigned long long>(rng() % 100000),
                      static_cast<unsigned long long>(rng() % 1000000000), static_cast<int>(rng() % 90) - 50);
        break;
    default:
        std::snprintf(buf, sizeof buf, "%.*g", 1 + static_cast<int>(rng() % 30),
                      std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 300) - 200));
        break;
    }
    std::string s = buf;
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
        feed(text);
        for (const std::string &s : in) {
            float v = 0;
            float want = static_cast<float>(std::strtold(s.c_str(), nullptr));
            if (con_scanf("%f", &v) != 1 || std::memcmp(&v, &want, sizeof v) != 0) {
                ADD_FAILURE() << s << ": got " << v << ", library " << want;
                bad++;
            }
        }
    }
}

}  // namespace
