// The two-decimal rendering of the result lines.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "render.h"

namespace {

std::string r2(double v)
{
    char buf[RENDER2_MAX];
    return std::string(buf, render2(v, buf));
}

struct rcase {
    double v;
    const char *want;
};

const rcase cases[] = {
    // plain values, and a rounding that adds a digit
    {5.0, "5.00"}, {0.5, "0.50"}, {0.05, "0.05"}, {6.3, "6.30"}, {1997.4, "1997.40"},
    {9.996, "10.00"}, {0.996, "1.00"}, {-1.006, "-1.01"},
    // exact ties go to the even digit
    {0.125, "0.12"}, {0.375, "0.38"}, {0.625, "0.62"}, {0.875, "0.88"}, {2.625, "2.62"},
    {-2.625, "-2.62"},
    // the double nearest 0.005 lies just above it
    {0.005, "0.01"}, {-0.005, "-0.01"},
    // the float nearest 0.995 lies above it, the one nearest 9.995 below
    {static_cast<double>(0.995f), "1.00"}, {static_cast<double>(9.995f), "9.99"},
    // what rounds to zero has no sign
    {0.0, "0.00"}, {-0.0, "0.00"}, {-0.004, "0.00"}, {-0.006, "-0.01"}, {1e-300, "0.00"},
    {-4.9e-324, "0.00"},
    // just below 1e16: still exact
    {9999999999999998.0, "9999999999999998.00"},
    // from 1e16: 18 significant digits, then zeros
    {1e16, "10000000000000000.00"}, {12345678901234568.0, "12345678901234568.00"},
    {123456789012345678.0, "123456789012345680.00"}, {-1e20, "-100000000000000000000.00"},
    // the scaling is rounded first: the exactly rounded 18th digit of both is 7
    {1e38, "99999999999999997800000000000000000000.00"},
    {static_cast<double>(9.99999968e37f), "99999996802856924600000000000000000000.00"},
    // from 1e38 one decimal: 40 digits in all
    {1.5e38, "150000000000000006000000000000000000000.0"},
    {static_cast<double>(std::numeric_limits<float>::max()),
     "340282346638528860000000000000000000000.0"},
};

TEST(Render, Table)
{
    for (const rcase &c : cases)
        EXPECT_EQ(r2(c.v), c.want) << "value " << c.v;
}

TEST(Render, InfinitiesAndNaNsBySignBit)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(r2(inf), "+INF");
    EXPECT_EQ(r2(-inf), "-INF");
    EXPECT_EQ(r2(std::copysign(nan, 1.0)), "+NAN");
    EXPECT_EQ(r2(std::copysign(nan, -1.0)), "-NAN");
}

// Beyond the float range no result line goes, but nothing may overrun.
TEST(Render, AnyDoubleFitsTheBuffer)
{
    const double big[] = {2e39, 1e100, -std::numeric_limits<double>::max()};
    for (double v : big) {
        std::string s = r2(v);
        EXPECT_LE(s.size(), static_cast<std::size_t>(RENDER2_MAX));
        EXPECT_EQ(s.find('.'), std::string::npos) << s;
    }
}

}  // namespace
